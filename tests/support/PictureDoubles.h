// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures made for the view tests: a one-pixel checkerboard, and a vector picture that draws
// thin lines at any scale and counts how often it is asked to.
#pragma once

#include "picture/PictureDocument.h"

#include <QImage>
#include <QPainter>

namespace testing {

// Black and white in a one-pixel checkerboard: every picture pixel borders the other colour,
// so any filtering of the drawing shows as grey.
inline QImage checkerboard(const QSize &size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            image.setPixel(x, y, (x + y) % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    return image;
}

// White, with a black horizontal band at picture row 10 and a vertical one at column 20, each
// an eighth of a picture pixel thick: at 800 % each is one screen pixel, at 100 % a faint grey.
class ThinLinesDocument final : public picture::PictureDocument {
public:
    explicit ThinLinesDocument(const QSize &size) : m_image(size, QImage::Format_RGB32) {
        m_image.fill(Qt::white);
        QPainter painter(&m_image);
        paint(painter, QRectF(m_image.rect()), QRectF(m_image.rect()));
    }
    const QImage &image() const override { return m_image; }
    bool isVector() const override { return true; }
    void draw(QPainter &painter, const QRectF &target, const QRectF &source) const override {
        ++draws;
        paint(painter, target, source);
    }

    static constexpr double kRow = 10;
    static constexpr double kColumn = 20;
    static constexpr double kThickness = 0.125;
    mutable int draws = 0;

private:
    void paint(QPainter &painter, const QRectF &target, const QRectF &source) const {
        painter.save();
        painter.setClipRect(target);
        painter.translate(target.topLeft());
        painter.scale(target.width() / source.width(), target.height() / source.height());
        painter.translate(-source.topLeft());
        const QSizeF size = m_image.size();
        painter.fillRect(QRectF(0, kRow, size.width(), kThickness), Qt::black);
        painter.fillRect(QRectF(kColumn, 0, kThickness, size.height()), Qt::black);
        painter.restore();
    }

    QImage m_image;
};

} // namespace testing
