// SPDX-License-Identifier: GPL-3.0-or-later
// One line of the crosshair: a one-pixel strip laid over the picture. Being its own small
// widget, moving it repaints only the strip it leaves and the strip it enters.
#pragma once

#include <QColor>
#include <QWidget>

namespace mainwindow {

class CrosshairLine final : public QWidget {
    Q_OBJECT
public:
    CrosshairLine(Qt::Orientation orientation, QWidget *surface);

    Qt::Orientation orientation() const { return m_orientation; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    // Places the line across the whole surface through the given pixel row (horizontal line)
    // or column (vertical line).
    void placeAt(int pixel);

signals:
    void colourChanged(const QColor &colour);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Qt::Orientation m_orientation;
    QColor m_color;
};

} // namespace mainwindow
