// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/wmf/WmfPictureDocument.h"

#include <QPainter>

namespace picture::wmf {

WmfPictureDocument::WmfPictureDocument(WmfDocument document, QImage image, VectorFeatures features)
    : m_document(std::move(document)), m_image(std::move(image)), m_features(std::move(features)) {}

void WmfPictureDocument::draw(QPainter &painter, const QRectF &target, const QRectF &source) const {
    painter.save();
    // The picture is opaque white under its drawing, as image() is.
    painter.fillRect(target, Qt::white);
    m_document.playPart(painter, target, source);
    painter.restore();
}

QImage WmfPictureDocument::renderPart(double scaleX, double scaleY, const QRect &pixels,
                                      const std::atomic_bool *stop) const {
    if (!(scaleX > 0 && scaleY > 0)) {
        return QImage();
    }
    QImage part(pixels.size(), QImage::Format_RGB32);
    if (part.isNull()) {
        return part;
    }
    QPainter painter(&part);
    const QRectF source(pixels.x() / scaleX, pixels.y() / scaleY, pixels.width() / scaleX,
                        pixels.height() / scaleY);
    painter.fillRect(part.rect(), Qt::white);
    const WmfDocument::Playback playback =
        m_document.playPart(painter, QRectF(part.rect()), source, stop);
    painter.end();
    return playback == WmfDocument::Playback::Stopped ? QImage() : part;
}

} // namespace picture::wmf
