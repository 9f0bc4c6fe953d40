// SPDX-License-Identifier: GPL-3.0-or-later
// Snapping to what a vector picture draws: its vertices and marker centres, exactly.
#include "picture/VectorSnap.h"

#include <QTest>

Q_DECLARE_METATYPE(picture::VectorFeatures)

class TestVectorSnap : public QObject {
    Q_OBJECT

private slots:
    void snaps_data();
    void snaps();
    void findsNothing_data();
    void findsNothing();
};

namespace {

// A chart's worth of features: a series through two markers, one square marker's outline
// (7 pixels a side around (100.25, 50.5)) and a gridline's ends.
picture::VectorFeatures chartFeatures() {
    picture::VectorFeatures f;
    f.vertices = {{40.125, 80.0},   {100.25, 50.5},   {160.0, 70.75}, // the series' line
                  {96.75, 47.0},    {103.75, 47.0},   {103.75, 54.0},
                  {96.75, 54.0},                        // the marker's outline
                  {20.0, 120.0625}, {300.0, 120.0625}}; // a gridline
    f.markerCentres = {{100.25, 50.5}, {160.0, 70.75}};
    return f;
}

picture::DrawnShape filledShape(picture::DrawnShape::Kind kind, std::vector<QPointF> figure,
                                QRectF bounds, int object) {
    picture::DrawnShape s;
    s.kind = kind;
    s.figures = {std::move(figure)};
    s.bounds = bounds;
    s.closed = true;
    s.filled = true;
    s.brush = 0xff4472c4;
    s.object = object;
    return s;
}

// A series line 3 px wide drawn as filled strips through two round markers 8 px across, at
// (60.5, 40.25) and (66.5, 48.25), as an office suite draws it: the strips' corners lie 1.5 px
// from each marker's centre. Then a lone vertex of a long line at (90, 40).
picture::VectorFeatures stripChartFeatures() {
    using Kind = picture::DrawnShape::Kind;
    picture::VectorFeatures f;
    const QPointF a(60.5, 40.25), b(66.5, 48.25);
    const QPointF n(-0.8 * 1.5, 0.6 * 1.5); // unit normal of a -> b (0.6, 0.8), half the width
    const std::vector<QPointF> strip{a + n, b + n, b - n, a - n};
    f.shapes.push_back(
        filledShape(Kind::Polygon, strip,
                    QPolygonF(QList<QPointF>(strip.begin(), strip.end())).boundingRect(), 1));
    for (const QPointF &centre : {a, b}) {
        const QRectF box(centre - QPointF(4, 4), QSizeF(8, 8));
        f.shapes.push_back(filledShape(Kind::Ellipse, {box.topLeft(), box.bottomRight()}, box,
                                       int(f.shapes.size()) + 1));
    }
    f.vertices = strip;
    f.vertices.push_back({90, 40});
    f.vertices.push_back({200, 40});
    return f;
}

// The same drawing as an older player reports it: the strips' corners as vertices, the centres
// of every small closed shape (the strip too) as marker centres.
picture::VectorFeatures stripChartPoints() {
    picture::VectorFeatures f = stripChartFeatures();
    f.markerCentres = {f.shapes[0].bounds.center(), {60.5, 40.25}, {66.5, 48.25}};
    f.shapes.clear();
    return f;
}

} // namespace

void TestVectorSnap::snaps_data() {
    QTest::addColumn<picture::VectorFeatures>("features");
    QTest::addColumn<QPointF>("from");     // twips
    QTest::addColumn<QPointF>("expected"); // twips, exactly
    QTest::addColumn<double>("radius");

    const picture::VectorFeatures f = chartFeatures();
    QTest::addRow("a vertex, mapped exactly to twips")
        << f << QPointF(40.0 * 15, 81.0 * 15) << QPointF(601.875, 1200.0) << 12.0;
    QTest::addRow("inside a marker: its centre, not the outline corner nearer the position")
        << f << QPointF(103.0 * 15, 47.5 * 15) << QPointF(1503.75, 757.5) << 12.0;
    QTest::addRow("just outside a marker's corner: still the marker")
        << f << QPointF(104.2 * 15, 46.6 * 15) << QPointF(1503.75, 757.5) << 12.0;
    QTest::addRow("well outside the marker: the nearer vertex wins")
        << f << QPointF(96.75 * 15, 40.0 * 15) << QPointF(1451.25, 705.0) << 12.0;
    QTest::addRow("a marker without outline vertices (an ellipse)")
        << f << QPointF(163.0 * 15, 72.0 * 15) << QPointF(2400.0, 1061.25) << 12.0;
    QTest::addRow("a gridline end")
        << f << QPointF(298.0 * 15, 118.0 * 15) << QPointF(4500.0, 1800.9375) << 12.0;
    QTest::addRow("of two vertices in reach, the nearer")
        << f << QPointF(35.0 * 15, 95.0 * 15) << QPointF(601.875, 1200.0) << 30.0;

    const picture::VectorFeatures strips = stripChartFeatures();
    const QPointF first(60.5 * 15, 40.25 * 15);
    // Inside the first marker, right on a strip's corner and beside the strip's centre.
    for (const QPointF &inside :
         {QPointF(59.3, 41.15), QPointF(61.7, 39.35), QPointF(63.0, 44.0), QPointF(57.0, 38.5)}) {
        QTest::addRow("a line drawn as strips, from (%g, %g): the marker under it", inside.x(),
                      inside.y())
            << strips << inside * 15 << first << 12.0;
    }
    QTest::addRow("a line drawn as strips, from inside the second marker")
        << strips << QPointF(67.3, 46.9) * 15 << QPointF(66.5 * 15, 48.25 * 15) << 12.0;
    QTest::addRow("a marker nearest within the radius beats a nearer vertex of a longer line")
        << strips << QPointF(78.0, 42.0) * 15 << QPointF(66.5 * 15, 48.25 * 15) << 14.0;
    QTest::addRow("no marker in reach: the nearest vertex")
        << strips << QPointF(92.0, 41.0) * 15 << QPointF(90 * 15, 40 * 15) << 12.0;
    const picture::VectorFeatures points = stripChartPoints();
    QTest::addRow("older features: from a strip's corner inside the marker, the marker")
        << points << QPointF(61.7, 39.35) * 15 << first << 12.0;
    QTest::addRow("older features: from the marker's edge, the marker")
        << points << QPointF(57.0, 38.5) * 15 << first << 12.0;
}

void TestVectorSnap::snaps() {
    QFETCH(picture::VectorFeatures, features);
    QFETCH(QPointF, from);
    QFETCH(QPointF, expected);
    QFETCH(double, radius);

    const std::optional<QPointF> snapped = picture::snapVector(features, from, radius);
    QVERIFY(snapped.has_value());
    QCOMPARE(snapped->x(), expected.x());
    QCOMPARE(snapped->y(), expected.y());
}

void TestVectorSnap::findsNothing_data() {
    QTest::addColumn<picture::VectorFeatures>("features");
    QTest::addColumn<QPointF>("from");

    QTest::addRow("no features") << picture::VectorFeatures{} << QPointF(1500, 750);
    QTest::addRow("everything beyond the radius") << chartFeatures() << QPointF(250 * 15, 20 * 15);
}

void TestVectorSnap::findsNothing() {
    QFETCH(picture::VectorFeatures, features);
    QFETCH(QPointF, from);

    QVERIFY(!picture::snapVector(features, from, 12.0).has_value());
}

QTEST_APPLESS_MAIN(TestVectorSnap)
#include "tst_vectorsnap.moc"
