// SPDX-License-Identifier: GPL-3.0-or-later
// Extracting a series by its colour: the line's centre to a fraction of a pixel on small
// anti-aliased charts, its marks, what is refused, and exact points from vector drawings.
#include "picture/PictureLoader.h"
#include "picture/SeriesExtraction.h"
#include "picture/emf/EmfDocument.h"
#include "picture/tst_emfbuilder.h"
#include "picture/tst_wmfbuilder.h"
#include "picture/wmf/WmfRender.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTest>
#include <cmath>
#include <functional>

// Checks series extraction against charts whose geometry is known. Raster rows are painted by
// chart() and stroke() onto a white image and passed with a SeriesQuery to extractRasterSeries,
// and the points found are measured against the painted line or centres. Vector rows give
// extractVectorSeries a hand-built VectorFeatures, or load one chart encoded as EMF, WMF, SVG and
// PDF and run extractSeries on it. The types declared here travel in the data tables' columns,
// which store them as QVariant. Picking a colour and merging line and markers by X are checked at
// the end.
Q_DECLARE_METATYPE(picture::SeriesRefusal)
Q_DECLARE_METATYPE(std::vector<QPointF>)
Q_DECLARE_METATYPE(picture::VectorFeatures)
Q_DECLARE_METATYPE(picture::SeriesQuery)
Q_DECLARE_METATYPE(picture::PictureDocumentPtr)

class TestSeriesExtraction : public QObject {
    Q_OBJECT

private slots:
    void followsRasterLines_data();
    void followsRasterLines();
    void findsRasterMarks_data();
    void findsRasterMarks();
    void refuses_data();
    void refuses();
    void samplesRasterLineAtTheStep();
    void takesVectorPoints_data();
    void takesVectorPoints();
    void readsEveryVectorKindExactly_data();
    void readsEveryVectorKindExactly();
    void picksTheDrawnColour_data();
    void picksTheDrawnColour();
    void ordersByX();
};

namespace {

using Polyline = std::vector<QPointF>;
// Opaque, as qRgb sets alpha to 0xff. svgChart repeats both colours as #dc1e1e and #1e3cd2, so
// they have to change together.
const QRgb kRed = qRgb(220, 30, 30);
const QRgb kBlue = qRgb(30, 60, 210);

// Antialiasing leaves the fraction of a pixel covered in its shade, and it is from those shades
// that a position between pixel centres can be recovered. The draw function runs before chart
// returns, so callers may capture locals by reference.
QImage chart(int width, int height, const std::function<void(QPainter &)> &draw) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return image;
}

void stroke(QPainter &painter, const Polyline &line, QRgb colour, double width,
            Qt::PenStyle style = Qt::SolidLine) {
    QPen pen{QColor(colour), width, style, Qt::FlatCap, Qt::MiterJoin};
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(line.data(), int(line.size()));
}

// Shortest distance from p to the polyline. t is the foot of the perpendicular as a fraction of
// the segment, held to 0..1 so that points past an end are measured to that end. For the level
// line at y = 10.37, a point (40, 10.40) has t = 0.5 and lies 0.03 away. Two equal neighbouring
// points would divide by zero, and fewer than two points leave 1e9.
double distanceTo(const Polyline &line, QPointF p) {
    double best = 1e9;
    for (std::size_t k = 0; k + 1 < line.size(); ++k) {
        const QPointF a = line[k], ab = line[k + 1] - a;
        const double t =
            std::clamp(QPointF::dotProduct(p - a, ab) / QPointF::dotProduct(ab, ab), 0.0, 1.0);
        const QPointF d = p - (a + t * ab);
        best = std::min(best, std::hypot(d.x(), d.y()));
    }
    return best;
}

picture::SeriesQuery lineQuery(QRgb colour, std::optional<QPointF> seed) {
    picture::SeriesQuery query;
    query.colour = colour;
    query.seed = seed;
    return query;
}

} // namespace

