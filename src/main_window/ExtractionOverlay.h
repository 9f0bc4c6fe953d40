// SPDX-License-Identifier: GPL-3.0-or-later
// What the series extraction window shows on the picture while it is open: the area it looks
// in, dashed, and the points of its preview as small hollow diamonds, unlike the collected
// points' crosses. A see-through layer over the picture surface; clicks pass through it.
#pragma once

#include <QColor>
#include <QRectF>
#include <QWidget>
#include <vector>

namespace mainwindow {

class PictureSurface;

class ExtractionOverlay final : public QWidget {
    Q_OBJECT
public:
    explicit ExtractionOverlay(PictureSurface &surface);

    // Positions in picture twips; a null area draws none.
    void show(const QRectF &areaTwips, std::vector<QPointF> pointsTwips);
    void clear();
    const std::vector<QPointF> &points() const { return m_points; }
    const QRectF &area() const { return m_area; }

    static QColor previewColour();

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PictureSurface &m_surface;
    QRectF m_area;
    std::vector<QPointF> m_points;
};

} // namespace mainwindow
