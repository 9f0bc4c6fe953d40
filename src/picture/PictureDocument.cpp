// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/PictureDocument.h"

#include <QPainter>

namespace picture {

// Supplies what picture kinds inherit by default, and the drawing of bitmaps. renderPart maps the
// wanted device pixels back to picture pixels and leaves the painting to the kind's own draw().
const VectorFeatures &PictureDocument::vectorFeatures() const {
    static const VectorFeatures none;
    return none;
}

QImage PictureDocument::renderPart(double scaleX, double scaleY, const QRect &pixels,
                                   const std::atomic_bool *stop) const {
    if (stop != nullptr && stop->load()) {
        return QImage();
    }
    QImage part(pixels.size(), QImage::Format_RGB32);
    // Written as a negation so that NaN scales are refused too.
    if (part.isNull() || !(scaleX > 0 && scaleY > 0)) {
        return QImage();
    }
    part.fill(Qt::white);
    QPainter painter(&part);
    // At scale 2, 100 pixels from x = 200 come from 50 picture pixels at x = 100.
    const QRectF source(pixels.x() / scaleX, pixels.y() / scaleY, pixels.width() / scaleX,
                        pixels.height() / scaleY);
    draw(painter, QRectF(QPointF(0, 0), QSizeF(pixels.size())), source);
    return part;
}

void RasterDocument::draw(QPainter &painter, const QRectF &target, const QRectF &source) const {
    const bool magnifying = target.width() >= source.width() && target.height() >= source.height();
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, !magnifying);
    painter.drawImage(target, m_image, source);
    painter.restore();
}

} // namespace picture
