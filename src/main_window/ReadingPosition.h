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

// The position a snap from position lands on: on a raster the centre of the mark under it, or
// across a thin line to its centre line; on a vector picture the nearest point it draws. Empty
// when nothing lies within reach.
std::optional<QPointF> snappedReading(const picture::PictureDocument &document, QPointF position);

// The position a snap for calibration lands on, at an axis end: on a raster across the nearest
// axis line to its centre line, along it to its nearest tick, at a corner where two axis lines
// cross; never on text when an axis line is in reach. Without one, and on vector pictures, it
// snaps as a reading does.
std::optional<QPointF> snappedAxisEnd(const picture::PictureDocument &document, QPointF position);

} // namespace mainwindow
