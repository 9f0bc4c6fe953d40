// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/metafile/DeviceContext.h"

#include <algorithm>
#include <cmath>

namespace picture::metafile {

// Computes the page mapping without changing a device context: scaledExtent() returns a new extent
// for the caller to store, and pageTransform() builds a matrix from the stored origins, extents
// and map mode. The products are formed in double, so large 32-bit factors do not overflow.
std::optional<QSizeF> scaledExtent(const QSizeF &extent, qint32 xNum, qint32 xDenom, qint32 yNum,
                                   qint32 yDenom, double least, double most) {
    if (xNum == 0 || xDenom == 0 || yNum == 0 || yDenom == 0) {
        return std::nullopt;
    }
    const QSizeF scaled(extent.width() * xNum / xDenom, extent.height() * yNum / yDenom);
    const auto within = [least, most](double value) {
        return std::abs(value) >= least && std::abs(value) <= most;
    };
    if (!within(scaled.width()) || !within(scaled.height())) {
        return std::nullopt;
    }
    return scaled;
}

QTransform pageTransform(const DeviceContext &dc, QPointF perMm) {
    double sx = 1;
    double sy = 1;
    switch (dc.mapMode) {
    case MapLoMetric:
        sx = perMm.x() / 10;
        // The metric and English modes count y upwards while output pixels count downwards, hence
        // the minus sign here and in the modes below.
        sy = -perMm.y() / 10;
        break;
    case MapHiMetric:
        sx = perMm.x() / 100;
        sy = -perMm.y() / 100;
        break;
    case MapLoEnglish:
        sx = perMm.x() * 0.254;
        sy = -perMm.y() * 0.254;
        break;
    case MapHiEnglish:
        sx = perMm.x() * 0.0254;
        sy = -perMm.y() * 0.0254;
        break;
    case MapTwips:
        // A twip is 1/1440 inch, so 1440 units span 25.4 mm.
        sx = perMm.x() * 25.4 / 1440;
        sy = -perMm.y() * 25.4 / 1440;
        break;
    case MapIsotropic:
    case MapAnisotropic: {
        const QPointF scale = extentScale(dc);
        sx = scale.x();
        sy = scale.y();
        break;
    }
    default:
        break;
    }
    // Qt applies the leftmost factor first: the window origin moves to zero, is scaled, then lands
    // on the viewport origin.
    return QTransform::fromTranslate(-dc.windowOrg.x(), -dc.windowOrg.y()) *
           QTransform::fromScale(sx, sy) *
           QTransform::fromTranslate(dc.viewportOrg.x(), dc.viewportOrg.y());
}

} // namespace picture::metafile
