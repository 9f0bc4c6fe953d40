// SPDX-License-Identifier: GPL-3.0-or-later
// Snapping on a vector picture: to the exact points the file draws, not to its pixels.
#pragma once

#include "picture/PictureDocument.h"

#include <QPointF>
#include <optional>

namespace picture {

// The nearest drawn vertex or marker centre within radiusPixels of positionTwips, as twips
// (15 x the feature's picture-pixel coordinate, exactly). A marker's centre wins over the
// vertices of its own outline while the position is inside the marker or within a pixel of
// it. Empty when nothing lies within the radius.
std::optional<QPointF> snapVector(const VectorFeatures &features, QPointF positionTwips,
                                  double radiusPixels);

} // namespace picture
