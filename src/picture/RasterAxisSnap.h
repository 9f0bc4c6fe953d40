// SPDX-License-Identifier: GPL-3.0-or-later
// Snapping at an axis end on a raster picture, for calibration: to an axis line's centre line,
// a tick's, and the corner where two of them cross; never to text.
#pragma once

#include <QPointF>
#include <optional>

class QImage;

namespace picture {

// Moves the position (twips, 15 x the continuous picture frame) across the nearest axis line
// within the radius (pixels) to its centre line, measured from its anti-aliased profile; along
// it to the centre line of the nearest tick or crossing axis line in reach, so that at a corner
// it lands where the two lines cross. Axis lines are straight horizontal or vertical strokes at
// least 30 pixels long; ticks are short strokes standing on one. Tick labels and other text are
// never targets. Empty when no axis line lies within the radius. Radii beyond 64 pixels are
// taken as 64.
std::optional<QPointF> snapRasterAxisEnd(const QImage &image, QPointF positionTwips,
                                         double radiusPixels);

} // namespace picture
