// SPDX-License-Identifier: GPL-3.0-or-later
// Draws the visible part of a vector picture rendered at the device's own scale, within a
// pixel budget, and keeps the last render (with a margin around the part shown) so repaints
// and small moves at the same scale cost one image copy.
#pragma once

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

private:
    struct Tile {
        double scaleX = 0;
        double scaleY = 0;
        QRect pixels;
        QImage image;
    };
    mutable QMutex m_mutex;
    mutable Tile m_last;
};

} // namespace picture