void TestSeriesExtraction::followsRasterLines_data() {
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<picture::SeriesQuery>("query");
    QTest::addColumn<Polyline>("truth");
    QTest::addColumn<double>("worst"); // across the line, picture pixels
    QTest::addColumn<double>("from");  // the trace reaches at least from..to in X
    QTest::addColumn<double>("to");

    {
        const Polyline truth{{4, 10.37}, {76, 10.37}};
        // The 2 px stroke spans y = 9.37 to 11.37, so rows 9, 10 and 11 are covered by 0.63, 1 and
        // 0.37. Their centres weighted so, (0.63 * 9.5 + 10.5 + 0.37 * 11.5) / 2, give back 10.37,
        // which makes a bound of a hundredth reachable.
        QTest::addRow("a level line between pixel centres, to the hundredth")
            << chart(80, 24, [&](QPainter &p) { stroke(p, truth, kRed, 2); })
            << lineQuery(kRed, QPointF(40, 10)) << truth << 0.01 << 6.0 << 74.0;
    }
    {
        const Polyline truth{{4, 5.2}, {76, 26.8}};
        QTest::addRow("a sloping line 1.5 px wide")
            << chart(80, 32, [&](QPainter &p) { stroke(p, truth, kBlue, 1.5); })
            << lineQuery(kBlue, QPointF(40, 16)) << truth << 0.03 << 6.0 << 74.0;
    }
    {
        const Polyline truth{{4, 40.5}, {40.3, 40.5}, {40.3, 10.5}, {76, 10.5}};
        // On the riser X stands still at 40.3 while Y falls from 40.5 to 10.5, so one sample per
        // column could not describe it; the points there are judged by their distance to the
        // segment.
        QTest::addRow("a step: its vertical part sampled along it")
            << chart(80, 50, [&](QPainter &p) { stroke(p, truth, kRed, 2); })
            << lineQuery(kRed, QPointF(20, 40)) << truth << 0.1 << 6.0 << 74.0;
    }
    {
        const Polyline truth{{4, 12.25}, {116, 30.75}};
        QTest::addRow("a dashed line, gaps bridged")
            << chart(120, 40, [&](QPainter &p) { stroke(p, truth, kBlue, 2, Qt::DashLine); })
            << lineQuery(kBlue, QPointF(6, 12.5)) << truth << 0.05 << 10.0 << 110.0;
    }
    {
        const Polyline red{{4, 8.4}, {96, 40.6}}, blue{{4, 40.2}, {96, 8.8}};
        // The lines meet near (50, 24.5), where blue is painted over red. The red trace finds blue
        // pixels at that spot and has to come out on its own slope beyond the crossing.
        QTest::addRow("two series crossing: the red one followed through")
            << chart(100, 48,
                     [&](QPainter &p) {
                         stroke(p, red, kRed, 2);
                         stroke(p, blue, kBlue, 2);
                     })
            << lineQuery(kRed, QPointF(10, 10.5)) << red << 0.25 << 6.0 << 94.0;
        QTest::addRow("two series crossing: the blue one, drawn on top")
            << chart(100, 48,
                     [&](QPainter &p) {
                         stroke(p, red, kRed, 2);
                         stroke(p, blue, kBlue, 2);
                     })
            << lineQuery(kBlue, QPointF(90, 10.8)) << blue << 0.25 << 6.0 << 94.0;
    }
    {
        const Polyline line{{4, 36.3}, {96, 6.7}}, grid{{0, 20.5}, {100, 20.5}};
        // Colour cannot tell the two apart where they cross, near x = 53. The seed lies on the
        // sloping line, 14 px below the grid, so the trace must keep to that slope instead of
        // turning onto the gridline.
        QTest::addRow("a gridline of the same colour crossing it")
            << chart(100, 44,
                     [&](QPainter &p) {
                         stroke(p, grid, kBlue, 1);
                         stroke(p, line, kBlue, 2);
                     })
            << lineQuery(kBlue, QPointF(10, 34.5)) << line << 0.15 << 6.0 << 94.0;
    }
    {
        const Polyline line{{4, 30.5}, {30, 12.25}, {60, 24.75}, {96, 8.5}};
        QTest::addRow("markers of the same colour on the line, bridged")
            << chart(100, 40,
                     [&](QPainter &p) {
                         stroke(p, line, kRed, 1.5);
                         p.setPen(Qt::NoPen);
                         p.setBrush(QColor(kRed));
                         // Only the inner vertices get a square, 8 px wide against a line of 1.5
                         // px. The corner of the line is hidden inside the square, and the trace
                         // is still held to 0.1 px there.
                         for (std::size_t k = 1; k + 1 < line.size(); ++k) {
                             p.drawRect(QRectF(line[k] - QPointF(4, 4), QSizeF(8, 8)));
                         }
                     })
            << lineQuery(kRed, QPointF(8, 27.7)) << line << 0.1 << 6.0 << 94.0;
    }
}

