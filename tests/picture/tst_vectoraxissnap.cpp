// SPDX-License-Identifier: GPL-3.0-or-later
// Snapping to an axis end on a vector picture: the centre lines of the axes and ticks drawn,
// their crossings at a corner, never the labels beside them.
#include "picture/SvgDocument.h"
#include "picture/VectorAxisSnap.h"

#include <QGuiApplication>
#include <QTest>

class TestVectorAxisSnap : public QObject {
    Q_OBJECT

private slots:
    void snapsOnAFramedChart_data();
    void snapsOnAFramedChart();
    void findsNothingAwayFromLines();
    void thickAxisDrawnAsABar();
};

namespace {

// A plot frame from (40.5, 20.25) to (280.5, 170.25) pixels, X ticks outside it every 60 px,
// Y ticks inside every 50 px, and the labels "0" and "10" right at the lower left corner.
const char kFramedChart[] = R"(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="200">
  <rect x="40.5" y="20.25" width="240" height="150" fill="none" stroke="#000000"/>
  <path d="M 40.5 170.25 V 175.25 M 100.5 170.25 V 175.25 M 160.5 170.25 V 175.25" fill="none"
        stroke="#000000"/>
  <line x1="40.5" y1="120.25" x2="45.5" y2="120.25" stroke="#000000"/>
  <line x1="40.5" y1="70.25" x2="45.5" y2="70.25" stroke="#000000"/>
  <text x="38" y="186" font-size="12">0</text>
  <text x="26" y="174" font-size="12">10</text>
</svg>)";

picture::PictureDocumentPtr framedChart() {
    return picture::loadSvgDocument(QByteArray(kFramedChart));
}

} // namespace

void TestVectorAxisSnap::snapsOnAFramedChart_data() {
    QTest::addColumn<QPointF>("from");     // picture pixels
    QTest::addColumn<QPointF>("expected"); // twips, exactly

    const QPointF corner(607.5, 2553.75);
    QTest::addRow("near the corner: the crossing of the axes") << QPointF(42.3, 168.9) << corner;
    QTest::addRow("on the label below the corner: the corner, not the label")
        << QPointF(38.0, 180.0) << corner;
    QTest::addRow("on the label left of the corner: the corner, not the label")
        << QPointF(30.0, 171.0) << corner;
    QTest::addRow("across the X axis between ticks: its centre line, the place along kept")
        << QPointF(130.0, 172.0) << QPointF(1950, 2553.75);
    QTest::addRow("near a tick on the X axis: the tick's crossing")
        << QPointF(97.0, 171.5) << QPointF(1507.5, 2553.75);
    QTest::addRow("inside, near a Y tick: the tick's crossing with the Y axis")
        << QPointF(42.0, 118.0) << QPointF(607.5, 1803.75);
    QTest::addRow("near the upper right corner") << QPointF(278.0, 23.0) << QPointF(4207.5, 303.75);
}

void TestVectorAxisSnap::snapsOnAFramedChart() {
    QFETCH(QPointF, from);
    QFETCH(QPointF, expected);

    const picture::PictureDocumentPtr document = framedChart();
    QVERIFY(document);
    const std::optional<QPointF> snapped =
        picture::snapVectorAxisEnd(document->vectorFeatures(), from * 15, 12.0);
    QVERIFY(snapped.has_value());
    QCOMPARE(snapped->x(), expected.x());
    QCOMPARE(snapped->y(), expected.y());
}

void TestVectorAxisSnap::findsNothingAwayFromLines() {
    const picture::PictureDocumentPtr document = framedChart();
    QVERIFY(document);
    QVERIFY(!picture::snapVectorAxisEnd(document->vectorFeatures(), QPointF(160, 90) * 15, 12.0));
}

void TestVectorAxisSnap::thickAxisDrawnAsABar() {
    // An axis 3 px thick drawn as a filled box, and a 1 px tick across it: their centre lines.
    picture::VectorFeatures features;
    picture::DrawnShape bar;
    bar.kind = picture::DrawnShape::Kind::Rectangle;
    bar.bounds = QRectF(40, 168.75, 240, 3);
    bar.figures = {{bar.bounds.topLeft(), bar.bounds.topRight(), bar.bounds.bottomRight(),
                    bar.bounds.bottomLeft()}};
    bar.closed = true;
    bar.filled = true;
    picture::DrawnShape tick;
    tick.kind = picture::DrawnShape::Kind::Line;
    tick.figures = {{QPointF(100.5, 170.25), QPointF(100.5, 176.25)}};
    tick.bounds = QRectF(100.5, 170.25, 0, 6);
    tick.stroked = true;
    tick.penWidth = 1;
    features.shapes = {bar, tick};
    const std::optional<QPointF> across =
        picture::snapVectorAxisEnd(features, QPointF(150, 168) * 15, 12.0);
    QVERIFY(across);
    QCOMPARE(*across, QPointF(2250, 2553.75));
    const std::optional<QPointF> atTick =
        picture::snapVectorAxisEnd(features, QPointF(103, 172) * 15, 12.0);
    QVERIFY(atTick);
    QCOMPARE(*atTick, QPointF(1507.5, 2553.75));
}

QTEST_MAIN(TestVectorAxisSnap)
#include "tst_vectoraxissnap.moc"
