// SPDX-License-Identifier: GPL-3.0-or-later
// Markers recognised from what a vector picture draws: closed shapes and crossing strokes, with
// their exact centres, and what is not a marker.
#include "picture/VectorMarkers.h"

#include <QTest>
#include <cmath>

using picture::DrawnShape;
using picture::VectorFeatures;
using Shapes = std::vector<DrawnShape>;
using Centres = std::vector<QPointF>;

// Test columns keep their values in QVariant, so both vector types are declared to the meta-type
// system before addColumn and QFETCH use them.
Q_DECLARE_METATYPE(Shapes)
Q_DECLARE_METATYPE(Centres)

class TestVectorMarkers : public QObject {
    Q_OBJECT

private slots:
    void recognises_data();
    void recognises();
    void keepsColourAndObject();
    void centresWithoutShapes();
};

namespace {

constexpr double kPi = 3.14159265358979323846;
// Shared by filled and stroke, so no two shapes built in a run get the same object number. The
// numbers depend on what was built earlier; compare with a shape's own object, not with a literal.
int nextObject = 1;

// The edges start inside out, so the first point sets all four. Without any point the box stays
// inverted, so callers pass at least one. The figure's points alone count, not a pen's width.
QRectF boxOf(const std::vector<std::vector<QPointF>> &figures) {
    double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
    for (const auto &figure : figures) {
        for (const QPointF &p : figure) {
            l = std::min(l, p.x());
            t = std::min(t, p.y());
            r = std::max(r, p.x());
            b = std::max(b, p.y());
        }
    }
    return QRectF(QPointF(l, t), QPointF(r, b));
}

DrawnShape filled(DrawnShape::Kind kind, std::vector<QPointF> figure, QRgb brush = 0xff4472c4) {
    DrawnShape s;
    s.kind = kind;
    s.figures = {std::move(figure)};
    // The figure has been moved from by now, so the box is measured on the copy held in the shape.
    s.bounds = boxOf(s.figures);
    s.closed = true;
    s.filled = true;
    s.brush = brush;
    s.object = nextObject++;
    return s;
}

// The four corners serve as the figure for every kind, an ellipse or text included, so such a
// shape's extent is right but its outline is not a true curve or glyph.
DrawnShape box(DrawnShape::Kind kind, const QRectF &rect) {
    DrawnShape s =
        filled(kind, {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft()});
    // Puts the given rectangle back in place of the one rebuilt from its corners, so that no
    // rounding of x + width gets into the expected centre.
    s.bounds = rect;
    return s;
}

// The bounds are those of the centre line, so a level stroke has a box of zero height. Half the
// pen's width is left for the recogniser to add, which keepsColourAndObject checks.
DrawnShape stroke(QPointF a, QPointF b, QRgb pen = 0xff000000, double width = 1) {
    DrawnShape s;
    s.kind = DrawnShape::Kind::Line;
    s.figures = {{a, b}};
    s.bounds = boxOf(s.figures);
    s.stroked = true;
    s.pen = pen;
    s.penWidth = width;
    s.object = nextObject++;
    return s;
}

// Points lie evenly around the centre, the first at angle turn. An innerRatio above zero doubles
// them and pulls in every second one: radius 6, 5 corners and 0.4 give ten points 36 degrees
// apart, alternately 6 and 2.4 from the centre. As y grows downwards, a turn of -kPi / 2 puts the
// first tip at the top.
std::vector<QPointF> regular(QPointF centre, double radius, int corners, double turn,
                             double innerRatio = 0) {
    std::vector<QPointF> points;
    const int steps = innerRatio > 0 ? 2 * corners : corners;
    for (int i = 0; i < steps; ++i) {
        const double r = innerRatio > 0 && i % 2 == 1 ? radius * innerRatio : radius;
        const double a = turn + 2 * kPi * i / steps;
        points.push_back(centre + r * QPointF(std::cos(a), std::sin(a)));
    }
    return points;
}

// A 3 px line from a to b drawn as one filled strip, as office suites draw thick lines.
DrawnShape strip(QPointF a, QPointF b, double width = 3) {
    // Unit direction from a to b; the two must differ, or this divides by zero. Turned a right
    // angle and scaled to half the width, it gives the offset to either long side.
    const QPointF d = (b - a) / std::hypot(b.x() - a.x(), b.y() - a.y());
    const QPointF n(-d.y() * width / 2, d.x() * width / 2);
    return filled(DrawnShape::Kind::Polygon, {a + n, b + n, b - n, a - n});
}

} // namespace

