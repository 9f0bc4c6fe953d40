// SPDX-License-Identifier: GPL-3.0-or-later
// How exactly and how fast series extraction finds what a chart was drawn from. Charts with
// known truth (lines 1 to 3 pixels wide: a sine, steps, a steep exponential; with markers on
// the line, with gridlines, two series crossing, a dashed line) are drawn anti-aliased, then
// degraded by noise and JPEG, and the same data is written as EMF, WMF, SVG and PDF. The table
// gives, per chart: points found against the columns the line spans, the rms and worst
// distance across the line (picture pixels), markers found/missed/false, and the time of one
// extraction; each raster chart also through the averaging-window reference (one point per
// window of the colour's pixels). Google Benchmark then times the 2000 x 1500 chart.
#include "picture/ColourDifference.h"
#include "picture/PictureLoader.h"
#include "picture/SeriesExtraction.h"
#include "picture/emf/EmfDocument.h"
#include "picture/wmf/WmfRender.h"
#include "support/BenchMain.h"
#include "support/SnapCharts.h"
#include "tst_emfbuilder.h"
#include "tst_wmfbuilder.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Coordinates lie on this grid (1/256 pixel), so EMF, SVG and PDF hold them exactly; a WMF's
// 16-bit logical units hold 1/16 pixel, and its rows are measured against the data so rounded.
constexpr double kGrid = 256;
// In these units a chart can be at most 2047 pixels on a side, since wmfChart passes the size as a
// signed 16-bit number: 800 pixels become 12800, but 2048 would become 32768 and overflow.
constexpr double kWmfGrid = 16;
// A found marker farther than this from every true centre is a false one.
constexpr double kMarkerMatch = 1.5;
// Points this close to a line's ends lie on its square caps: not judged across.
constexpr double kEndMargin = 3;

using Polyline = std::vector<QPointF>;

// Rounds to the nearest 1/256: 350.37 * 256 = 89694.72 becomes 89695, which gives 350.37109375.
// The divisor is a power of two, so the result is exact in a double and multiplying by kGrid again
// gives back the whole number that emfChart writes.
double onGrid(double v) {
    return std::round(v * kGrid) / kGrid;
}

// One line together with the truth it is judged by. The truth must not be empty and must run from
// left to right, because measure() and columnsSpanned() take its first and last points as the
// line's two ends.
struct Series {
    Polyline truth;
    QRgb colour = 0;
    double width = 2;
    Qt::PenStyle style = Qt::SolidLine;
    std::vector<QPointF> markers; // true centres of filled squares drawn on the line
    // The full side of the square, in pixels. The writers halve it and go that far each way from
    // the centre.
    double markerSize = 9;
};

Series line(Polyline truth, QRgb colour, double width, Qt::PenStyle style = Qt::SolidLine) {
    Series s;
    s.truth = std::move(truth);
    s.colour = colour;
    s.width = width;
    s.style = style;
    return s;
}

// The first series is the one that is looked for and judged. The others are only there to lead the
// extraction astray, and measure() counts the points that went over to them.
struct Chart {
    std::string name;
    QSize size;
    std::vector<Series> series;
    bool gridlines = false;
};

// Samples y from left to right, both ends included; the 1e-9 keeps the last sample if the summed
// steps land a hair beyond the end. y is computed from the unrounded x, and only then are both put
// on the grid. From 40 to 760 by 0.5 this gives 1441 points.
Polyline curve(double from, double to, double step, const std::function<double(double)> &y) {
    Polyline line;
    for (double x = from; x <= to + 1e-9; x += step) {
        line.emplace_back(onGrid(x), onGrid(y(x)));
    }
    return line;
}

// Two full periods over the picture's width. At 800 x 500 the period is 400 pixels and y swings
// 150 about 250, so it stays between 100 and 400.
Polyline sine(QSize size, double phase = 0) {
    const double h = size.height();
    return curve(40, size.width() - 40, 0.5, [&](double x) {
        return h / 2 + 0.3 * h * std::sin(2 * kPi * x / (size.width() / 2.0) + phase);
    });
}

// Nine flat runs joined by upright risers: each level adds its left and right end, and the next
// level starts at the same x. At 800 pixels wide a run is 80 pixels, and the 18 vertices reach
// from about 40.3 to 760.3. The odd fractions keep the edges off whole pixels.
Polyline steps(QSize size) {
    Polyline line;
    const double levels[] = {0.7, 0.4, 0.55, 0.25, 0.6, 0.35, 0.75, 0.45, 0.3};
    double x = 40.3;
    const double run = (size.width() - 80) / 9.0;
    for (double level : levels) {
        const double y = onGrid(level * size.height() + 0.37);
        line.emplace_back(onGrid(x), y);
        x += run;
        line.emplace_back(onGrid(x), y);
    }
    return line;
}

