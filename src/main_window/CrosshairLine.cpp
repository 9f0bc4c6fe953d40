// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/CrosshairLine.h"

#include <QPaintEvent>
#include <QPainter>

namespace mainwindow {

// Draws a solid strip one pixel thick over its parent widget. Its length is read from the parent
// on each placeAt call, so a resized surface needs placeAt again.
CrosshairLine::CrosshairLine(Qt::Orientation orientation, QWidget *surface)
    : QWidget(surface), m_orientation(orientation), m_color(palette().color(QPalette::WindowText)) {
    // The pointer belongs to the picture underneath, also where a line crosses it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // paintEvent fills the whole exposed area, so Qt need not erase the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Hidden explicitly, so showing the parent does not bring it up.
    hide();
}

void CrosshairLine::setColor(const QColor &color) {
    if (color != m_color) {
        m_color = color;
        update();
        emit colourChanged(color);
    }
}

void CrosshairLine::placeAt(int pixel) {
    const QWidget *surface = parentWidget();
    if (m_orientation == Qt::Horizontal) {
        setGeometry(0, pixel, surface->width(), 1);
    } else {
        setGeometry(pixel, 0, 1, surface->height());
    }
}

void CrosshairLine::paintEvent(QPaintEvent *event) {
    QPainter painter(this);
    painter.fillRect(event->rect(), m_color);
}

} // namespace mainwindow
