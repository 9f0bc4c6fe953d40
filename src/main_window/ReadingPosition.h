// SPDX-License-Identifier: GPL-3.0-or-later
// The reading position's moves other than the pointer's: a key's step kept on the picture, and a
// snap to what the picture draws near it. Positions are the picture's twips, fractional.
#pragma once

#include <QPointF>
#include <QSizeF>
#include <optional>

namespace picture {
class PictureDocument;
}

namespace mainwindow {

// position moved by step, kept on a picture of pictureTwips: from its corner to the last twip
// of its last pixel.
QPointF steppedReading(QPointF position, QPointF step, QSizeF pictureTwips);

// What a snap looks for: the marks and points a chart draws, or, while an axis end is being
// calibrated, the axis lines and ticks (never their labels).
enum class SnapTarget { Marks, AxisEnds };

// The position a snap from position lands on. For marks: on a raster the centre of the mark
// under it, or across a thin line to its centre line; on a vector picture the centre of the
// marker under it or nearest, else the nearest point it draws. For axis ends: the centre line
// of the nearest axis line across it, of its nearest tick along it, their crossing at a corner;
// on a raster with no axis line in reach, the mark as for marks. Empty when nothing lies
// within reach.
std::optional<QPointF> snappedReading(const picture::PictureDocument &document, QPointF position,
                                      SnapTarget target = SnapTarget::Marks);

} // namespace mainwindow