// Nearly flat along the bottom, then steep at the right. At 800 x 500, y is about 305.5 at x = 680
// and 40 at x = 760, where it climbs 5.25 pixels per column. That is why it is sampled twice as
// densely as the sine.
Polyline exponential(QSize size) {
    const double bottom = size.height() - 40, rise = size.height() - 80;
    const double span = size.width() - 80;
    return curve(40, size.width() - 40, 0.25,
                 [&](double x) { return bottom - rise * std::exp((x - 40 - span) / 80.0); });
}

const QRgb kBlue = qRgb(31, 83, 180);
const QRgb kRed = qRgb(200, 40, 30);

std::vector<Chart> charts() {
    const QSize size(800, 500);
    std::vector<Chart> out;
    for (double width : {1.0, 2.0, 3.0}) {
        out.push_back(
            {"sine " + std::to_string(int(width)) + " px", size, {line(sine(size), kBlue, width)}});
    }
    out.push_back({"steps 2 px", size, {line(steps(size), kBlue, 2)}});
    out.push_back({"steep exponential 2 px", size, {line(exponential(size), kBlue, 2)}});
    {
        Series s = line(sine(size), kBlue, 1.5);
        // Markers sit on vertices of the line, so their true centres lie exactly on it. Vertex 40
        // is at x = 60 and 120 vertices are 60 pixels, which puts 12 markers at x = 60, 120 and so
        // on up to 720.
        for (std::size_t k = 40; k < s.truth.size(); k += 120) {
            s.markers.push_back(s.truth[k]);
        }
        out.push_back({"sine 1.5 px with 9 px markers", size, {s}});
    }
    out.push_back({"sine 2 px over gridlines", size, {line(sine(size), kBlue, 2)}, true});
    // Red comes first because the first series is the one judged. Blue is drawn after it and so
    // covers it where they cross.
    out.push_back({"two series crossing (the red one)",
                   size,
                   {line(sine(size), kRed, 2), line(sine(size, 2.2), kBlue, 2)}});
    out.push_back({"dashed sine 2 px", size, {line(sine(size), kBlue, 2, Qt::DashLine)}});
    return out;
}

// Paints the chart for the raster, SVG and PDF kinds; WMF and EMF are written record by record
// instead. Gridlines go first so that the series lie over them.
void drawChart(QPainter &painter, const Chart &chart) {
    if (chart.gridlines) {
        painter.setPen(QPen(QColor(190, 190, 190), 1));
        for (int x = 50; x < chart.size.width(); x += 50) {
            // The half pixel centres the 1-pixel line on a pixel column; on a whole coordinate,
            // anti-aliasing would spread it over two paler columns.
            painter.drawLine(QPointF(x + 0.5, 0), QPointF(x + 0.5, chart.size.height()));
        }
        for (int y = 50; y < chart.size.height(); y += 50) {
            painter.drawLine(QPointF(0, y + 0.5), QPointF(chart.size.width(), y + 0.5));
        }
    }
    for (const Series &s : chart.series) {
        painter.setPen(QPen(QColor(s.colour), s.width, s.style, Qt::FlatCap, Qt::RoundJoin));
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(s.truth.data(), int(s.truth.size()));
        // Without a pen the square is exactly markerSize wide; an outline would make it larger.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(s.colour));
        for (const QPointF &c : s.markers) {
            painter.drawRect(QRectF(c - QPointF(s.markerSize / 2, s.markerSize / 2),
                                    QSizeF(s.markerSize, s.markerSize)));
        }
    }
}

QImage rasterChart(const Chart &chart) {
    QImage image(chart.size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    drawChart(painter, chart);
    return image;
}

// ---- the chart written by each vector kind

QByteArray svgChart(const Chart &chart) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    QSvgGenerator svg;
    svg.setOutputDevice(&buffer);
    // Size and view box are equal, so one SVG unit is one chart pixel and the coordinates need no
    // conversion.
    svg.setSize(chart.size);
    svg.setViewBox(QRect(QPoint(0, 0), chart.size));
    svg.setResolution(96);
    QPainter painter(&svg);
    drawChart(painter, chart);
    // The generator completes its output when painting ends, so this must come before the bytes
    // are returned.
    painter.end();
    return bytes;
}