void TestSeriesExtraction::followsRasterLines() {
    QFETCH(QImage, picture);
    QFETCH(picture::SeriesQuery, query);
    QFETCH(Polyline, truth);
    QFETCH(double, worst);
    QFETCH(double, from);
    QFETCH(double, to);

    const picture::SeriesPoints found = picture::extractRasterSeries(picture, query);
    QVERIFY(!found.refusal);
    QVERIFY(found.line.size() > 10);
    double reachedLeft = 1e9, reachedRight = -1e9, farthest = 0;
    for (const QPointF &p : found.line) {
        reachedLeft = std::min(reachedLeft, p.x());
        reachedRight = std::max(reachedRight, p.x());
        // The flat caps are cut square; points beyond the ends are not judged across.
        if (p.x() < truth.front().x() + 2 || p.x() > truth.back().x() - 2) {
            continue;
        }
        const double d = distanceTo(truth, p);
        if (d > farthest) {
            farthest = d;
        }
        QVERIFY2(
            d <= worst,
            qPrintable(
                QStringLiteral("(%1, %2) lies %3 px off the line").arg(p.x()).arg(p.y()).arg(d)));
    }
    QVERIFY2(reachedLeft <= from && reachedRight >= to,
             qPrintable(
                 QStringLiteral("followed only from %1 to %2").arg(reachedLeft).arg(reachedRight)));
    // Along X, left to right.
    for (std::size_t k = 1; k < found.line.size(); ++k) {
        // A step back of up to 1.5 px is allowed, because samples along a vertical part share
        // nearly the same X and may waver around it.
        QVERIFY(found.line[k].x() >= found.line[k - 1].x() - 1.5);
    }
}

void TestSeriesExtraction::findsRasterMarks_data() {
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<std::vector<QPointF>>("centres");

    // Mostly off the pixel centres, so that naming the nearest whole pixel would miss the 0.1 px
    // bound in findsRasterMarks.
    const std::vector<QPointF> centres{{14.3, 20.6}, {40.5, 12.25}, {66.75, 27.4}, {90.1, 16.0}};
    QTest::addRow("filled squares alone") << chart(104, 40, [&](QPainter &p) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(kRed));
        for (QPointF c : centres) {
            p.drawRect(QRectF(c - QPointF(4, 4), QSizeF(8, 8)));
        }
    }) << centres;
    QTest::addRow("filled circles joined by the line of their colour")
        << chart(104, 40,
                 [&](QPainter &p) {
                     stroke(p, Polyline(centres.begin(), centres.end()), kBlue, 1.5);
                     p.setPen(Qt::NoPen);
                     p.setBrush(QColor(kBlue));
                     for (QPointF c : centres) {
                         p.drawEllipse(c, 4.5, 4.5);
                     }
                 })
        << centres;
}

void TestSeriesExtraction::findsRasterMarks() {
    QFETCH(QImage, picture);
    QFETCH(std::vector<QPointF>, centres);

    picture::SeriesQuery query;
    // Truncating (14.3, 20.6) gives pixel (14, 20), well inside the first mark, so the query gets
    // its solid colour and not a blended edge.
    query.colour = picture.pixel(int(centres[0].x()), int(centres[0].y()));
    query.lines = false;
    query.markers = true;
    const picture::SeriesPoints found = picture::extractRasterSeries(picture, query);
    QVERIFY(!found.refusal);
    QVERIFY(found.line.empty());
    QCOMPARE(found.markers.size(), centres.size());
    for (std::size_t k = 0; k < centres.size(); ++k) {
        const QPointF off = found.markers[k] - centres[k];
        QVERIFY2(std::hypot(off.x(), off.y()) <= 0.1,
                 qPrintable(QStringLiteral("mark %1 found at (%2, %3)")
                                .arg(k)
                                .arg(found.markers[k].x())
                                .arg(found.markers[k].y())));
    }
}

