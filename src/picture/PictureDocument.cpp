// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/PictureDocument.h"

#include <QPainter>

namespace picture {

const VectorFeatures &PictureDocument::vectorFeatures() const {
    static const VectorFeatures none;
    return none;
}

void RasterDocument::draw(QPainter &painter, const QRectF &target, const QRectF &source) const {
    const bool magnifying = target.width() >= source.width() && target.height() >= source.height();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !magnifying);
    painter.drawImage(target, m_image, source);
    painter.restore();
}

} // namespace picture
