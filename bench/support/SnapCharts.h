// SPDX-License-Identifier: GPL-3.0-or-later
// Charts with known truth for the snapping benchmark: markers at random sub-pixel places joined
// by the series' line and crossed by gridlines and axes, as spreadsheets draw them, and lines
// alone; then noise and JPEG compression on top.
#pragma once

#include "picture/PictureDocument.h"

#include <QImage>
#include <QPointF>
#include <cstdint>
#include <vector>

namespace bench {

// The open shapes are outlines of the cross's stroke width, the series line showing inside.
enum class MarkerShape { Square, Circle, Cross, OpenSquare, OpenCircle, OpenTriangle, OpenDiamond };

// A chart of one series with markers. Positions are picture pixels of the continuous frame
// (pixel i spans i to i + 1).
struct MarkerChart {
    QImage image;
    MarkerShape shape = MarkerShape::Square;
    double markerSize = 0;                            // the marker's side or diameter
    double crossStroke = 0;                           // a cross's stroke width
    double seriesWidth = 0;                           // the series' line width
    std::vector<QPointF> markers;                     // the true centres
    std::vector<std::vector<QPointF>> markerOutlines; // the vertices each marker is drawn with
    std::vector<QPointF> seriesVertices;              // the line through the markers
    std::vector<QPointF> gridVertices;                // gridline and axis end points
};

// Straight lines across a picture, each with its true centre line.
struct LineChart {
    struct Line {
        QPointF a;
        QPointF b;
        double width = 1;
    };
    QImage image;
    std::vector<Line> lines;
};

// Eight markers of the shape, 5 to 11 pixels, at random sub-pixel places, half of them with a
// gridline through them; the series' line 1 to 3 pixels wide; horizontal and vertical
// gridlines in greys; black axes. Anti-aliased, the same for the same seed.
MarkerChart makeMarkerChart(MarkerShape shape, std::uint32_t seed);

// Three lines 1 to 3 pixels wide at random angles and sub-pixel places, anti-aliased.
LineChart makeLineChart(std::uint32_t seed);

// Marks whose outline is partly hidden, one kind a chart.
enum class HardCase {
    WallEdge,         // on the edge between a white margin above and a grey plot wall below
    TouchingLabel,    // a square with an axis label touching its lower side
    LineThroughSide,  // a circle with a thick series line leaving through one side
    ThinCross,        // an X of thin strokes on a thin series line
    ThinPlus,         // a plus of thin strokes on a thin series line
    LoneTriangle,     // filled triangles standing alone, pointing up and down by turns
    LoneOpenTriangle, // their outlines, 1 to 1.5 pixels wide
};

// Eight marks of the case at random sub-pixel places, 6 to 11 pixels (triangles 5 to 11, centred
// on their bounding box as plotting programs draw them), anti-aliased; markerSize is their size
// (the half of it bounds "inside the marker").
MarkerChart makeHardChart(HardCase hard, std::uint32_t seed);

// A framed plot as plotting programs draw it: a 1 to 1.5 pixel black frame at sub-pixel places,
// ticks every 40 to 60 pixels inside or outside, and numeric tick labels next to the corner.
// corners holds the frame's four corners (the true crossings of its centre lines).
struct FramedChart {
    QImage image;
    std::vector<QPointF> corners;
};
FramedChart makeFramedChart(std::uint32_t seed, bool ticksInside);

// Gaussian noise of the standard deviation (0 to 255 scale) on every channel, then, for a
// quality from 1 to 100, a round trip through JPEG at that quality.
QImage degrade(const QImage &image, double noiseSigma, int jpegQuality, std::uint32_t seed);

// What a metafile player would report for the chart, computed from the data it was drawn from:
// every marker's centre, its outline's vertices, the series' vertices and the grid's ends.
picture::VectorFeatures featuresFromChartData(const MarkerChart &chart);

} // namespace bench