void TestSeriesExtraction::refuses_data() {
    QTest::addColumn<QRgb>("colour");
    QTest::addColumn<QRectF>("area");
    QTest::addColumn<picture::SeriesRefusal>("refusal");

    QTest::addRow("nothing of the colour in the area")
        << qRgb(20, 160, 40) << QRectF() << picture::SeriesRefusal::NothingOfColour;
    QTest::addRow("the line's colour, but only where it is not")
        << kRed << QRectF(0, 30, 80, 10) << picture::SeriesRefusal::NothingOfColour;
    QTest::addRow("the background picked")
        << qRgb(255, 255, 255) << QRectF() << picture::SeriesRefusal::TooManyCandidates;
    QTest::addRow("an area outside the picture")
        << kRed << QRectF(200, 200, 30, 30) << picture::SeriesRefusal::AreaOutsidePicture;
}

void TestSeriesExtraction::refuses() {
    QFETCH(QRgb, colour);
    QFETCH(QRectF, area);
    QFETCH(picture::SeriesRefusal, refusal);

    const QImage picture = chart(80, 40, [](QPainter &p) {
        stroke(p, {{4, 10.5}, {76, 14.5}}, kRed, 2);
    });
    picture::SeriesQuery query;
    query.colour = colour;
    query.area = area;
    query.markers = true;
    const picture::SeriesPoints found = picture::extractRasterSeries(picture, query);
    QCOMPARE(found.refusal, std::optional<picture::SeriesRefusal>(refusal));
    QVERIFY(found.empty());
}

void TestSeriesExtraction::samplesRasterLineAtTheStep() {
    const Polyline truth{{4, 5.2}, {76, 26.8}};
    const QImage picture = chart(80, 32, [&](QPainter &p) { stroke(p, truth, kBlue, 2); });
    picture::SeriesQuery query = lineQuery(kBlue, QPointF(40, 16));
    query.stepPixels = 7.5;
    // The samples lie at 1.25 + 7.5 k. k = 0 gives 1.25, before the line starts at 4, and k = 10
    // gives 76.25, past its end at 76, so k = 1 to 9 remain: nine points from 8.75 to 68.75.
    query.stepOrigin = 1.25;
    const picture::SeriesPoints found = picture::extractRasterSeries(picture, query);
    QVERIFY(!found.refusal);
    QCOMPARE(found.line.size(), std::size_t(9)); // 8.75, 16.25, ... 68.75
    for (std::size_t k = 0; k < found.line.size(); ++k) {
        QCOMPARE(found.line[k].x(), 8.75 + 7.5 * double(k));
        QVERIFY(distanceTo(truth, found.line[k]) <= 0.03);
    }
}

