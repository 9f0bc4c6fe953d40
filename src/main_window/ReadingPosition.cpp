// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/ReadingPosition.h"

#include "platform/PictureDocument.h"
#include "platform/RasterSnap.h"
#include "platform/VectorSnap.h"

#include <algorithm>

namespace mainwindow {

QPointF steppedReading(QPointF position, QPointF step, QSizeF pictureTwips) {
    const QPointF next = position + step;
    // The last twip is the size less one: on 1500 twips, 1490 stepped by 15 gives 1505 and is held
    // at 1499. The inner max keeps the upper bound from falling below 0 for an empty picture,
    // since std::clamp needs ordered bounds.
    return {std::clamp(next.x(), 0.0, std::max(0.0, pictureTwips.width() - 1)),
            std::clamp(next.y(), 0.0, std::max(0.0, pictureTwips.height() - 1))};
}

std::optional<QPointF> snappedReading(const platform::PictureDocument &document, QPointF position) {
    // A vector picture's result is final, even when empty; the raster snap is not tried after it.
    if (document.isVector()) {
        return platform::snapVector(document.vectorFeatures(), position,
                                    platform::kSnapRadiusPixels);
    }
    if (const std::optional<platform::RasterSnap> raster =
            platform::snapRaster(document.image(), position)) {
        return raster->positionTwips;
    }
    return std::nullopt;
}

} // namespace mainwindow