// Each row pairs shapes in drawing order with the centres expected from them; an empty list means
// that nothing may be recognised.
void TestVectorMarkers::recognises_data() {
    QTest::addColumn<Shapes>("shapes");
    QTest::addColumn<Centres>("centres"); // exactly, in drawing order

    // Both coordinates are whole multiples of 1/32, which a double holds exactly, so the boxes
    // around this point have it as their exact centre: 96.8125 + 3.5 = 100.3125.
    const QPointF c(100.3125, 57.71875);
    QTest::addRow("a rectangle: its box's centre")
        << Shapes{box(DrawnShape::Kind::Rectangle, QRectF(96.8125, 54.21875, 7, 7))} << Centres{c};
    QTest::addRow("an ellipse: its box's centre")
        << Shapes{box(DrawnShape::Kind::Ellipse, QRectF(95.3125, 52.71875, 10, 10))} << Centres{c};
    // The mean of the corners is y = (50 + 59 + 59) / 3 = 56, while the box's centre would be at
    // 54.5.
    QTest::addRow("a triangle: its figure's centroid, not its box's centre")
        << Shapes{filled(DrawnShape::Kind::Polygon,
                         {QPointF(100, 50), QPointF(106, 59), QPointF(94, 59)})}
        << Centres{QPointF(100, 56)};
    QTest::addRow("a diamond path")
        << Shapes{filled(DrawnShape::Kind::Path, {QPointF(20.5, 10), QPointF(25, 14.5),
                                                  QPointF(20.5, 19), QPointF(16, 14.5)})}
        << Centres{QPointF(20.5, 14.5)};
    QTest::addRow("a five-pointed star polygon")
        << Shapes{filled(DrawnShape::Kind::Polygon, regular(QPointF(64, 32), 6, 5, -kPi / 2, 0.4))}
        << Centres{QPointF(64, 32)};
    QTest::addRow("a plus of two strokes")
        << Shapes{stroke(QPointF(96.3125, 57.71875), QPointF(104.3125, 57.71875)),
                  stroke(QPointF(100.3125, 53.71875), QPointF(100.3125, 61.71875))}
        << Centres{c};
    QTest::addRow("an X of two strokes")
        << Shapes{stroke(QPointF(96.3125, 53.71875), QPointF(104.3125, 61.71875)),
                  stroke(QPointF(96.3125, 61.71875), QPointF(104.3125, 53.71875))}
        << Centres{c};
    QTest::addRow("a star of four strokes")
        << Shapes{stroke(QPointF(96.3125, 57.71875), QPointF(104.3125, 57.71875)),
                  stroke(QPointF(100.3125, 53.71875), QPointF(100.3125, 61.71875)),
                  stroke(QPointF(96.3125, 53.71875), QPointF(104.3125, 61.71875)),
                  stroke(QPointF(96.3125, 61.71875), QPointF(104.3125, 53.71875))}
        << Centres{c};
    // The segment ends where the cross's first stroke begins and has the same pen, so neither
    // colour nor touching tells them apart. Only the two strokes that cross at their middles make
    // the marker.
    QTest::addRow("a series segment with the cross's pen drawn just before it")
        << Shapes{stroke(QPointF(90, 50), QPointF(96.3125, 53.71875)),
                  stroke(QPointF(96.3125, 53.71875), QPointF(104.3125, 61.71875)),
                  stroke(QPointF(96.3125, 61.71875), QPointF(104.3125, 53.71875))}
        << Centres{c};
    // The outline keeps the same box but has its own object number, so the pair must be merged by
    // place.
    DrawnShape outline = box(DrawnShape::Kind::Rectangle, QRectF(96.8125, 54.21875, 7, 7));
    outline.filled = false;
    outline.stroked = true;
    QTest::addRow("filled, then outlined: one marker")
        << Shapes{box(DrawnShape::Kind::Rectangle, QRectF(96.8125, 54.21875, 7, 7)), outline}
        << Centres{c};
    // The strip is itself a small closed filled shape, with a box of about 8.7 x 4.9 px. Its own
    // centre, (104.3125, 58.71875), must not be reported.
    QTest::addRow("a line drawn as strips through two markers: the markers only")
        << Shapes{strip(QPointF(100.3125, 57.71875), QPointF(108.3125, 59.71875)),
                  box(DrawnShape::Kind::Ellipse, QRectF(95.3125, 52.71875, 10, 10)),
                  box(DrawnShape::Kind::Ellipse, QRectF(103.3125, 54.71875, 10, 10))}
        << Centres{c, QPointF(108.3125, 59.71875)};
    QTest::addRow("a square larger than a marker")
        << Shapes{box(DrawnShape::Kind::Rectangle, QRectF(10, 10, 21, 21))} << Centres{};
    QTest::addRow("a thin bar") << Shapes{box(DrawnShape::Kind::Rectangle, QRectF(10, 10, 12, 2))}
                                << Centres{};
    QTest::addRow("a chain of short segments meeting at their ends")
        << Shapes{stroke(QPointF(10, 10), QPointF(15, 18)),
                  stroke(QPointF(15, 18), QPointF(20, 10))}
        << Centres{};
    // These cross at their middles, (100, 58), just as a marker's strokes do; the pen colour is
    // the only thing against them.
    QTest::addRow("crossing strokes of two pens")
        << Shapes{stroke(QPointF(96, 54), QPointF(104, 62), 0xff000000),
                  stroke(QPointF(96, 62), QPointF(104, 54), 0xffff0000)}
        << Centres{};
    QTest::addRow("parallel strokes") << Shapes{stroke(QPointF(10, 10), QPointF(18, 10)),
                                                stroke(QPointF(10, 14), QPointF(18, 14))}
                                      << Centres{};
    // Filled, closed and of a marker's size, so the kind alone rules it out.
    DrawnShape text = box(DrawnShape::Kind::Text, QRectF(10, 10, 8, 10));
    QTest::addRow("text") << Shapes{text} << Centres{};
}

