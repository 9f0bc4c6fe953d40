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

} // namespace picture::wmf
