// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/SnapCharts.h"

#include <QBuffer>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <random>

namespace bench {

namespace {

// The layouts below use fixed offsets that fit this size, such as a plot reaching at most x = 461
// and y = 331; a smaller picture would cut them off.
constexpr QSize kChartSize(480, 360);
constexpr double kPi = 3.14159265358979323846;

// Spreadsheet series colours.
const QColor kSeriesColours[] = {QColor(68, 114, 196), QColor(237, 125, 49), QColor(112, 173, 71),
                                 QColor(165, 0, 33), QColor(0, 0, 0)};

// The distribution is made anew for each call, so the generator holds all the state. Each call
// advances it: adding, removing or moving one changes every later value of the chart for the same
// seed.
double uniform(std::mt19937 &rng, double low, double high) {
    return std::uniform_real_distribution<double>(low, high)(rng);
}

// A new QImage's pixels are uninitialised, so the fill is needed before anything is blended over
// them.
QImage whitePicture() {
    QImage image(kChartSize, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Paints one marker and replaces outline with the vertices it was painted from, in picture pixels.
// Circles leave it empty. The painter keeps the marker's pen and brush afterwards, so a caller has
// to set its own before drawing anything else.
void drawMarker(QPainter &painter, MarkerShape shape, QPointF centre, double size,
                double crossStroke, const QColor &colour, std::vector<QPointF> &outline) {
    const double h = size / 2;
    switch (shape) {
    case MarkerShape::Square:
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRect(QRectF(centre.x() - h, centre.y() - h, size, size));
        outline = {centre + QPointF(-h, -h), centre + QPointF(h, -h), centre + QPointF(h, h),
                   centre + QPointF(-h, h)};
        break;
    case MarkerShape::Circle:
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawEllipse(centre, h, h);
        outline.clear(); // an ellipse record has no vertices
        break;
    case MarkerShape::OpenSquare:
    case MarkerShape::OpenCircle:
    case MarkerShape::OpenTriangle:
    case MarkerShape::OpenDiamond: {
        // Outlines only, as plotting programs draw unfilled markers: the series line shows
        // inside them.
        painter.setPen(QPen(colour, crossStroke, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        painter.setBrush(Qt::NoBrush);
        if (shape == MarkerShape::OpenCircle) {
            painter.drawEllipse(centre, h, h);
            outline.clear();
            break;
        }
        outline = shape == MarkerShape::OpenSquare
                      ? std::vector<QPointF>{centre + QPointF(-h, -h), centre + QPointF(h, -h),
                                             centre + QPointF(h, h), centre + QPointF(-h, h)}
                  : shape == MarkerShape::OpenTriangle
                      ? std::vector<QPointF>{centre + QPointF(0, -h), centre + QPointF(h, h),
                                             centre + QPointF(-h, h)}
                      : std::vector<QPointF>{centre + QPointF(0, -h), centre + QPointF(h, 0),
                                             centre + QPointF(0, h), centre + QPointF(-h, 0)};
        // drawPolygon joins the last vertex to the first, so the outline lists no corner twice.
        painter.drawPolygon(outline.data(), int(outline.size()));
        break;
    }
    case MarkerShape::Cross:
        painter.setPen(QPen(colour, crossStroke, Qt::SolidLine, Qt::FlatCap));
        painter.setBrush(Qt::NoBrush);
        painter.drawLine(centre + QPointF(-h, -h), centre + QPointF(h, h));
        painter.drawLine(centre + QPointF(-h, h), centre + QPointF(h, -h));
        // The ends go in pairs, one stroke after the other, and the point where the strokes cross
        // is not among them.
        outline = {centre + QPointF(-h, -h), centre + QPointF(h, h), centre + QPointF(-h, h),
                   centre + QPointF(h, -h)};
        break;
    }
}

} // namespace

// Paints from back to front, gridlines, axes, series and then markers, and records the exact
// coordinates of each as it goes. No random number depends on the shape, so one seed gives the
// same layout for every shape.
MarkerChart makeMarkerChart(MarkerShape shape, std::uint32_t seed) {
    std::mt19937 rng(seed);
    MarkerChart chart;
    chart.image = whitePicture();
    QPainter painter(&chart.image);
    painter.setRenderHint(QPainter::Antialiasing);

    // The random fraction moves the whole plot off the pixel grid, so the axes fall at sub-pixel
    // places too.
    const QRectF plot(40.0 + uniform(rng, 0, 1), 20.0 + uniform(rng, 0, 1), 420, 310);
    // Gridlines: horizontal every 40 to 60 pixels, vertical in every other chart, in greys
    // from the faint default to a dark one; 1 pixel, wherever the scale puts them.
    const double spacing = uniform(rng, 40, 60);
    const int grey = int(uniform(rng, 120, 218));
    std::vector<double> gridYs;
    painter.setPen(QPen(QColor(grey, grey, grey), 1.0, Qt::SolidLine, Qt::FlatCap));
    // The first line lies less than one spacing under the top. With a spacing of at most 60 in a
    // height of 310, at least five lines fit.
    for (double y = plot.top() + uniform(rng, 0, spacing); y < plot.bottom(); y += spacing) {
        gridYs.push_back(y);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        chart.gridVertices.insert(chart.gridVertices.end(),
                                  {QPointF(plot.left(), y), QPointF(plot.right(), y)});
    }
    // Only even seeds get vertical gridlines. They are appended after the horizontal ones, also as
    // pairs of ends.
    if (seed % 2 == 0) {
        for (double x = plot.left() + uniform(rng, 0, spacing); x < plot.right(); x += spacing) {
            painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
            chart.gridVertices.insert(chart.gridVertices.end(),
                                      {QPointF(x, plot.top()), QPointF(x, plot.bottom())});
        }
    }
    painter.setPen(QPen(Qt::black, 1.0, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(plot.bottomLeft(), plot.bottomRight());
    painter.drawLine(plot.bottomLeft(), plot.topLeft());
    // These three corners have to stay last and in this order: writeChartMetafile takes the final
    // three vertices as the axes and all those before them as pairs.
    chart.gridVertices.insert(chart.gridVertices.end(),
                              {plot.bottomLeft(), plot.bottomRight(), plot.topLeft()});

    // The series: eight points, every other one with a gridline through its marker.
    const QColor colour = kSeriesColours[seed % std::size(kSeriesColours)];
    const double size = uniform(rng, 5, 11);
    // Drawn for every shape, though only crosses and open shapes use it, so that the numbers after
    // it stay the same.
    const double crossStroke = uniform(rng, 1, 2);
    const double lineWidth = uniform(rng, 1, 3);
    chart.shape = shape;
    chart.markerSize = size;
    chart.crossStroke = crossStroke;
    chart.seriesWidth = lineWidth;
    for (int k = 0; k < 8; ++k) {
        // Steps of 50 with up to 8 either way keep neighbours at least 34 pixels apart, so markers
        // of up to 11 pixels never overlap and x always increases along the series.
        const double x = plot.left() + 30 + k * 50 + uniform(rng, -8, 8);
        double y = uniform(rng, plot.top() + 15, plot.bottom() - 15);
        // Markers 0, 2, 4 and 6 take gridlines 0 to 3, each a different one. The centre stays
        // within half a size of the line, so with size 8 and a line at 100, y lies between 96 and
        // 104. The y drawn above is discarded but still advances the generator.
        if (k % 2 == 0 && !gridYs.empty()) {
            const double gridY = gridYs[std::size_t(k / 2) % gridYs.size()];
            y = gridY + uniform(rng, -size / 2, size / 2);
        }
        chart.markers.emplace_back(x, y);
    }
    chart.seriesVertices = chart.markers;
    painter.setPen(QPen(colour, lineWidth, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(chart.markers.data(), int(chart.markers.size()));
    // Painted after the series line, so filled markers cover it while open ones let it show.
    for (const QPointF &centre : chart.markers) {
        std::vector<QPointF> outline;
        drawMarker(painter, shape, centre, size, crossStroke, colour, outline);
        chart.markerOutlines.push_back(std::move(outline));
    }
    return chart;
}

// Paints three dark grey lines and records the exact ends and width of each. All three cross the
// whole picture, so no line end is there to be found.
LineChart makeLineChart(std::uint32_t seed) {
    std::mt19937 rng(seed);
    LineChart chart;
    chart.image = whitePicture();
    QPainter painter(&chart.image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int k = 0; k < 3; ++k) {
        // Through a point of its own third of the picture, so the lines stay apart mostly.
        const QPointF through(uniform(rng, 60, 420), 60 + k * 120 + uniform(rng, -20, 20));
        // Half a turn covers every direction, because a line has no start or end that matters.
        const double angle = uniform(rng, 0, kPi);
        const QPointF d(std::cos(angle), std::sin(angle));
        // 600 pixels is the picture's full diagonal (480 by 360), so from a point inside it both
        // ends fall outside.
        LineChart::Line line{through - 600 * d, through + 600 * d, uniform(rng, 1, 3)};
        const int grey = int(uniform(rng, 0, 120));
        painter.setPen(QPen(QColor(grey, grey, grey), line.width, Qt::SolidLine, Qt::FlatCap));
        painter.drawLine(line.a, line.b);
        chart.lines.push_back(line);
    }
    return chart;
}

// Fills in the picture, the markers' centres, their size and shape. The outline, series and grid
// vertices stay empty, even where a line is painted, so for these charts featuresFromChartData
// yields centres alone.
MarkerChart makeHardChart(HardCase hard, std::uint32_t seed) {
    std::mt19937 rng(seed);
    MarkerChart chart;
    chart.image = whitePicture();
    QPainter painter(&chart.image);
    painter.setRenderHint(QPainter::Antialiasing);
    // Light marks on the wall: its grey then differs from the white more than a third of
    // what the mark does, as with matplotlib's orange or olive on its grey styles.
    const QColor colour = hard == HardCase::WallEdge
                              ? (seed % 4 < 2 ? QColor(255, 192, 0) : QColor(188, 189, 34))
                              : kSeriesColours[seed % 4];
    const bool triangles = hard == HardCase::LoneTriangle || hard == HardCase::LoneOpenTriangle;
    const double size = uniform(rng, triangles ? 5 : 6, 11);
    chart.markerSize = size;
    // Only ThinCross is recorded as a cross; every other case holds Square, including those
    // painted as circles, triangles or pluses. The form actually painted follows from the
    // HardCase.
    chart.shape = hard == HardCase::ThinCross ? MarkerShape::Cross : MarkerShape::Square;
    const double stroke = uniform(rng, 1, 1.5);
    for (int k = 0; k < 8; ++k) {
        // The y of 0 for WallEdge is a placeholder, replaced below once the edge is known.
        chart.markers.emplace_back(40 + k * 52 + uniform(rng, -5, 5),
                                   hard == HardCase::WallEdge ? 0 : uniform(rng, 60, 300));
    }
    if (hard == HardCase::WallEdge) {
        // One wall edge through every mark, at its own sub-pixel place within the mark.
        const double edge = 120 + uniform(rng, 0, 1);
        // The rectangle runs past the bottom of the picture and is clipped there, so the wall has
        // just its upper edge in view.
        painter.fillRect(QRectF(0, edge, kChartSize.width(), kChartSize.height()),
                         QColor(229, 229, 229));
        for (QPointF &m : chart.markers) {
            // A third of the size leaves at least a sixth of the mark on either side of the edge.
            // A mark of 9 pixels moves by up to 3, so 1.5 pixels or more stay on the smaller side.
            m.setY(edge + uniform(rng, -size / 3, size / 3));
        }
    }
    const double h = size / 2;
    for (const QPointF &c : chart.markers) {
        switch (hard) {
        case HardCase::WallEdge:
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            if (seed % 2 == 0) {
                painter.drawEllipse(c, h, h);
            } else {
                painter.drawRect(QRectF(c.x() - h, c.y() - h, size, size));
            }
            break;
        case HardCase::TouchingLabel: {
            // Set again for every mark, because the label below leaves the painter with a black
            // pen.
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawRect(QRectF(c.x() - h, c.y() - h, size, size));
            painter.setPen(Qt::black);
            painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
            // The label's glyphs start about two pixels under the top of its box: they run into
            // the mark's lower side.
            painter.drawText(QRectF(c.x() - 12 + uniform(rng, -3, 3), c.y() + h - 3, 30, 14),
                             Qt::AlignLeft | Qt::AlignTop, QStringLiteral("10"));
            break;
        }
        case HardCase::LineThroughSide: {
            // A full turn here, since the line leaves the centre in one direction only. It is
            // painted before the circle, which covers its start.
            const double a = uniform(rng, 0, 2 * kPi);
            painter.setPen(QPen(colour, uniform(rng, 2, 3), Qt::SolidLine, Qt::FlatCap));
            painter.drawLine(c, c + 40 * QPointF(std::cos(a), std::sin(a)));
            painter.setPen(Qt::NoPen);
            painter.setBrush(colour);
            painter.drawEllipse(c, h, h);
            break;
        }
        case HardCase::ThinCross:
        case HardCase::ThinPlus: {
            painter.setPen(QPen(colour, 1.0, Qt::SolidLine, Qt::FlatCap));
            // The line runs 30 pixels both ways from the centre, so half a turn gives every
            // direction. It has the colour of the strokes, so colour cannot tell them apart.
            const double a = uniform(rng, 0, kPi);
            painter.drawLine(c - 30 * QPointF(std::cos(a), std::sin(a)),
                             c + 30 * QPointF(std::cos(a), std::sin(a)));
            painter.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::FlatCap));
            if (hard == HardCase::ThinCross) {
                painter.drawLine(c + QPointF(-h, -h), c + QPointF(h, h));
                painter.drawLine(c + QPointF(-h, h), c + QPointF(h, -h));
            } else {
                painter.drawLine(c + QPointF(-h, 0), c + QPointF(h, 0));
                painter.drawLine(c + QPointF(0, -h), c + QPointF(0, h));
            }
            break;
        }
        case HardCase::LoneTriangle:
        case HardCase::LoneOpenTriangle: {
            // The index comes from the element's address within the vector, so the loop has to go
            // by reference; a copy of the point would have an unrelated address.
            const bool up = (&c - chart.markers.data()) % 2 == 0;
            // Signed half height, with y growing downwards: for size 10 an upward triangle has its
            // tip at -5 and its base at +5, a downward one the reverse. The centre is thus the
            // middle of the bounding box, not the centroid.
            const double tip = up ? -h : h;
            const QPointF outline[] = {c + QPointF(0, tip), c + QPointF(h, -tip),
                                       c + QPointF(-h, -tip)};
            if (hard == HardCase::LoneTriangle) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(colour);
            } else {
                painter.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
                painter.setBrush(Qt::NoBrush);
            }
            painter.drawPolygon(outline, 3);
            break;
        }
        }
    }
    return chart;
}

// The pen is centred on the rectangle it strokes, so the rectangle's own corners are the crossings
// of the centre lines and are returned unchanged, counter-clockwise on the picture from the bottom
// left.
FramedChart makeFramedChart(std::uint32_t seed, bool ticksInside) {
    std::mt19937 rng(seed);
    FramedChart chart;
    chart.image = whitePicture();
    QPainter painter(&chart.image);
    painter.setRenderHint(QPainter::Antialiasing);
    const double width = uniform(rng, 1, 1.5);
    const QRectF frame(QPointF(60 + uniform(rng, 0, 1), 20 + uniform(rng, 0, 1)),
                       QPointF(440 + uniform(rng, 0, 1), 320 + uniform(rng, 0, 1)));
    painter.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap));
    painter.drawRect(frame);
    const double spacing = uniform(rng, 40, 60);
    // Signed length, positive outwards. Each side adds or subtracts it to match: with -5, the
    // bottom ticks end 5 pixels above the bottom side and the top ticks 5 below the top one.
    const double tick = (ticksInside ? -1 : 1) * uniform(rng, 3.5, 7);
    // The first tick stands on the corner itself: outside ticks prolong the frame's side there,
    // inside ones lie on top of it.
    for (double x = frame.left(); x <= frame.right(); x += spacing) {
        painter.drawLine(QPointF(x, frame.bottom()), QPointF(x, frame.bottom() + tick));
        painter.drawLine(QPointF(x, frame.top()), QPointF(x, frame.top() - tick));
    }
    for (double y = frame.bottom(); y >= frame.top(); y -= spacing) {
        painter.drawLine(QPointF(frame.left(), y), QPointF(frame.left() - tick, y));
        painter.drawLine(QPointF(frame.right(), y), QPointF(frame.right() + tick, y));
    }
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    // Labels keep 2 pixels from outside ticks and from the frame when the ticks point inwards: a
    // tick of 5 gives 7, one of -5 gives 2.
    const double gap = std::max(tick, 0.0) + 2;
    painter.drawText(QRectF(frame.left() - 15, frame.bottom() + gap, 30, 14), Qt::AlignCenter,
                     QStringLiteral("0"));
    painter.drawText(QRectF(frame.left() - gap - 40, frame.bottom() - 7, 40, 14),
                     Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("10^0"));
    chart.corners = {frame.bottomLeft(), frame.topLeft(), frame.topRight(), frame.bottomRight()};
    return chart;
}

// Works on a copy and leaves the given image alone. A sigma or a quality of zero or less skips its
// step; with both skipped the result is just the image as RGB32. The noise comes first so that the
// compression acts on it too.
QImage degrade(const QImage &image, double noiseSigma, int jpegQuality, std::uint32_t seed) {
    QImage out = image.convertToFormat(QImage::Format_RGB32);
    if (noiseSigma > 0) {
        std::mt19937 rng(seed);
        std::normal_distribution<double> noise(0, noiseSigma);
        for (int y = 0; y < out.height(); ++y) {
            // The cast relies on the conversion above: RGB32 stores each pixel as one QRgb.
            QRgb *line = reinterpret_cast<QRgb *>(out.scanLine(y));
            for (int x = 0; x < out.width(); ++x) {
                // Each channel gets a noise value of its own. The clamp matters because qRgb keeps
                // only the low eight bits: 250 with 9 added is 259, which would turn into 3.
                const auto add = [&](int v) {
                    return std::clamp(int(std::lround(v + noise(rng))), 0, 255);
                };
                line[x] = qRgb(add(qRed(line[x])), add(qGreen(line[x])), add(qBlue(line[x])));
            }
        }
    }
    if (jpegQuality > 0) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        out.save(&buffer, "JPG", jpegQuality);
        // Decoding yields the pixels with the compression's losses, converted back so that callers
        // get RGB32 on every path.
        out = QImage::fromData(bytes, "JPG").convertToFormat(QImage::Format_RGB32);
    }
    return out;
}

// Coordinates are passed on exactly as drawn, without the rounding to logical units that
// writeChartMetafile applies. Marker centres of a makeMarkerChart chart appear twice, as centres
// and as vertices of the series. Circles add no outline vertices.
picture::VectorFeatures featuresFromChartData(const MarkerChart &chart) {
    picture::VectorFeatures features;
    features.markerCentres = chart.markers;
    features.vertices = chart.seriesVertices;
    features.vertices.insert(features.vertices.end(), chart.gridVertices.begin(),
                             chart.gridVertices.end());
    for (const std::vector<QPointF> &outline : chart.markerOutlines) {
        features.vertices.insert(features.vertices.end(), outline.begin(), outline.end());
    }
    return features;
}

} // namespace bench
