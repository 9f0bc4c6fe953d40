// SPDX-License-Identifier: GPL-3.0-or-later
// Snapping on a vector picture: to the exact points the file draws, not to its pixels.
#pragma once

#include "picture/PictureDocument.h"

#include <QPointF>
#include <optional>

namespace picture {

// Where a snap from positionTwips lands, as twips (15 x the picture-pixel coordinate, exactly):
// the centre of the marker (recogniseMarkers) that covers the position, else of the marker
// whose centre is nearest within radiusPixels; only with no marker in reach the nearest vertex
// within radiusPixels. Where the features hold no recorded shapes, a marker's extent is taken
// from the vertices around its centre, and a vertex nearer than the centre wins only from
// outside that extent. Empty when nothing lies within the radius.
std::optional<QPointF> snapVector(const VectorFeatures &features, QPointF positionTwips,
                                  double radiusPixels);

} // namespace picture
