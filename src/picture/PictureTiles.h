// SPDX-License-Identifier: GPL-3.0-or-later
// Parts of a picture drawn at one scale and kept, so a view that scrolls or follows the pointer
// draws each part once instead of playing the whole picture again on every repaint.
#pragma once

#include "picture/PictureDocument.h"

#include <QCache>
#include <QImage>
#include <QRect>

class QPainter;

namespace picture {

class PictureTiles {
public:
    // budgetBytes: the most the kept tiles may take together.
    explicit PictureTiles(qsizetype budgetBytes = qsizetype(64) << 20);

    // A new picture (or none): every kept tile is forgotten.
    void setDocument(PictureDocumentPtr document);
    const PictureDocumentPtr &document() const { return m_document; }

    // Paints area of the picture scaled by scale, both in the painter's logical pixels, where
    // (0, 0) is the picture's top-left corner and ratio the painter's device pixel ratio. Tiles
    // of another scale or ratio are forgotten first.
    void paint(QPainter &painter, const QRect &area, double scale, qreal ratio);

    // How many tiles were drawn since the document was set: a scroll within what is kept draws
    // none.
    int tilesDrawn() const { return m_tilesDrawn; }

private:
    static constexpr int kTileSide = 256; // device pixels

    QImage drawTile(int column, int row) const;

    PictureDocumentPtr m_document;
    QCache<quint64, QImage> m_tiles;
    double m_scale = 0;
    qreal m_ratio = 0;
    int m_tilesDrawn = 0;
};

} // namespace picture
