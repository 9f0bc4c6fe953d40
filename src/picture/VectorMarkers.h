// SPDX-License-Identifier: GPL-3.0-or-later
// Markers as the objects a vector picture draws them with: small closed shapes and small groups
// of crossing strokes, each with its exact centre, for snapping and series extraction.
#pragma once

#include "picture/PictureDocument.h"

#include <QPointF>
#include <QRectF>
#include <QRgb>
#include <vector>

namespace picture {

// A marker is at most this many picture pixels a side.
inline constexpr double kMaxMarkerSide = 20.0;

struct VectorMarker {
    QPointF centre;  // picture pixels, exact: a box's centre, a figure's centroid, a crossing
    QRectF bounds;   // what it covers, its pen included; empty where only the centre is known
    QRgb colour = 0; // the brush of a filled shape, else the pen
    int object = -1; // the drawn object (DrawnShape::object) it came from; -1 when unknown
};

// The markers the picture draws, in drawing order:
// - a closed or filled shape at most kMaxMarkerSide a side that is not a thin strip (a piece of a
//   thick line drawn as polygons is not a marker): centred on its box for rectangles and
//   ellipses, on its figure's centroid for polygons and paths;
// - two or more straight strokes drawn one after another with one pen, together at most
//   kMaxMarkerSide a side, that cross at one point inside each of them (a plus, an X, a star):
//   centred on that crossing.
// A shape filled and then outlined is one marker. Without recorded shapes (features that hold
// only vertices and centres) the centres given are the markers, their extent unknown.
std::vector<VectorMarker> recogniseMarkers(const VectorFeatures &features);

} // namespace picture
