// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/VectorTileCache.h"

#include "picture/PictureLimits.h"

#include <QPaintDevice>
#include <QPainter>
#include <cmath>

namespace picture {

namespace {

// The device pixels of the picture at the given scale that cover part (picture pixels).
QRect pixelsCovering(const QRectF &part, double scaleX, double scaleY) {
    const double left = std::floor(part.left() * scaleX);
    const double top = std::floor(part.top() * scaleY);
    const double right = std::ceil(part.right() * scaleX);
    const double bottom = std::ceil(part.bottom() * scaleY);
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

} // namespace

void VectorTileCache::draw(QPainter &painter, const QRectF &target, const QRectF &source,
                           const QImage &natural, const Render &render) const {
    const QMutexLocker lock(&m_mutex);
    drawPart(painter, target, source, natural, render, &m_last);
}

void VectorTileCache::draw(QPainter &painter, const QRectF &target, const QRectF &source,
                           const PictureDocument &document) const {
    draw(painter, target, source, document.image(),
         [&document](double scaleX, double scaleY, const QRect &pixels) {
             return document.renderPart(scaleX, scaleY, pixels);
         });
}

void VectorTileCache::clear() {
    const QMutexLocker lock(&m_mutex);
    m_last = Tile{};
}

void VectorTileCache::drawOnce(QPainter &painter, const QRectF &target, const QRectF &source,
                               const QImage &natural, const Render &render) {
    drawPart(painter, target, source, natural, render, nullptr);
}

void VectorTileCache::drawPart(QPainter &painter, const QRectF &target, const QRectF &source,
                               const QImage &natural, const Render &render, Tile *kept) {
    if (!(source.width() > 0 && source.height() > 0 && target.width() > 0 && target.height() > 0) ||
        painter.device() == nullptr) {
        return;
    }
    const double toTargetX = target.width() / source.width();
    const double toTargetY = target.height() / source.height();
    const QTransform device = painter.deviceTransform();
    const double deviceX = std::hypot(device.m11(), device.m12());
    const double deviceY = std::hypot(device.m21(), device.m22());

    // Only what can be seen: the target within the painter's clip and its device (the
    // device's size times its pixel ratio: never less than its device pixels).
    QRectF visible = target;
    const QPaintDevice &paintDevice = *painter.device();
    const double ratio = std::max(1.0, paintDevice.devicePixelRatioF());
    const bool invertible = device.isInvertible();
    if (invertible) {
        visible &= device.inverted().mapRect(
            QRectF(0, 0, paintDevice.width() * ratio, paintDevice.height() * ratio));
    }
    if (painter.hasClipping()) {
        visible &= painter.clipBoundingRect();
    }
    QRectF part(source.left() + (visible.left() - target.left()) / toTargetX,
                source.top() + (visible.top() - target.top()) / toTargetY,
                visible.width() / toTargetX, visible.height() / toTargetY);
    part &= QRectF(QPointF(0, 0), QSizeF(natural.size()));
    if (!invertible || part.isEmpty()) {
        return;
    }

    double scaleX = toTargetX * deviceX;
    double scaleY = toTargetY * deviceY;
    if (std::abs(scaleX - 1) < 1e-9 && std::abs(scaleY - 1) < 1e-9) {
        painter.drawImage(target, natural, source);
        return;
    }
    // However small the source, the scaled picture's pixels stay well within an int.
    const double largestSide = std::max(natural.width(), natural.height());
    const double finest = kMaxVectorScaledSide / largestSide;
    const bool clamped = scaleX > finest || scaleY > finest;
    scaleX = std::min(scaleX, finest);
    scaleY = std::min(scaleY, finest);
    const double area = part.width() * scaleX * part.height() * scaleY;
    const bool overBudget = area > double(kMaxVectorRenderPixels);
    const bool coarser = clamped || overBudget;
    if (overBudget) {
        const double shrink = std::sqrt(double(kMaxVectorRenderPixels) / area);
        scaleX *= shrink;
        scaleY *= shrink;
    }
    const QRect pixels = pixelsCovering(part, scaleX, scaleY);
    if (pixels.isEmpty()) {
        return;
    }

    QImage image;
    QRect cachedPixels;
    if (kept != nullptr && kept->scaleX == scaleX && kept->scaleY == scaleY &&
        kept->pixels.contains(pixels)) {
        image = kept->image;
        cachedPixels = kept->pixels;
    } else {
        QRect wanted = pixels;
        if (kept != nullptr) {
            // A margin of half the part on every side, so the next small move of the loupe
            // or the view is drawn from this render.
            const QRect scaledPicture(0, 0, int(std::ceil(natural.width() * scaleX)),
                                      int(std::ceil(natural.height() * scaleY)));
            wanted = pixels
                         .adjusted(-pixels.width() / 2, -pixels.height() / 2, pixels.width() / 2,
                                   pixels.height() / 2)
                         .intersected(scaledPicture)
                         .united(pixels);
            if (qint64(wanted.width()) * wanted.height() > kMaxVectorRenderPixels) {
                wanted = pixels;
            }
        }
        image = render(scaleX, scaleY, wanted);
        if (image.size() != wanted.size()) {
            return;
        }
        if (kept != nullptr) {
            *kept = Tile{scaleX, scaleY, wanted, image};
        }
        cachedPixels = wanted;
    }
    // The part's pixels of the tile, placed where they belong in the target.
    const QRectF covered(pixels.left() / scaleX, pixels.top() / scaleY, pixels.width() / scaleX,
                         pixels.height() / scaleY);
    const QRectF placed(target.left() + (covered.left() - source.left()) * toTargetX,
                        target.top() + (covered.top() - source.top()) * toTargetY,
                        covered.width() * toTargetX, covered.height() * toTargetY);
    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, coarser);
    painter.drawImage(placed, image, QRectF(pixels.translated(-cachedPixels.topLeft())));
    painter.restore();
}

} // namespace picture