namespace {

// Builds a DrawnShape whose box is the extent of its points alone, without the pen's width. A pen
// of 0 means no outline, which works because the colours used are opaque and so never 0. At least
// one point is needed, as front() is read first.
picture::DrawnShape shape(picture::DrawnShape::Kind kind, std::vector<QPointF> points, QRgb pen,
                          bool filled = false, QRgb brush = 0) {
    picture::DrawnShape s;
    s.kind = kind;
    s.stroked = pen != 0;
    s.pen = pen;
    s.filled = filled;
    s.brush = brush;
    double left = points.front().x(), right = left, top = points.front().y(), bottom = top;
    for (QPointF p : points) {
        left = std::min(left, p.x());
        right = std::max(right, p.x());
        top = std::min(top, p.y());
        bottom = std::max(bottom, p.y());
    }
    s.bounds = QRectF(QPointF(left, top), QPointF(right, bottom));
    s.closed = kind == picture::DrawnShape::Kind::Rectangle ||
               kind == picture::DrawnShape::Kind::Ellipse ||
               kind == picture::DrawnShape::Kind::Polygon;
    s.figures = {std::move(points)};
    return s;
}

// A chart as a vector picture draws it: a red series of two strokes, red square markers drawn
// by two objects each (fill, then outline), a blue series, a red gridline frame and a text.
picture::VectorFeatures vectorChart() {
    using K = picture::DrawnShape::Kind;
    picture::VectorFeatures f;
    int object = 0;
    // Hands out object numbers from 1. Passing false repeats the last number, which is how a
    // marker's outline is tied to the fill added just before it.
    const auto add = [&](picture::DrawnShape s, bool newObject = true) {
        s.object = newObject ? ++object : object;
        f.shapes.push_back(std::move(s));
    };
    add(shape(K::Rectangle, {{10, 10}, {190, 10}, {190, 110}, {10, 110}}, kRed));
    add(shape(K::Polyline, {{20.125, 90.5}, {60.25, 40.75}, {100.0625, 70.0}}, kRed));
    // Drawn right to left, from (180.5, 30.25) back to the polyline's last vertex, so joining the
    // two strokes means reversing this one and keeping the shared vertex (100.0625, 70) once.
    add(shape(K::Line, {{180.5, 30.25}, {100.0625, 70.0}}, kRed));
    for (QPointF c : {QPointF(60.25, 40.75), QPointF(140.5, 50.125)}) {
        const std::vector<QPointF> square{c + QPointF(-3.5, -3.5), c + QPointF(3.5, -3.5),
                                          c + QPointF(3.5, 3.5), c + QPointF(-3.5, 3.5)};
        add(shape(K::Polygon, square, 0, true, kRed));
        add(shape(K::Polygon, square, kRed), false);
    }
    // Given by two opposite corners of its box, 27 to 33 both ways, which puts the centre at (30,
    // 30).
    add(shape(K::Ellipse, {{27, 27}, {33, 33}}, 0, true, kBlue));
    add(shape(K::Path, {{20.0, 20.0}, {180.0, 100.0}}, kBlue));
    add(shape(K::Text, {{150, 15}, {170, 25}}, kRed));
    return f;
}

} // namespace

void TestSeriesExtraction::takesVectorPoints_data() {
    QTest::addColumn<picture::SeriesQuery>("query");
    QTest::addColumn<std::vector<QPointF>>("line");
    QTest::addColumn<std::vector<QPointF>>("markers");

    picture::SeriesQuery red;
    red.colour = kRed;
    red.markers = true;
    QTest::addRow("vertices of the red strokes, joined along X, and the marker centres")
        << red
        << std::vector<QPointF>{{20.125, 90.5}, {60.25, 40.75}, {100.0625, 70.0}, {180.5, 30.25}}
        << std::vector<QPointF>{{60.25, 40.75}, {140.5, 50.125}};

    picture::SeriesQuery stepped = red;
    stepped.markers = false;
    stepped.stepPixels = 40;
    // Samples fall on multiples of 40. 0 lies before the line's first X of 20.125 and 200 beyond
    // its last of 180.5, which leaves 40, 80, 120 and 160.
    stepped.stepOrigin = 0;
    // 40: on the first segment; 80 and 160 and 120 interpolated along the path exactly.
    QTest::addRow("resampled at the step along the path")
        << stepped
        << std::vector<QPointF>{{40, 90.5 + (40 - 20.125) / (60.25 - 20.125) * (40.75 - 90.5)},
                                {80, 40.75 + (80 - 60.25) / (100.0625 - 60.25) * 29.25},
                                {120, 70.0 + (120 - 100.0625) / (180.5 - 100.0625) * -39.75},
                                {160, 70.0 + (160 - 100.0625) / (180.5 - 100.0625) * -39.75}}
        << std::vector<QPointF>{};

    // An axis whose zero lies far off the picture puts the grid's origin there.
    picture::SeriesQuery farOrigin = stepped;
    // -4e13 is a multiple of 40, so the grid is the same. Counting steps from there gives about
    // 1e12, too large for a 32-bit integer, and the samples must still come out right.
    farOrigin.stepOrigin = -4e13;
    QTest::addRow("the step's origin far off the picture: the same samples")
        << farOrigin
        << std::vector<QPointF>{{40, 90.5 + (40 - 20.125) / (60.25 - 20.125) * (40.75 - 90.5)},
                                {80, 40.75 + (80 - 60.25) / (100.0625 - 60.25) * 29.25},
                                {120, 70.0 + (120 - 100.0625) / (180.5 - 100.0625) * -39.75},
                                {160, 70.0 + (160 - 100.0625) / (180.5 - 100.0625) * -39.75}}
        << std::vector<QPointF>{};

    picture::SeriesQuery near = red;
    near.colour = qRgb(223, 34, 27); // an anti-aliased pixel's colour, near the pen's
    near.lines = false;
    near.area = QRectF(100, 0, 100, 120);
    QTest::addRow("a near colour, markers within the area only")
        << near << std::vector<QPointF>{} << std::vector<QPointF>{{140.5, 50.125}};

    picture::SeriesQuery blue;
    blue.colour = kBlue;
    blue.markers = true;
    blue.area = QRectF(0, 0, 100, 120);
    // The path runs from (20, 20) to (180, 100) and only its first vertex lies within the area; no
    // point is made up where it crosses x = 100.
    QTest::addRow("blue: a path clipped to the area, an ellipse's centre")
        << blue << std::vector<QPointF>{{20.0, 20.0}} << std::vector<QPointF>{{30, 30}};
}

