// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/ReadingPosition.h"

#include "picture/PictureDocument.h"
#include "picture/RasterAxisSnap.h"
#include "picture/RasterSnap.h"
#include "picture/VectorAxisSnap.h"
#include "picture/VectorSnap.h"

#include <algorithm>

namespace mainwindow {

// Moves a reading position by arithmetic or by what the picture draws, keeping no state between
// calls. A step is added and then clamped to the picture. A snap picks its finder by picture kind
// and target, and comes back empty when that finder has nothing.
QPointF steppedReading(QPointF position, QPointF step, QSizeF pictureTwips) {
    const QPointF next = position + step;
    // The inner max keeps the upper bound from falling below 0, which std::clamp does not allow: a
    // width of 1500 gives 0 to 1499, a width of 0 gives 0 to 0.
    return {std::clamp(next.x(), 0.0, std::max(0.0, pictureTwips.width() - 1)),
            std::clamp(next.y(), 0.0, std::max(0.0, pictureTwips.height() - 1))};
}

std::optional<QPointF> snappedReading(const picture::PictureDocument &document, QPointF position,
                                      SnapTarget target) {
    // A vector picture's answer is final, even an empty one; the raster finders are not tried
    // after it.
    if (document.isVector()) {
        return target == SnapTarget::AxisEnds
                   ? picture::snapVectorAxisEnd(document.vectorFeatures(), position,
                                                picture::kSnapRadiusPixels)
                   : picture::snapVector(document.vectorFeatures(), position,
                                         picture::kSnapRadiusPixels);
    }
    if (target == SnapTarget::AxisEnds) {
        if (const std::optional<QPointF> end = picture::snapRasterAxisEnd(
                document.image(), position, picture::kSnapRadiusPixels)) {
            return end;
        }
        // With no axis line in reach a reference mark (a known point of the chart) is still a
        // mark.
    }
    if (const std::optional<picture::RasterSnap> raster =
            picture::snapRaster(document.image(), position)) {
        return raster->positionTwips;
    }
    return std::nullopt;
}

} // namespace mainwindow
