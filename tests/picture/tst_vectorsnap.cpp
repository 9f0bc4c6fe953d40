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
