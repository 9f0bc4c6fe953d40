// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/wmf/WmfPictureDocument.h"

#include <QPainter>

namespace picture::wmf {

// Paints a parsed metafile by playing its records again for each request, through the WmfDocument
// it owns. Both methods turn their request into a source and a target rectangle for that
// document's playPart.
WmfPictureDocument::WmfPictureDocument(WmfDocument document, QImage image, VectorFeatures features)
    : MetafileDocument(std::move(image), std::move(features)), m_document(std::move(document)) {}

void WmfPictureDocument::draw(QPainter &painter, const QRectF &target, const QRectF &source) const {
    painter.save();
    // The picture is opaque white under its drawing, as image() is.
    painter.fillRect(target, Qt::white);
    // The result is dropped: what was drawn before the work budget ran out stays.
    m_document.playPart(painter, target, source);
    painter.restore();
}

bool WmfPictureDocument::playPart(QPainter &painter, double scaleX, double scaleY,
                                  const QRect &pixels, const std::atomic_bool *stop) const {
    // Output pixels go back to picture pixels: at a scale of 2, x = 200 becomes 100.
    const QRectF source(pixels.x() / scaleX, pixels.y() / scaleY, pixels.width() / scaleX,
                        pixels.height() / scaleY);
    // Only a stop gives false; a spent work budget still counts as played.
    return m_document.playPart(painter, QRectF(QPointF(0, 0), QSizeF(pixels.size())), source,
                               stop) != WmfDocument::Playback::Stopped;
}

} // namespace picture::wmf
