// SPDX-License-Identifier: GPL-3.0-or-later
// Snapping at axis ends on framed charts: across an axis line to its centre line, along it to a
// tick, at the corner to where the two lines cross, and never to a tick label.
#include "picture/RasterAxisSnap.h"

#include <QImage>
#include <QPainter>
#include <QTest>
#include <cmath>

class TestRasterAxisSnap : public QObject {
    Q_OBJECT

private slots:
    void snapsToAxisFeatures_data();
    void snapsToAxisFeatures();
    void centresNarrowLines_data();
    void centresNarrowLines();
    void findsNoAxis_data();
    void findsNoAxis();
};

namespace {

// A plot frame from (40.4, 20.3) to (260.6, 170.7) pixels, 1 pixel wide, ticks every 44 pixels
// from the left and bottom axes' ends, outside or inside, and the labels "0" and "10" at the
// corner.
QImage framedChart(bool ticksInside, double width = 1.0) {
    QImage image(QSize(300, 200), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap));
    painter.drawRect(QRectF(QPointF(40.4, 20.3), QPointF(260.6, 170.7)));
    const double tick = ticksInside ? -5.5 : 5.5;
    for (double x = 40.4; x < 261; x += 44) {
        painter.drawLine(QPointF(x, 170.7), QPointF(x, 170.7 + tick));
    }
    for (double y = 170.7; y > 20; y -= 44) {
        painter.drawLine(QPointF(40.4, y), QPointF(40.4 - tick, y));
    }
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    painter.drawText(QRectF(30, 175, 20, 14), Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("0"));
    painter.drawText(QRectF(10, 163, 24, 14), Qt::AlignRight | Qt::AlignVCenter,
                     QStringLiteral("10"));
    return image;
}

// An open plot corner: the X axis and the Y axis of the width meeting at the corner, and the
// label "0" under it.
QImage axesCorner(QPointF corner, double width) {
    QImage image(QSize(200, 200), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(corner, corner + QPointF(150, 0));
    painter.drawLine(corner, corner - QPointF(0, 110));
    painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    painter.drawText(QRectF(corner.x() - 10, corner.y() + 4, 20, 14),
                     Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("0"));
    return image;
}

} // namespace

void TestRasterAxisSnap::snapsToAxisFeatures_data() {
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QPointF>("from");     // picture pixels
    QTest::addColumn<QPointF>("expected"); // picture pixels

    const QPointF corner(40.4, 170.7);
    QTest::addRow("corner, ticks outside, from the label 0")
        << framedChart(false) << QPointF(39, 180) << corner;
    QTest::addRow("corner, ticks outside, from the label 10")
        << framedChart(false) << QPointF(31, 170) << corner;
    QTest::addRow("corner, ticks inside, from inside the plot")
        << framedChart(true) << QPointF(45, 166) << corner;
    QTest::addRow("corner of a 1.5 pixel frame")
        << framedChart(false, 1.5) << QPointF(43, 173) << corner;
    QTest::addRow("bottom axis between ticks: across, then to the nearer tick")
        << framedChart(false) << QPointF(124, 174) << QPointF(128.4, 170.7);
    QTest::addRow("bottom axis, ticks inside, from below it")
        << framedChart(true) << QPointF(86, 173.5) << QPointF(84.4, 170.7);
    QTest::addRow("left axis, no tick in reach: across only")
        << framedChart(false) << QPointF(37.5, 60) << QPointF(40.4, 60);
    QTest::addRow("top right corner of the frame")
        << framedChart(false) << QPointF(255, 25) << QPointF(260.6, 20.3);
}

void TestRasterAxisSnap::snapsToAxisFeatures() {
    QFETCH(QImage, picture);
    QFETCH(QPointF, from);
    QFETCH(QPointF, expected);
    const std::optional<QPointF> snap = picture::snapRasterAxisEnd(picture, from * 15.0, 12);
    QVERIFY(snap.has_value());
    const QPointF got = *snap / 15.0;
    QVERIFY2(std::hypot(got.x() - expected.x(), got.y() - expected.y()) <= 0.1,
             qPrintable(QStringLiteral("snapped to (%1, %2) px")
                            .arg(got.x(), 0, 'f', 4)
                            .arg(got.y(), 0, 'f', 4)));
}

// A line a little over a pixel wide covers one pixel more than the other: the mean of its
// profile leans that way (by 0.06 to 0.09 px on these), its edges do not.
void TestRasterAxisSnap::centresNarrowLines_data() {
    QTest::addColumn<QPointF>("corner"); // picture pixels
    QTest::addColumn<double>("width");

    QTest::addRow("1.2 px, a third into its pixels") << QPointF(30.658, 150.366) << 1.2;
    QTest::addRow("1.4 px, near a pixel's edge") << QPointF(30.30, 150.85) << 1.4;
    QTest::addRow("1.1 px, a quarter off the middle") << QPointF(30.75, 150.25) << 1.1;
}

void TestRasterAxisSnap::centresNarrowLines() {
    QFETCH(QPointF, corner);
    QFETCH(double, width);
    const QImage picture = axesCorner(corner, width);
    for (const QPointF off : {QPointF(2, 2), QPointF(-2, -1), QPointF(1, 3)}) {
        const std::optional<QPointF> snap =
            picture::snapRasterAxisEnd(picture, (corner + off) * 15.0, 12);
        QVERIFY(snap.has_value());
        const QPointF got = *snap / 15.0;
        QVERIFY2(std::hypot(got.x() - corner.x(), got.y() - corner.y()) <= 0.03,
                 qPrintable(QStringLiteral("from %1 px off: (%2, %3) px")
                                .arg(std::hypot(off.x(), off.y()), 0, 'f', 1)
                                .arg(got.x(), 0, 'f', 4)
                                .arg(got.y(), 0, 'f', 4)));
    }
}

void TestRasterAxisSnap::findsNoAxis_data() {
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QPointF>("from");

    QImage blank(QSize(100, 100), QImage::Format_RGB32);
    blank.fill(Qt::white);
    QTest::addRow("blank picture") << blank << QPointF(50, 50);
    QImage text = blank;
    {
        QPainter painter(&text);
        painter.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        painter.drawText(QRectF(30, 40, 40, 14), Qt::AlignCenter, QStringLiteral("10^0"));
    }
    QTest::addRow("a label alone is no axis") << text << QPointF(50, 47);
    QTest::addRow("frame beyond the radius") << framedChart(false) << QPointF(150, 100);
    QTest::addRow("empty picture") << QImage() << QPointF(0, 0);
    QTest::addRow("position not a number") << framedChart(false) << QPointF(std::nan(""), 170);
}

void TestRasterAxisSnap::findsNoAxis() {
    QFETCH(QImage, picture);
    QFETCH(QPointF, from);
    QVERIFY(!picture::snapRasterAxisEnd(picture, from * 15.0, 12).has_value());
}

QTEST_MAIN(TestRasterAxisSnap)
#include "tst_rasteraxissnap.moc"
