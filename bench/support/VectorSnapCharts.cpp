// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/VectorSnapCharts.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <cmath>
#include <random>

namespace bench {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Every call advances the generator, so the number and order of calls fix which chart a seed
// gives.
double uniform(std::mt19937 &rng, double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(rng);
}

// Corners lie on a circle about the centre, the first straight up, as y grows downwards. A
// positive innerRatio doubles the steps and pulls in every second corner: 5 corners at 0.45 make
// ten points 36 degrees apart, a star. A triangle of radius 10 has its tip at -10 and its base at
// +5, so its centre is the centroid, not the middle of its box.
QPolygonF regular(QPointF centre, double radius, int corners, double innerRatio) {
    QPolygonF polygon;
    const int steps = innerRatio > 0 ? 2 * corners : corners;
    for (int i = 0; i < steps; ++i) {
        const double r = innerRatio > 0 && i % 2 == 1 ? radius * innerRatio : radius;
        const double a = -kPi / 2 + 2 * kPi * i / steps;
        polygon << centre + r * QPointF(std::cos(a), std::sin(a));
    }
    return polygon;
}

// Starts from a filled shape without a pen; the stroke markers swap that for a pen without a
// brush. Marker None paints nothing.
void drawMarker(QPainter &painter, const DrawnChart &chart, QPointF c, const QColor &colour) {
    const double h = chart.markerSize / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    const QPen strokes(colour, 1.5, Qt::SolidLine, Qt::FlatCap);
    switch (chart.marker) {
    case DrawnMarker::Square:
        painter.drawRect(QRectF(c.x() - h, c.y() - h, 2 * h, 2 * h));
        break;
    case DrawnMarker::Circle:
        painter.drawEllipse(c, h, h);
        break;
    case DrawnMarker::Diamond:
        painter.drawPolygon(regular(c, h, 4, 0));
        break;
    case DrawnMarker::Triangle:
        painter.drawPolygon(regular(c, h, 3, 0));
        break;
    case DrawnMarker::FilledStar:
        painter.drawPolygon(regular(c, h, 5, 0.45));
        break;
    case DrawnMarker::Plus:
    case DrawnMarker::Cross:
    case DrawnMarker::Star:
        painter.setPen(strokes);
        painter.setBrush(Qt::NoBrush);
        if (chart.marker != DrawnMarker::Cross) {
            painter.drawLine(c - QPointF(h, 0), c + QPointF(h, 0));
            painter.drawLine(c - QPointF(0, h), c + QPointF(0, h));
        }
        if (chart.marker != DrawnMarker::Plus) {
            // A star's diagonals are shortened by 1 / sqrt(2) to be as long as its upright
            // strokes: with h = 5, d is about 3.54 and the arm's length again 5. A cross keeps d =
            // h and fills the marker's box to its corners.
            const double d = chart.marker == DrawnMarker::Star ? h * 0.7071 : h;
            painter.drawLine(c + QPointF(-d, -d), c + QPointF(d, d));
            painter.drawLine(c + QPointF(-d, d), c + QPointF(d, -d));
        }
        break;
    case DrawnMarker::None:
        break;
    }
}

} // namespace

// Only chooses the numbers and paints nothing, so one chart can be drawn on several devices with
// identical coordinates. Neither marker nor seriesAsStrips affects the random values, so a seed
// keeps its layout across all of them.
DrawnChart makeDrawnChart(DrawnMarker marker, bool seriesAsStrips, std::uint32_t seed) {
    std::mt19937 rng(seed);
    DrawnChart chart;
    chart.marker = marker;
    chart.seriesAsStrips = seriesAsStrips;
    chart.markerSize = uniform(rng, 6, 12);
    chart.seriesWidth = uniform(rng, 1, 3);
    chart.plot = QRectF(QPointF(50 + uniform(rng, 0, 1), 20 + uniform(rng, 0, 1)),
                        QPointF(460 + uniform(rng, 0, 1), 320 + uniform(rng, 0, 1)));
    const double spacing = uniform(rng, 40, 60);
    // Ticks stay clear of the frame's far sides, so each crossing is one thing to find.
    for (double x = chart.plot.left(); x < chart.plot.right() - 15; x += spacing) {
        chart.xTicks.push_back(x);
    }
    for (double y = chart.plot.bottom(); y > chart.plot.top() + 15; y -= spacing) {
        chart.yTicks.push_back(y);
    }
    for (int k = 0; k < 8; ++k) {
        // Steps of 48 with up to 8 either way leave neighbours at least 32 pixels apart, more than
        // the largest marker. Consecutive points therefore never coincide, which the strips in
        // drawChart depend on.
        chart.points.emplace_back(chart.plot.left() + 30 + k * 48 + uniform(rng, -8, 8),
                                  uniform(rng, chart.plot.top() + 20, chart.plot.bottom() - 20));
    }
    return chart;
}

