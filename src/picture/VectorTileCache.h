// SPDX-License-Identifier: GPL-3.0-or-later
// The one tile cache of every vector picture (metafiles, SVG, PDF): draws the visible part of
// the picture rendered at the device's own scale, within a pixel budget, and keeps the last
// render (with a margin around the part shown) so repaints and small moves at the same scale
// cost one image copy. Each view (the picture surface, the loupe) holds one for its document.
#pragma once

#include "picture/PictureDocument.h"

#include <QImage>
#include <QMutex>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <functional>

class QPainter;

namespace picture {

class VectorTileCache {
public:
    // Renders the picture scaled by (scaleX, scaleY) from its 100 % size, only the device
    // pixels `pixels` of that scaled picture; white where nothing is drawn.
    using Render = std::function<QImage(double scaleX, double scaleY, const QRect &pixels)>;

    // Draws the part source (picture pixels of the picture whose 100 % rendering is natural)
    // into target (the painter's logical coordinates), rendering only what the painter's clip
    // and device show (and a margin of half that around it); at 100 % on a device of ratio 1
    // it draws natural itself. Beyond kMaxVectorRenderPixels the render is made coarser and
    // drawn enlarged.
    void draw(QPainter &painter, const QRectF &target, const QRectF &source, const QImage &natural,
              const Render &render) const;
    // The same for a document, rendered by its renderPart().
    void draw(QPainter &painter, const QRectF &target, const QRectF &source,
              const PictureDocument &document) const;

    // Forgets the kept render: the next draw is of another picture.
    void clear();

    // Draws as draw() does, rendering only what is seen and keeping nothing: for a document
    // drawn directly rather than through a view's cache.
    static void drawOnce(QPainter &painter, const QRectF &target, const QRectF &source,
                         const QImage &natural, const Render &render);

private:
    struct Tile {
        double scaleX = 0;
        double scaleY = 0;
        QRect pixels;
        QImage image;
    };
    // kept null: nothing is kept and no margin rendered.
    static void drawPart(QPainter &painter, const QRectF &target, const QRectF &source,
                         const QImage &natural, const Render &render, Tile *kept);
    mutable QMutex m_mutex;
    mutable Tile m_last;
};

} // namespace picture
