// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/ViewportFrame.h"

#include <QEvent>
#include <QPainter>

namespace mainwindow {

// Keeps a copy of one watched widget's focus state and paints the border from it. showFocusOf
// installs the event filter that keeps the copy current; until it is called the frame paints
// plain.
ViewportFrame::ViewportFrame(QWidget *parent) : QFrame(parent) {}

void ViewportFrame::showFocusOf(QWidget &widget) {
    if (m_watched) {
        m_watched->removeEventFilter(this);
    }
    m_watched = &widget;
    widget.installEventFilter(this);
    // Read at once, since the filter reports only later changes.
    m_focused = widget.hasFocus();
    update();
}

void ViewportFrame::paintEvent(QPaintEvent *event) {
    QFrame::paintEvent(event);
    if (!m_focused) {
        return;
    }
    // Over the whole width of the sunken border, in the colour of a selection.
    QPainter painter(this);
    const int width = std::max(1, frameWidth());
    QPen pen(palette().color(QPalette::Active, QPalette::Highlight), width);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // A pen is centred on its path, so the path lies half a width inside: width 2 gives inset 1,
    // and the stroke spans 0 to 2 from the edge.
    const qreal inset = width / 2.0;
    painter.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
}

bool ViewportFrame::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_watched &&
        (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const bool focused = m_watched->hasFocus();
        if (focused != m_focused) {
            m_focused = focused;
            update();
        }
    }
    return QFrame::eventFilter(watched, event);
}

} // namespace mainwindow
