// SPDX-License-Identifier: GPL-3.0-or-later
// Snapping to an axis end on a vector picture, for calibration: to the centre lines of the
// axis lines and ticks the file draws, exactly, never to its text.
#pragma once

#include "picture/PictureDocument.h"

#include <QPointF>
#include <optional>

namespace picture {

// Where a calibration snap from positionTwips lands, as twips: onto the centre line of the
// nearest horizontal or vertical drawn line within radiusPixels (an axis, a frame side, a tick,
// a gridline; a stroke's centre, or the middle of a thin filled bar), and, where a line across
// it meets it within reach (a tick on the axis, the other axis at a corner), onto their
// crossing. Along a line with no crossing in reach the position keeps its place. Text is never
// a target. Features without recorded shapes fall back to snapVector. Empty when no line lies
// within the radius.
std::optional<QPointF> snapVectorAxisEnd(const VectorFeatures &features, QPointF positionTwips,
                                         double radiusPixels);

} // namespace picture