QByteArray pdfChart(const Chart &chart) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    pdf.setResolution(96);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    // Points are 1/72 inch and chart pixels 1/96 inch, so 800 x 500 pixels make a page of 600 x
    // 375 points. With no margins and a resolution of 96, the painter's units are then chart
    // pixels.
    pdf.setPageSize(QPageSize(QSizeF(chart.size) * 72.0 / 96.0, QPageSize::Point));
    QPainter painter(&pdf);
    drawChart(painter, chart);
    painter.end();
    return bytes;
}

// Writes every coordinate as a whole number of 1/16 pixels. The placeable header gives 96 * 16 =
// 1536 units to the inch, which brings the picture back to its size in pixels at 96 dpi.
QByteArray wmfChart(const Chart &chart) {
    const auto unit = [](double px) { return int(std::lround(px * kWmfGrid)); };
    testing::WmfBuilder wmf;
    wmf.placeable(0, 0, qint16(unit(chart.size.width())), qint16(unit(chart.size.height())),
                  quint16(96 * kWmfGrid));
    // A WMF record doesn't name the slot of the object it creates: the player takes the lowest
    // free one. Nothing is deleted here, so this count must follow the order of creation. In a
    // first series with markers the pen is 0, the null pen 1 and the brush 2, and the next series
    // starts at 3.
    int slot = 0;
    for (const Series &s : chart.series) {
        wmf.pen(0, unit(s.width),
                testing::colorRef(qRed(s.colour), qGreen(s.colour), qBlue(s.colour)));
        wmf.select(slot++);
        std::vector<std::pair<int, int>> points;
        for (const QPointF &p : s.truth) {
            points.emplace_back(unit(p.x()), unit(p.y()));
        }
        wmf.polyline(points);
        if (!s.markers.empty()) {
            wmf.nullPen().brush(
                0, testing::colorRef(qRed(s.colour), qGreen(s.colour), qBlue(s.colour)));
            wmf.select(slot).select(slot + 1);
            slot += 2;
            const int h = unit(s.markerSize / 2);
            for (const QPointF &c : s.markers) {
                wmf.rectangle(unit(c.x()) - h, unit(c.y()) - h, unit(c.x()) + h, unit(c.y()) + h);
            }
        }
    }
    return wmf.end().bytes();
}

QByteArray emfChart(const Chart &chart) {
    testing::EmfBuilder emf(chart.size.width(), chart.size.height());
    // Logical units are 1/256 pixel and the transform scales them back, so whole numbers hold the
    // grid exactly. Pen widths are in the same units: 2 pixels are 512.
    emf.worldTransform(float(1 / kGrid), 0, 0, float(1 / kGrid), 0, 0);
    // Handles are given explicitly here and start at 1, since index 0 of an EMF handle table
    // stands for the metafile itself.
    int slot = 1;
    for (const Series &s : chart.series) {
        const quint32 colour = testing::emfColor(qRed(s.colour), qGreen(s.colour), qBlue(s.colour));
        emf.pen(slot, 0, int(s.width * kGrid), colour).select(slot);
        ++slot;
        QByteArray fields;
        // Appends 32 bits, lowest byte first, as EMF stores them. 89695 is 0x00015E5F and becomes
        // 5F 5E 01 00; a negative value wraps to its two's complement.
        const auto dword = [&](qint64 v) {
            const auto u = quint32(v);
            fields.append(char(u & 0xff)).append(char((u >> 8) & 0xff));
            fields.append(char((u >> 16) & 0xff)).append(char((u >> 24) & 0xff));
        };
        // The record's fields must come in this order: bounds, number of points, then the points.
        // The bounds are given in pixels, the points in 1/256 pixel.
        for (int b : {0, 0, chart.size.width(), chart.size.height()}) {
            dword(b);
        }
        dword(qint64(s.truth.size()));
        for (const QPointF &p : s.truth) {
            dword(std::lround(p.x() * kGrid));
            dword(std::lround(p.y() * kGrid));
        }
        emf.raw(4, fields); // EMR_POLYLINE, 32-bit points
        if (!s.markers.empty()) {
            emf.brush(slot, 0, colour).select(slot);
            ++slot;
            emf.select(0x80000008LL); // NULL_PEN: the markers are fills only
            for (const QPointF &c : s.markers) {
                const double h = s.markerSize / 2 * kGrid;
                emf.record(43, {std::lround(c.x() * kGrid - h), std::lround(c.y() * kGrid - h),
                                std::lround(c.x() * kGrid + h), std::lround(c.y() * kGrid + h)});
            }
        }
    }
    return emf.build();
}

