// SPDX-License-Identifier: GPL-3.0-or-later
// Charts with known truth drawn as vectors for the snapping benchmark: markers of every shape
// at random sub-pixel places on a series line (stroked, or filled strips through the markers
// as office suites draw thick lines), lines alone, and framed plots with ticks and labels at
// the corner; written by Qt's own SVG and PDF writers.
#pragma once

#include <QByteArray>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <cstdint>
#include <vector>

class QPainter;

namespace bench {

enum class DrawnMarker { Square, Circle, Diamond, Triangle, FilledStar, Plus, Cross, Star, None };

// Picture pixels of the continuous frame, on a 480 x 360 picture.
struct DrawnChart {
    DrawnMarker marker = DrawnMarker::Square;
    bool seriesAsStrips = false; // the series drawn as one filled polygon per segment
    double markerSize = 0;       // side, diameter or stroke length
    double seriesWidth = 0;
    std::vector<QPointF> points; // the series' points: the markers' true centres
    QRectF plot;                 // the frame: axes on its left and bottom sides
    std::vector<double> xTicks;  // x of each tick below the X axis (outside)
    std::vector<double> yTicks;  // y of each tick right of the Y axis (inside)
};

inline constexpr QSize kDrawnChartSize(480, 360);

// Eight points, markers 6 to 12 px, a series 1 to 3 px wide, a frame with ticks every 40 to
// 60 px and tick labels next to them (a "0" right at the corner); the same for the same seed.
DrawnChart makeDrawnChart(DrawnMarker marker, bool seriesAsStrips, std::uint32_t seed);

void drawChart(QPainter &painter, const DrawnChart &chart);

// The chart as Qt's SVG writer and PDF writer write it, at 96 dpi (a PDF page of 360 x 270 pt).
QByteArray writeChartSvg(const DrawnChart &chart);
QByteArray writeChartPdf(const DrawnChart &chart);

} // namespace bench
