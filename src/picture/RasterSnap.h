// SPDX-License-Identifier: GPL-3.0-or-later
// Snapping on a raster picture: moves a reading position to the centre of the mark under it,
// or across a thin line to its centre line.
#pragma once

#include <QPointF>
#include <optional>

class QImage;

namespace picture {

// How far from the reading position snapping looks for ink, in picture pixels.
inline constexpr double kSnapRadiusPixels = 12.0;

struct RasterSnap {
    enum class Target {
        Mark, // a compact mark (marker, dot): its own centre
        Line, // a thin stroke: its centre line, straight across from the position
    };
    QPointF positionTwips; // fractional twips: 15 x the continuous frame, pixel i spans i..i+1
    Target target = Target::Mark;
};

// Ink is what differs from the local background. A compact mark within the radius wins over a
// line (the nearest centre among several); thin strokes through or touching a mark (the
// series' line, gridlines, axes, a neighbouring mark) are kept out of its centre. Without a
// mark the position moves across the nearest thin line to its centre line. Empty when no ink
// lies within the radius. Radii beyond 64 pixels are taken as 64.
std::optional<RasterSnap> snapRaster(const QImage &picture, QPointF positionTwips,
                                     double radiusPixels = kSnapRadiusPixels);

} // namespace picture