// ---- measuring

// The chart as a WMF holds it: every coordinate on its grid.
Chart asWmfHoldsIt(Chart chart) {
    // Must round as unit() in wmfChart does, or the WMF rows would be charged with an error that
    // is only the format's. 350.37109375 * 16 = 5605.9375 becomes 5606, which is 350.375. The
    // chart was taken by value, so the caller's truth stays as it was.
    const auto round = [](QPointF p) {
        return QPointF(std::round(p.x() * kWmfGrid), std::round(p.y() * kWmfGrid)) / kWmfGrid;
    };
    for (Series &s : chart.series) {
        for (QPointF &p : s.truth) {
            p = round(p);
        }
        for (QPointF &c : s.markers) {
            c = round(c);
        }
    }
    return chart;
}

// The shortest distance from p to any segment of the line. Each call walks the whole line, and a
// line of fewer than two points gives 1e300.
double distanceTo(const Polyline &line, QPointF p) {
    double best = 1e300;
    for (std::size_t k = 0; k + 1 < line.size(); ++k) {
        const QPointF a = line[k], ab = line[k + 1] - a;
        const double len = QPointF::dotProduct(ab, ab);
        // len is the squared length. Clamping t keeps the foot of the perpendicular within the
        // segment, and a segment of no length counts as its single point instead of dividing by
        // zero.
        const double t = len > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / len, 0.0, 1.0) : 0;
        const QPointF d = p - (a + t * ab);
        best = std::min(best, std::hypot(d.x(), d.y()));
    }
    return best;
}

// One row of the table. measure() fills in everything but ms, which the caller sets afterwards
// from its own timing.
struct Measure {
    std::size_t found = 0;
    std::size_t expected = 0;
    double rms = 0;
    double worst = 0;
    int jumps = 0; // points nearer another series than their own
    int markersFound = 0, markersMissed = 0, markersFalse = 0;
    double markerWorst = 0;
    double ms = 0;
};

// Judges the points against the chart's first series. Expected is only passed on to the table,
// since the caller knows whether it counts columns or vertices.
Measure measure(const Chart &chart, const picture::SeriesPoints &points, std::size_t expected) {
    const Series &own = chart.series.front();
    Measure m;
    m.found = points.line.size();
    m.expected = expected;
    double sum = 0;
    std::size_t judged = 0;
    for (const QPointF &p : points.line) {
        // Points near the ends are left out of the distances and the jumps, but they still count
        // in found.
        if (p.x() < own.truth.front().x() + kEndMargin ||
            p.x() > own.truth.back().x() - kEndMargin) {
            continue;
        }
        const double d = distanceTo(own.truth, p);
        for (std::size_t s = 1; s < chart.series.size(); ++s) {
            // Near a crossing both lines are close, so a point within one pixel of its own line is
            // no jump, even if the other line is nearer.
            if (distanceTo(chart.series[s].truth, p) < d && d > 1) {
                ++m.jumps;
            }
        }
        sum += d * d;
        m.worst = std::max(m.worst, d);
        ++judged;
    }
    // With no point judged, rms and worst are both 0, so a row of zeros means something only
    // beside its count of points found.
    m.rms = judged ? std::sqrt(sum / double(judged)) : 0;
    std::vector<bool> matched(own.markers.size(), false);
    // Each found marker takes the nearest true centre that is still free and at most kMarkerMatch
    // away. A centre is used once, so a second marker found at the same place counts as false. An
    // index equal to the number of centres means that none matched.
    for (const QPointF &f : points.markers) {
        std::size_t best = own.markers.size();
        double nearest = kMarkerMatch;
        for (std::size_t k = 0; k < own.markers.size(); ++k) {
            const QPointF d = f - own.markers[k];
            const double r = std::hypot(d.x(), d.y());
            if (r <= nearest && !matched[k]) {
                nearest = r;
                best = k;
            }
        }
        if (best == own.markers.size()) {
            ++m.markersFalse;
        } else {
            matched[best] = true;
            ++m.markersFound;
            m.markerWorst = std::max(m.markerWorst, nearest);
        }
    }
    m.markersMissed = int(std::count(matched.begin(), matched.end(), false));
    return m;
}

