// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures made for the view tests: a one-pixel checkerboard, a vector picture that draws
// thin lines at any scale and counts how often it is asked to, and one whose renders wait
// until the test lets them go.
#pragma once

#include "picture/PictureDocument.h"

#include <QDeadlineTimer>
#include <QImage>
#include <QMutex>
#include <QPainter>
#include <QWaitCondition>
#include <algorithm>
#include <atomic>
#include <cmath>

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
    mutable std::atomic<int> draws = 0; // renders may come from the view's render threads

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

// A vector picture of one colour whose renders, made on any thread, wait while it is held
// until released or stopped. Each finished render is filled with scaleColour(its scale), so a
// test tells which render is on screen; the picture at 100 % is kNatural.
class HeldRenderDocument final : public picture::PictureDocument {
public:
    explicit HeldRenderDocument(const QSize &size) : m_image(size, QImage::Format_RGB32) {
        m_image.fill(kNatural);
    }
    static constexpr QRgb kNatural = 0xff00c800;
    static QColor scaleColour(double scale) {
        return QColor(std::min(255, int(std::lround(scale * 20))), 0, 200);
    }
    // A held render gives up after this long, and says so, so a view that waits for its
    // renders on its own thread fails a test rather than hangs it.
    static constexpr int kGiveUpMs = 3000;

    const QImage &image() const override { return m_image; }
    bool isVector() const override { return true; }
    void draw(QPainter &painter, const QRectF &target, const QRectF &source) const override {
        painter.fillRect(target, scaleColour(target.width() / source.width()));
    }
    QImage renderPart(double scaleX, double /*scaleY*/, const QRect &pixels,
                      const std::atomic_bool *stop = nullptr) const override {
        QMutexLocker lock(&m_mutex);
        ++m_started;
        const QDeadlineTimer giveUp(kGiveUpMs);
        while (m_held) {
            if (stop != nullptr && stop->load()) {
                ++m_stopped;
                return QImage();
            }
            if (giveUp.hasExpired()) {
                m_gaveUp = true;
                break;
            }
            m_released.wait(&m_mutex, 5);
        }
        QImage part(pixels.size(), QImage::Format_RGB32);
        part.fill(scaleColour(scaleX));
        ++m_finished;
        return part;
    }

    void hold() {
        const QMutexLocker lock(&m_mutex);
        m_held = true;
    }
    void release() {
        const QMutexLocker lock(&m_mutex);
        m_held = false;
        m_released.wakeAll();
    }
    int started() const { return locked(m_started); }
    int stopped() const { return locked(m_stopped); }
    int finished() const { return locked(m_finished); }
    bool gaveUp() const {
        const QMutexLocker lock(&m_mutex);
        return m_gaveUp;
    }

private:
    int locked(const int &count) const {
        const QMutexLocker lock(&m_mutex);
        return count;
    }

    QImage m_image;
    mutable QMutex m_mutex;
    mutable QWaitCondition m_released;
    bool m_held = false;
    mutable int m_started = 0;
    mutable int m_stopped = 0;
    mutable int m_finished = 0;
    mutable bool m_gaveUp = false;
};

} // namespace testing
