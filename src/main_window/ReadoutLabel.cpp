// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/ReadoutLabel.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QTextLine>
#include <cmath>

namespace mainwindow {

ReadoutLabel::ReadoutLabel(QWidget *parent) : QLabel(parent) {
    m_layout.setCacheEnabled(true);
    layOut();
}

bool ReadoutLabel::showText(const QString &text) {
    if (text == this->text()) {
        return false;
    }
    setText(text);
    layOut();
    return true;
}

void ReadoutLabel::layOut() {
    m_layout.setText(text());
    m_layout.setFont(font());
    m_layout.beginLayout();
    QTextLine line = m_layout.createLine();
    if (line.isValid()) {
        // One line however long, as a label without word wrap lays it.
        line.setLineWidth(1 << 24);
    }
    m_layout.endLayout();
    m_textWidth = line.isValid() ? int(std::ceil(line.naturalTextWidth())) : 0;
}

int ReadoutLabel::textIndent() const {
    // The indent a framed label gives its text.
    if (indent() >= 0) {
        return indent();
    }
    return frameWidth() > 0 ? fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin() : 0;
}

int ReadoutLabel::fittingWidth() const {
    // A label's size hint counts the indent twice over a frame (both sides of the text).
    const int indentRoom =
        indent() >= 0
            ? indent()
            : (frameWidth() > 0 ? fontMetrics().horizontalAdvance(QLatin1Char('x')) - 2 * margin()
                                : 0);
    const QMargins frame = contentsMargins();
    return m_textWidth + indentRoom + 2 * margin() + frame.left() + frame.right();
}

void ReadoutLabel::paintEvent(QPaintEvent *) {
    QPainter painter(this);
    drawFrame(&painter);
    if (m_layout.lineCount() == 0) {
        return;
    }
    const QRect room =
        contentsRect().adjusted(margin() + textIndent(), margin(), -margin(), -margin());
    // Centred in height where a plain label puts one line of this font; a one-letter measure,
    // kept while the font and height stay.
    if (m_topFor != room.height()) {
        m_topFor = room.height();
        m_top = QFontMetricsF(font())
                    .boundingRect(QRectF(0, 0, 1 << 16, room.height()), int(alignment()),
                                  QStringLiteral("X"))
                    .top();
    }
    const qreal top = room.top() + m_top;
    painter.setClipRect(room);
    // The label's colour for its state (disabled, inactive window).
    painter.setPen(palette().color(foregroundRole()));
    m_layout.draw(&painter, QPointF(room.left(), top));
}

void ReadoutLabel::changeEvent(QEvent *event) {
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        m_topFor = -1;
        layOut();
    }
}

} // namespace mainwindow