void TestSeriesExtraction::takesVectorPoints() {
    QFETCH(picture::SeriesQuery, query);
    QFETCH(std::vector<QPointF>, line);
    QFETCH(std::vector<QPointF>, markers);

    const picture::SeriesPoints found =
        picture::extractVectorSeries(vectorChart(), QSizeF(200, 120), query);
    QVERIFY(!found.refusal);
    QCOMPARE(found.line, line);
    QCOMPARE(found.markers, markers);
}

namespace {

// A vector document whose image is blank white and whose draw() paints nothing. A red or blue
// answer from seriesColourNear can therefore come only from the features given to it.
class VectorDouble final : public picture::PictureDocument {
public:
    explicit VectorDouble(picture::VectorFeatures features)
        : m_image(200, 120, QImage::Format_RGB32), m_features(std::move(features)) {
        m_image.fill(Qt::white);
    }
    const QImage &image() const override { return m_image; }
    bool isVector() const override { return true; }
    void draw(QPainter &, const QRectF &, const QRectF &) const override {}
    const picture::VectorFeatures &vectorFeatures() const override { return m_features; }

private:
    QImage m_image;
    picture::VectorFeatures m_features;
};

} // namespace

namespace {

// One chart in every vector kind: a red series through four vertices on a 1/16-pixel grid, and
// one blue 8-pixel square marker, on a 200 x 100 picture.
const std::vector<QPointF> kSeries{{20.5, 80.25}, {60.0625, 30.5}, {100.75, 55.125}, {150.25, 20}};
// The square runs from (116.5, 66.25) to (124.5, 74.25); times 16 these are whole numbers, 1864,
// 1060, 1992 and 1188, so the integer coordinates of WMF and EMF hold it without rounding.
const QPointF kMarker(120.5, 70.25);

QByteArray svgChart() {
    QString points;
    for (const QPointF &p : kSeries) {
        // arg() writes a double with six significant digits by default, and 60.0625 uses all six.
        // A finer coordinate would be rounded here and could miss the 1e-9 bound.
        points += QStringLiteral("%1,%2 ").arg(p.x()).arg(p.y());
    }
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"200\" height=\"100\" "
                          "viewBox=\"0 0 200 100\"><polyline points=\"%1\" fill=\"none\" "
                          "stroke=\"#dc1e1e\" stroke-width=\"2\"/><rect x=\"%2\" y=\"%3\" "
                          "width=\"8\" height=\"8\" fill=\"#1e3cd2\"/></svg>")
        .arg(points.trimmed())
        .arg(kMarker.x() - 4)
        .arg(kMarker.y() - 4)
        .toUtf8();
}

