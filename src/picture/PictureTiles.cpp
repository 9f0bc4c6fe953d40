// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/PictureTiles.h"

#include <QPainter>
#include <cmath>

namespace picture {

namespace {

// Draws a picture through a cache of square tiles. A paint works out which columns and rows the
// area touches, draws the ones not kept and blits them all. The key holds only column and row, so
// the cache must be emptied whenever the document, scale or ratio changes.
quint64 tileKey(int column, int row) {
    return (quint64(quint32(column)) << 32) | quint32(row);
}

} // namespace

// The cache limit is a number of tiles, as each is inserted at the default cost of 1: 64 MiB over
// 256 * 256 * 4 bytes gives 256 tiles.
PictureTiles::PictureTiles(qsizetype budgetBytes)
    : m_tiles(budgetBytes / (qsizetype(kTileSide) * kTileSide * 4)) {}

void PictureTiles::setDocument(PictureDocumentPtr document) {
    m_document = std::move(document);
    m_tiles.clear();
    m_tilesDrawn = 0;
}

QImage PictureTiles::drawTile(int column, int row) const {
    QImage tile(kTileSide, kTileSide, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::white);
    QPainter painter(&tile);
    const double perPixel = 1.0 / (m_scale * m_ratio); // picture pixels per device pixel
    // At scale 2 and ratio 1 a device pixel is half a picture pixel, so column 1 shows x from 128
    // to 256.
    const QRectF source(column * kTileSide * perPixel, row * kTileSide * perPixel,
                        kTileSide * perPixel, kTileSide * perPixel);
    m_document->draw(painter, QRectF(0, 0, kTileSide, kTileSide), source);
    painter.end();
    // Set only after painting, since drawTile works in device pixels; from here on the tile
    // measures kTileSide / ratio logical pixels.
    tile.setDevicePixelRatio(m_ratio);
    return tile;
}

void PictureTiles::paint(QPainter &painter, const QRect &area, double scale, qreal ratio) {
    if (!m_document || area.isEmpty() || scale <= 0 || ratio <= 0) {
        return;
    }
    if (scale != m_scale || ratio != m_ratio) {
        m_tiles.clear();
        m_scale = scale;
        m_ratio = ratio;
    }
    const double side = kTileSide / ratio; // a tile's side in logical pixels
    // floor, not truncation, so that an area left of the picture's origin gets column -1 instead
    // of 0.
    const int firstColumn = static_cast<int>(std::floor(area.left() / side));
    const int lastColumn = static_cast<int>(std::floor((area.right() + 1) / side));
    const int firstRow = static_cast<int>(std::floor(area.top() / side));
    const int lastRow = static_cast<int>(std::floor((area.bottom() + 1) / side));
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int column = firstColumn; column <= lastColumn; ++column) {
            const quint64 key = tileKey(column, row);
            const QImage *tile = m_tiles.object(key);
            if (tile == nullptr) {
                auto *drawn = new QImage(drawTile(column, row));
                ++m_tilesDrawn;
                m_tiles.insert(key, drawn);
                // The cache owns the tile and deletes it at once if its limit is below one tile,
                // so the pointer is looked up again.
                tile = m_tiles.object(key);
                if (tile == nullptr) {
                    continue;
                }
            }
            painter.drawImage(QPointF(column * side, row * side), *tile);
        }
    }
}

} // namespace picture