picture::SeriesQuery queryFor(const Chart &chart, double tolerance) {
    const Series &s = chart.series.front();
    picture::SeriesQuery query;
    query.colour = s.colour;
    query.tolerance = tolerance;
    query.markers = !s.markers.empty();
    // The seed is a true point a little way in from the left end: vertex 41 of the sine is at x =
    // 60.5. The steps have only 18 vertices, so there the index is cut to 17, their right end.
    query.seed = s.truth[std::min<std::size_t>(s.truth.size() - 1, 41)];
    return query;
}

// Counts the whole x positions from the first vertex to the last. The sine from 40 to 760 gives
// 721; the steps, from about 40.3 to 760.3, give 760 - 41 + 1 = 720.
std::size_t columnsSpanned(const Chart &chart) {
    const Polyline &t = chart.series.front().truth;
    return std::size_t(std::floor(t.back().x()) - std::ceil(t.front().x()) + 1);
}

// Runs the work the given number of times, which must be at least one, and returns the middle
// time, so a single slow run doesn't set the figure. Callers assign the result inside run, and
// what the last run left is what they measure.
template <class Run> double medianMs(Run run, int times = 3) {
    std::vector<double> ms;
    for (int k = 0; k < times; ++k) {
        QElapsedTimer timer;
        timer.start();
        run();
        ms.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

// ---- the reference: an averaging window over the pixels of the chosen colour

picture::SeriesPoints averagingWindow(const QImage &picture, const picture::SeriesQuery &query) {
    constexpr int kWindow = 10;
    const picture::Lab wanted = picture::toLab(query.colour);
    const auto matches = [&](int x, int y) {
        return picture::colourDifference(picture::toLab(picture.pixel(x, y)), wanted) <=
               query.tolerance;
    };
    picture::SeriesPoints out;
    // The height the search starts from; each window that finds something then hands its mean
    // height on to the next one.
    double y = query.seed ? query.seed->y() : picture.height() / 2.0;
    // Windows don't overlap and a narrower rest at the right edge is left out, so 800 pixels give
    // at most 80 points. Found is therefore far below the number of columns even when the line is
    // followed all the way.
    for (int x0 = 0; x0 + kWindow <= picture.width(); x0 += kWindow) {
        double sx = 0, sy = 0;
        int n = 0;
        // Looks only at the ten rows above and ten below the last height, cut at the picture's
        // edges: for y = 350.4 these are rows 340 to 359. A line that climbs faster than that
        // drops out of sight.
        const int top = std::max(0, int(y) - kWindow),
                  bottom = std::min(picture.height(), int(y) + kWindow);
        for (int yy = top; yy < bottom; ++yy) {
            for (int xx = x0; xx < x0 + kWindow; ++xx) {
                if (matches(xx, yy)) {
                    // Adding a half takes the pixel's centre, the coordinates the truth is given
                    // in.
                    sx += xx + 0.5;
                    sy += yy + 0.5;
                    ++n;
                }
            }
        }
        // A window without a match adds no point and leaves the height alone, so the search goes
        // on at the same level across a gap.
        if (n > 0) {
            out.line.emplace_back(sx / n, sy / n);
            y = sy / n;
        }
    }
    return out;
}

// ---- the table

void printRow(const std::string &chart, const std::string &kind, const Measure &m) {
    const bool markers = m.markersFound + m.markersMissed + m.markersFalse > 0;
    // The strings built in this call live until printf returns, so their c_str() pointers stay
    // valid; they can't be stored as pointers beforehand.
    std::printf("| %s | %s | %zu / %zu | %.4f | %.4f | %s | %s | %.1f |\n", chart.c_str(),
                kind.c_str(), m.found, m.expected, m.rms, m.worst,
                markers ? (std::to_string(m.markersFound) + " / " +
                           std::to_string(m.markersMissed) + " / " + std::to_string(m.markersFalse))
                              .c_str()
                        : "—",
                m.jumps ? std::to_string(m.jumps).c_str() : "0", m.ms);
}

// One way of spoiling the clean raster, with the colour tolerance used to search it. The tolerance
// grows with the damage, from 25 for the clean picture to 40 for JPEG 50. Sigma and quality both 0
// mark the clean one.
struct Degradation {
    const char *name;
    double sigma;
    int quality;
    double tolerance;
};
const Degradation kDegradations[] = {{"clean", 0, 0, 25},    {"noise 3", 3, 0, 25},
                                     {"noise 8", 8, 0, 30},  {"JPEG 90", 0, 90, 30},
                                     {"JPEG 75", 0, 75, 35}, {"JPEG 50", 0, 50, 40}};

void printTable() {
    std::printf("| chart | picture | points found / columns | rms px | worst px | markers "
                "found / missed / false | jumps | ms |\n|---|---|---|---|---|---|---|---|\n");
    for (const Chart &chart : charts()) {
        const QImage clean = rasterChart(chart);
        for (const Degradation &d : kDegradations) {
            const QImage picture = bench::degrade(clean, d.sigma, d.quality, 7);
            const picture::SeriesQuery query = queryFor(chart, d.tolerance);
            picture::SeriesPoints points;
            const double ms =
                medianMs([&] { points = picture::extractRasterSeries(picture, query); });
            Measure m = measure(chart, points, columnsSpanned(chart));
            m.ms = ms;
            printRow(chart.name,
                     std::string(d.name) + " (ΔE " + std::to_string(int(d.tolerance)) + ")", m);
            // The reference is run on the clean and JPEG 75 pictures only, and timed once instead
            // of three times.
            if ((d.quality == 0 && d.sigma == 0) || d.quality == 75) {
                picture::SeriesPoints reference;
                const double refMs =
                    medianMs([&] { reference = averagingWindow(picture, query); }, 1);
                Measure r = measure(chart, reference, columnsSpanned(chart));
                r.ms = refMs;
                printRow(chart.name, std::string("reference: averaging window, ") + d.name, r);
            }
        }
        // The loaders hold the chart by reference, so they must be called within this turn of the
        // loop.
        const std::pair<const char *, std::function<picture::PictureDocumentPtr()>> kinds[] = {
            {"EMF", [&] { return picture::emf::loadEmfDocument(emfChart(chart)); }},
            {"WMF", [&] { return picture::wmf::loadWmfDocument(wmfChart(chart)); }},
            {"SVG", [&] { return picture::loadClipboardSvg(svgChart(chart)).document; }},
            {"PDF", [&] { return picture::loadPictureBytes(pdfChart(chart)).document; }},
        };
        for (const auto &[name, load] : kinds) {
            // Writing and loading happen outside the timing, so ms covers the extraction alone.
            const picture::PictureDocumentPtr document = load();
            if (!document) {
                std::printf("| %s | %s | not loaded | | | | | |\n", chart.name.c_str(), name);
                continue;
            }
            const picture::SeriesQuery query = queryFor(chart, 10);
            picture::SeriesPoints points;
            const double ms = medianMs([&] { points = picture::extractSeries(*document, query); });
            // A vector row expects the line's vertices, not its columns: 1441 against 721 for the
            // sine.
            Measure m = measure(std::string(name) == "WMF" ? asWmfHoldsIt(chart) : chart, points,
                                chart.series.front().truth.size());
            m.ms = ms;
            printRow(chart.name, std::string(name) + " (vertices / drawn)", m);
        }
    }
}

Chart bigChart() {
    const QSize size(2000, 1500);
    return {"sine 2 px, 2000 x 1500", size, {line(sine(size), kBlue, 2)}};
}

// Prints one more row in the table's format, so it must run straight after printTable(). The empty
// line then closes the table before the benchmark's own output.
void printBigChart() {
    const Chart chart = bigChart();
    const QImage picture = rasterChart(chart);
    const picture::SeriesQuery query = queryFor(chart, 25);
    picture::SeriesPoints points;
    const double ms = medianMs([&] { points = picture::extractRasterSeries(picture, query); }, 5);
    Measure m = measure(chart, points, columnsSpanned(chart));
    m.ms = ms;
    printRow(chart.name, "clean (ΔE 25)", m);
    std::printf("\n");
}

// The chart is drawn once before the loop, so only the extraction is timed.
void BM_ExtractLargeChart(benchmark::State &state) {
    const Chart chart = bigChart();
    const QImage picture = rasterChart(chart);
    const picture::SeriesQuery query = queryFor(chart, 25);
    for (auto _ : state) {
        benchmark::DoNotOptimize(picture::extractRasterSeries(picture, query));
    }
}
BENCHMARK(BM_ExtractLargeChart)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    // The platform is chosen while QApplication is constructed, so the variable must be set before
    // that. A value already in the environment is kept.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    QApplication app(argc, argv);
    // The table is printed before the benchmark arguments are read, so it appears whatever filter
    // is given, and an unknown argument is reported only after it.
    printTable();
    printBigChart();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