QByteArray pdfChart() {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter pdf(&buffer);
    // At 96 dpi one painter unit is one pixel; the page size is given in points, so 200 x 100 px
    // becomes 150 x 75 pt.
    pdf.setResolution(96);
    pdf.setPageMargins(QMarginsF(0, 0, 0, 0));
    pdf.setPageSize(QPageSize(QSizeF(200, 100) * 72.0 / 96.0, QPageSize::Point));
    QPainter painter(&pdf);
    painter.setPen(QPen(QColor(kRed), 2));
    painter.drawPolyline(kSeries.data(), int(kSeries.size()));
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(kBlue));
    painter.drawRect(QRectF(kMarker - QPointF(4, 4), QSizeF(8, 8)));
    // Finishes the PDF into bytes; without it the array would be returned while the writer still
    // had the end of the file to write.
    painter.end();
    return bytes;
}

QByteArray wmfChart() {
    const auto unit = [](double px) { return int(std::lround(px * 16)); };
    testing::WmfBuilder wmf;
    // 1536 units to the inch make a pixel 16 units, and unit(200) = 3200 still fits a qint16.
    wmf.placeable(0, 0, qint16(unit(200)), qint16(unit(100)), 96 * 16);
    wmf.pen(0, unit(2), testing::colorRef(qRed(kRed), qGreen(kRed), qBlue(kRed))).select(0);
    std::vector<std::pair<int, int>> points;
    for (const QPointF &p : kSeries) {
        points.emplace_back(unit(p.x()), unit(p.y()));
    }
    wmf.polyline(points);
    // Objects take their numbers in order of creation: the red pen is 0, the null pen 1 and the
    // brush 2. The null pen keeps the marker a plain fill without an outline.
    wmf.nullPen().brush(0, testing::colorRef(qRed(kBlue), qGreen(kBlue), qBlue(kBlue)));
    wmf.select(1).select(2);
    wmf.rectangle(unit(kMarker.x() - 4), unit(kMarker.y() - 4), unit(kMarker.x() + 4),
                  unit(kMarker.y() + 4));
    return wmf.end().bytes();
}

QByteArray emfChart() {
    testing::EmfBuilder emf(200, 100);
    // Scales coordinates of 1/16 pixel down to pixels; 1/16 is a power of two, so the float holds
    // it exactly. The pen's width of 32 is 2 px by the same scale.
    emf.worldTransform(1 / 16.0f, 0, 0, 1 / 16.0f, 0, 0);
    emf.pen(1, 0, 32, testing::emfColor(qRed(kRed), qGreen(kRed), qBlue(kRed))).select(1);
    QByteArray fields;
    const auto dword = [&](qint64 v) {
        // Little-endian, lowest byte first: 961, which is 60.0625 * 16, is appended as c1 03 00
        // 00.
        const auto u = quint32(v);
        for (int shift : {0, 8, 16, 24}) {
            fields.append(char((u >> shift) & 0xff));
        }
    };
    for (int b : {0, 0, 200, 100}) {
        dword(b);
    }
    dword(qint64(kSeries.size()));
    for (const QPointF &p : kSeries) {
        dword(std::lround(p.x() * 16));
        dword(std::lround(p.y() * 16));
    }
    emf.raw(4, fields); // EMR_POLYLINE
    emf.brush(2, 0, testing::emfColor(qRed(kBlue), qGreen(kBlue), qBlue(kBlue))).select(2);
    emf.select(0x80000008LL); // NULL_PEN
    emf.record(43, {std::lround((kMarker.x() - 4) * 16), std::lround((kMarker.y() - 4) * 16),
                    std::lround((kMarker.x() + 4) * 16), std::lround((kMarker.y() + 4) * 16)});
    return emf.build();
}

} // namespace

void TestSeriesExtraction::readsEveryVectorKindExactly_data() {
    QTest::addColumn<picture::PictureDocumentPtr>("document");
    QTest::addColumn<double>("within"); // pixels

    // The documents are loaded while the table is filled. A load that gives no document is caught
    // by the first check of readsEveryVectorKindExactly.
    QTest::addRow("EMF") << picture::emf::loadEmfDocument(emfChart()) << 1e-9;
    QTest::addRow("WMF") << picture::wmf::loadWmfDocument(wmfChart()) << 1e-9;
    QTest::addRow("SVG") << picture::loadClipboardSvg(svgChart()).document << 1e-9;
    QTest::addRow("PDF") << picture::loadPictureBytes(pdfChart()).document << 1e-9;
}

