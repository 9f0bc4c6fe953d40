// SPDX-License-Identifier: GPL-3.0-or-later
// Regions for clipping and region records, built only from rectangles that were checked one
// by one and united, never from a file's band structure as given, and kept simple enough
// for the graphics library to set up as a clip.
#pragma once

#include <QByteArrayView>
#include <QPainterPath>
#include <QRectF>
#include <QRegion>
#include <QTransform>
#include <optional>
#include <vector>

namespace picture::emf {

// The rectangles of an RGNDATA structure (header and rectangles), in its own units, the
// empty ones dropped; none when the structure does not fit its bytes or holds too many.
std::optional<std::vector<QRectF>> readRegionData(QByteArrayView data);

// A rectangle mapped by an axis-aligned or any transform, as the integer pixels it covers
// (edges rounded, the bounding box of a rotated one), cut to `canvas`.
QRect toPixelRect(const QRectF &rect, const QTransform &transform, const QRect &canvas);

// The union of the rectangles, in any order, overlapping or not.
QRegion uniteRects(std::vector<QRect> rects);

// The pixels a path covers inside the canvas; its outline is cut to the canvas first, so a
// path reaching far outside costs no more than one inside.
QRegion pathRegion(const QPainterPath &path, const QRect &canvas);

// True when Qt can take the region as a clip on a canvas this high without its set-up cost
// or its arithmetic running away.
bool isSimpleEnough(const QRegion &region, int canvasHeight);

} // namespace picture::emf