void TestVectorMarkers::recognises() {
    QFETCH(Shapes, shapes);
    QFETCH(Centres, centres);

    VectorFeatures features;
    features.shapes = shapes;
    const std::vector<picture::VectorMarker> markers = picture::recogniseMarkers(features);
    // A different count ends the test here, which keeps the loop below from indexing past the
    // markers.
    QCOMPARE(markers.size(), centres.size());
    for (std::size_t i = 0; i < centres.size(); ++i) {
        // The tolerance allows for rounding, as in the star's cosines and sines, and is far below
        // a visible error.
        QVERIFY2(std::abs(markers[i].centre.x() - centres[i].x()) < 1e-9 &&
                     std::abs(markers[i].centre.y() - centres[i].y()) < 1e-9,
                 qPrintable(QStringLiteral("marker %1 at (%2, %3)")
                                .arg(i)
                                .arg(markers[i].centre.x(), 0, 'g', 17)
                                .arg(markers[i].centre.y(), 0, 'g', 17)));
        QVERIFY(markers[i].bounds.contains(markers[i].centre));
    }
}

void TestVectorMarkers::keepsColourAndObject() {
    VectorFeatures features;
    features.shapes = {box(DrawnShape::Kind::Ellipse, QRectF(10, 10, 8, 8)),
                       stroke(QPointF(30, 30), QPointF(38, 38), 0xffed7d31, 2),
                       stroke(QPointF(30, 38), QPointF(38, 30), 0xffed7d31, 2)};
    // Differs from the default brush of filled, so the colour check below cannot pass by way of
    // the default.
    features.shapes[0].brush = 0xff70ad47;
    const std::vector<picture::VectorMarker> markers = picture::recogniseMarkers(features);
    QCOMPARE(markers.size(), size_t(2));
    QCOMPARE(markers[0].colour, QRgb(0xff70ad47));
    QCOMPARE(markers[0].object, features.shapes[0].object);
    QCOMPARE(markers[1].colour, QRgb(0xffed7d31));
    // A cross made of several strokes carries the object of the first one drawn.
    QCOMPARE(markers[1].object, features.shapes[1].object);
    QCOMPARE(markers[1].centre, QPointF(34, 34));
    // The pen's half width is part of what the cross covers.
    QCOMPARE(markers[1].bounds, QRectF(29, 29, 10, 10));
}

// With no shapes to go by, the given marker centres are passed on in order, and plain vertices do
// not become markers.
void TestVectorMarkers::centresWithoutShapes() {
    VectorFeatures features;
    features.vertices = {{1, 2}, {3, 4}};
    features.markerCentres = {{40.25, 30.5}, {60.125, 10}};
    const std::vector<picture::VectorMarker> markers = picture::recogniseMarkers(features);
    QCOMPARE(markers.size(), size_t(2));
    QCOMPARE(markers[0].centre, QPointF(40.25, 30.5));
    QCOMPARE(markers[1].centre, QPointF(60.125, 10));
    // A bare centre says nothing about size, so its bounds stay null and callers must not expect
    // them to contain the centre.
    QVERIFY(markers[1].bounds.isNull());
}

QTEST_APPLESS_MAIN(TestVectorMarkers)
#include "tst_vectormarkers.moc"
