// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/ExtractionOverlay.h"

#include "main_window/PictureSurface.h"

#include <QEvent>
#include <QPaintEvent>
#include <QPainter>

namespace mainwindow {

namespace {

// Draws the preview over the picture surface from an area and points kept in picture twips. Each
// paint maps them through the surface to pixels, so no pixel positions are stored that could go
// stale. show replaces both and clear drops them, while the event filter keeps this layer the
// surface's size.
constexpr double kDiamond = 4; // half a diagonal, logical pixels

} // namespace

ExtractionOverlay::ExtractionOverlay(PictureSurface &surface)
    : QWidget(&surface), m_surface(surface) {
    setObjectName(QStringLiteral("extractionOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    setGeometry(surface.rect());
    // A child widget doesn't follow its parent's size by itself, so the surface's resize events
    // are watched.
    surface.installEventFilter(this);
    hide();
}

QColor ExtractionOverlay::previewColour() {
    return QColor(230, 0, 200);
}

void ExtractionOverlay::show(const QRectF &areaTwips, std::vector<QPointF> pointsTwips) {
    m_area = areaTwips;
    m_points = std::move(pointsTwips);
    setGeometry(m_surface.rect());
    raise();
    QWidget::show();
    // Showing an already visible widget paints nothing, so new points need this request.
    update();
}

void ExtractionOverlay::clear() {
    m_area = QRectF();
    m_points.clear();
    hide();
}

bool ExtractionOverlay::eventFilter(QObject *watched, QEvent *event) {
    if (watched == &m_surface && event->type() == QEvent::Resize) {
        setGeometry(m_surface.rect());
    }
    return QWidget::eventFilter(watched, event);
}

void ExtractionOverlay::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    painter.setClipRect(event->rect());
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_area.isNull()) {
        const QRectF area(m_surface.surfacePoint(m_area.topLeft()),
                          m_surface.surfacePoint(m_area.bottomRight()));
        painter.setBrush(Qt::NoBrush);
        // The solid white line goes first, so that it fills the gaps between the dashes drawn over
        // it.
        painter.setPen(QPen(Qt::white, 1));
        painter.drawRect(area);
        painter.setPen(QPen(previewColour(), 1, Qt::DashLine));
        painter.drawRect(area);
    }
    // A diamond centred just outside the exposed strip still reaches into it: 4 pixels plus half
    // the 3-pixel outline. With the strip starting at x = 100, a centre at 95 is drawn and one at
    // 91 is skipped. A larger kDiamond needs a larger margin.
    const QRectF exposed = QRectF(event->rect()).adjusted(-8, -8, 8, 8);
    const QPen outline(Qt::white, 3);
    const QPen diamond(previewColour(), 1.5);
    painter.setBrush(Qt::NoBrush);
    for (const QPointF &at : m_points) {
        const QPointF c = m_surface.surfacePoint(at);
        if (!exposed.contains(c)) {
            continue;
        }
        const QPointF shape[4] = {c + QPointF(0, -kDiamond), c + QPointF(kDiamond, 0),
                                  c + QPointF(0, kDiamond), c + QPointF(-kDiamond, 0)};
        // A white edge keeps the diamond visible on the series' own colour.
        painter.setPen(outline);
        painter.drawPolygon(shape, 4);
        painter.setPen(diamond);
        painter.drawPolygon(shape, 4);
    }
}

} // namespace mainwindow