// Paints back to front: frame, ticks and labels, series, markers. It sets each pen, brush and font
// it needs and takes one painter unit as one picture pixel, which the callers' devices have to
// provide.
void drawChart(QPainter &painter, const DrawnChart &chart) {
    painter.setRenderHint(QPainter::Antialiasing);
    // The frame: its left and bottom sides are the axes.
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(chart.plot);
    QFont font(QStringLiteral("DejaVu Sans"));
    // A size in pixels, unlike one in points, does not change with the device's resolution.
    font.setPixelSize(11);
    painter.setFont(font);
    for (std::size_t i = 0; i < chart.xTicks.size(); ++i) {
        const double x = chart.xTicks[i];
        painter.drawLine(QPointF(x, chart.plot.bottom()), QPointF(x, chart.plot.bottom() + 5));
        painter.drawText(QPointF(x - 3, chart.plot.bottom() + 17), QString::number(i * 10));
    }
    for (std::size_t i = 0; i < chart.yTicks.size(); ++i) {
        const double y = chart.yTicks[i];
        // The y ticks point into the plot, while the x ticks above point out of it.
        painter.drawLine(QPointF(chart.plot.left(), y), QPointF(chart.plot.left() + 5, y));
        painter.drawText(QPointF(chart.plot.left() - 16, y + 4), QString::number(i * 10));
    }
    const QColor colour(68, 114, 196);
    // Each segment becomes a filled four-cornered polygon of its own, so the file holds the line's
    // edges and not its centre line, and nothing fills the joints between strips.
    if (chart.seriesAsStrips) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        for (std::size_t i = 0; i + 1 < chart.points.size(); ++i) {
            const QPointF a = chart.points[i];
            const QPointF b = chart.points[i + 1];
            // d is the segment's unit direction and n its normal, half a line width long. A
            // horizontal segment of width 2 has n = (0, 1), so its corners lie 1 above and 1 below
            // the centre line. Two equal points would divide by zero.
            const QPointF d = (b - a) / std::hypot(b.x() - a.x(), b.y() - a.y());
            const QPointF n = QPointF(-d.y(), d.x()) * (chart.seriesWidth / 2);
            painter.drawPolygon(QPolygonF({a + n, b + n, b - n, a - n}));
        }
    } else {
        painter.setPen(QPen(colour, chart.seriesWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(chart.points.data(), int(chart.points.size()));
    }
    for (const QPointF &point : chart.points) {
        drawMarker(painter, chart, point, colour.darker(130));
    }
}

QByteArray writeChartSvg(const DrawnChart &chart) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(kDrawnChartSize);
    // The view box equals the size, so one SVG unit is one picture pixel.
    generator.setViewBox(QRect(QPoint(0, 0), kDrawnChartSize));
    generator.setResolution(96);
    {
        // The inner block ends the painter before bytes is returned; the SVG is complete only
        // then.
        QPainter painter(&generator);
        drawChart(painter, chart);
    }
    return bytes;
}

QByteArray writeChartPdf(const DrawnChart &chart) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // Writer and painter are destroyed in reverse order at the end of the block, painter
        // first, which completes the PDF before bytes is returned.
        QPdfWriter writer(&buffer);
        writer.setResolution(96);
        // Pixels at 96 per inch become points at 72 per inch, hence 0.75: a side of 400 pixels is
        // 300 points, which the writer's resolution of 96 turns back into 400 units.
        writer.setPageSize(QPageSize(QSizeF(kDrawnChartSize) * 0.75, QPageSize::Point));
        // Without margins the painter's origin is the corner of the page, so the chart's
        // coordinates need no shift.
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        drawChart(painter, chart);
    }
    return bytes;
}

} // namespace bench