void TestSeriesExtraction::readsEveryVectorKindExactly() {
    QFETCH(picture::PictureDocumentPtr, document);
    QFETCH(double, within);
    QVERIFY(document);
    QVERIFY(document->isVector());

    picture::SeriesQuery red;
    red.colour = kRed;
    const picture::SeriesPoints line = picture::extractSeries(*document, red);
    QVERIFY(!line.refusal);
    QCOMPARE(line.line.size(), kSeries.size());
    for (std::size_t k = 0; k < kSeries.size(); ++k) {
        const QPointF off = line.line[k] - kSeries[k];
        QVERIFY2(std::hypot(off.x(), off.y()) <= within,
                 qPrintable(QStringLiteral("vertex %1 read at (%2, %3)")
                                .arg(k)
                                .arg(line.line[k].x(), 0, 'g', 12)
                                .arg(line.line[k].y(), 0, 'g', 12)));
    }

    picture::SeriesQuery blue;
    blue.colour = kBlue;
    blue.lines = false;
    blue.markers = true;
    const picture::SeriesPoints marks = picture::extractSeries(*document, blue);
    QVERIFY(!marks.refusal);
    QCOMPARE(marks.markers.size(), std::size_t(1));
    const QPointF off = marks.markers.front() - kMarker;
    QVERIFY(std::hypot(off.x(), off.y()) <= within);
}

void TestSeriesExtraction::picksTheDrawnColour_data() {
    QTest::addColumn<bool>("vector");
    QTest::addColumn<QPointF>("at");
    QTest::addColumn<QRgb>("colour");

    // At x = 100 the blue path passes at y = 60, 1.5 px above the position, while the red strokes
    // are more than 6 px away.
    QTest::addRow("vector: the stroke beside the position, not the pixel")
        << true << QPointF(100.0, 61.5) << kBlue;
    QTest::addRow("vector: inside a marker, its fill") << true << QPointF(141, 51) << kRed;
    // The stroke covers y = 8.9 to 11.9, so 12.4 is just below it and the answer has to come from
    // the pixels around.
    QTest::addRow("raster: the line's own colour, not its anti-aliased edge")
        << false << QPointF(40, 12.4) << kRed;
}

void TestSeriesExtraction::picksTheDrawnColour() {
    QFETCH(bool, vector);
    QFETCH(QPointF, at);
    QFETCH(QRgb, colour);

    std::optional<QRgb> picked;
    if (vector) {
        picked = picture::seriesColourNear(VectorDouble(vectorChart()), at);
    } else {
        const picture::RasterDocument raster(chart(80, 30, [](QPainter &p) {
            stroke(p, {{4, 10.4}, {76, 10.4}}, kRed, 3);
        }));
        picked = picture::seriesColourNear(raster, at);
    }
    QVERIFY(picked);
    // Alpha is forced to opaque so that only red, green and blue are compared.
    QCOMPARE(*picked | 0xff000000u, colour);
}

void TestSeriesExtraction::ordersByX() {
    picture::SeriesPoints points;
    // The line steps back from 3.2 to 3.1 and must keep that order. The marker at 3.15 goes in
    // before the first line point beyond it, 3.2, although 3.1 still follows; a plain sort by X
    // would swap those two line points.
    points.line = {{1, 5}, {3, 4}, {3.2, 2}, {3.1, 1}, {6, 0}};
    points.markers = {{0.5, 9}, {3.15, 7}, {9, 9}};
    const std::vector<QPointF> expected{{0.5, 9}, {1, 5},   {3, 4}, {3.15, 7},
                                        {3.2, 2}, {3.1, 1}, {6, 0}, {9, 9}};
    QCOMPARE(picture::seriesInXOrder(points), expected);
}

QTEST_GUILESS_MAIN(TestSeriesExtraction)
#include "tst_seriesextraction.moc"
