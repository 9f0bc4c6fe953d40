// SPDX-License-Identifier: GPL-3.0-or-later
// A Windows metafile as a picture document: its drawing at 100 %, played again at any scale
// for the part asked for, and the vertices and markers it draws, noted while it was first
// played.
#pragma once

#include "picture/metafile/MetafileDocument.h"
#include "picture/wmf/WmfDocument.h"

#include <QImage>

namespace picture::wmf {

class WmfPictureDocument final : public metafile::MetafileDocument {
public:
    WmfPictureDocument(WmfDocument document, QImage image, VectorFeatures features);

    void draw(QPainter &painter, const QRectF &target, const QRectF &source) const override;

private:
    bool playPart(QPainter &painter, double scaleX, double scaleY, const QRect &pixels,
                  const std::atomic_bool *stop) const override;

    WmfDocument m_document;
};

} // namespace picture::wmf
