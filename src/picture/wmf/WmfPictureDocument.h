// SPDX-License-Identifier: GPL-3.0-or-later
// A metafile as a picture document: its drawing at 100 %, played again at any scale for the
// part asked for, and the vertices and markers it draws, noted while it was first played.
#pragma once

#include "picture/PictureDocument.h"
#include "picture/wmf/WmfDocument.h"

#include <QImage>

namespace picture::wmf {

class WmfPictureDocument final : public PictureDocument {
public:
    WmfPictureDocument(WmfDocument document, QImage image, VectorFeatures features);

    const QImage &image() const override { return m_image; }
    bool isVector() const override { return true; }
    void draw(QPainter &painter, const QRectF &target, const QRectF &source) const override;
    // Played straight into the part, ending (null) at its next piece of work once `stop` is
    // set.
    QImage renderPart(double scaleX, double scaleY, const QRect &pixels,
                      const std::atomic_bool *stop = nullptr) const override;
    const VectorFeatures &vectorFeatures() const override { return m_features; }

private:
    WmfDocument m_document;
    QImage m_image;
    VectorFeatures m_features;
};

} // namespace picture::wmf
