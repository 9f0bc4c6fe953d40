// SPDX-License-Identifier: GPL-3.0-or-later
// Snapping on small drawn charts: marks between pixels, lines, and the strokes and neighbours
// that must not pull a mark's centre.
#include "picture/RasterSnap.h"
#include "picture/raster_snap/RasterSnapStages.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QTest>
#include <cmath>
#include <functional>
#include <initializer_list>

using picture::RasterSnap;
using Target = RasterSnap::Target;

// Qt Test keeps each data cell in a QVariant-like slot keyed by its type, so addColumn and QFETCH
// need these enums registered as metatypes. The macro has to stand at global scope, before the
// first test that uses the type.
Q_DECLARE_METATYPE(Target)
Q_DECLARE_METATYPE(picture::raster_snap::MarkShape)

class TestRasterSnap : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data, and runs it once for
    // every row added there. QFETCH looks a column up by name and needs the very type given to
    // addColumn, so the two slots of a pair must change together.
    void snaps_data();
    void snaps();
    void centresHardMarks_data();
    void centresHardMarks();
    void centresLoneTriangles_data();
    void centresLoneTriangles();
    void markModelCoversItsShape_data();
    void markModelCoversItsShape();
    void openModelCoversItsOutline_data();
    void openModelCoversItsOutline();
    void findsNothing_data();
    void findsNothing();
    // This slot and the next have no _data partner, so each runs once and builds its own picture.
    void keepsPositionAlongSlantedLine();
    void takesHugeRadiusAsLargest();
};

namespace {

// Draws on white with anti-aliasing on, so a shape at a fractional position leaves partly covered
// edge pixels: these carry the position between pixels which the snap has to recover. The callback
// runs before this returns, so callers may capture by reference.
QImage drawn(QSize size, const std::function<void(QPainter &)> &draw) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    draw(painter);
    return image;
}

// The pen is off because an outline would add half its width on each side, and the drawn diameter
// would no longer be the one given. drawEllipse takes radii, hence the halving.
void circleMarker(QPainter &p, QPointF centre, double diameter, QColor colour = Qt::blue) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(centre, diameter / 2, diameter / 2);
}

void squareMarker(QPainter &p, QPointF centre, double side, QColor colour = Qt::blue) {
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRect(QRectF(centre.x() - side / 2, centre.y() - side / 2, side, side));
}

// The size is the side of the box the strokes' centre lines span, not the arm length: size 9 gives
// arms from corner to corner of a 9 px box, about 12.7 px long.
void crossMarker(QPainter &p, QPointF centre, double size, double stroke) {
    p.setPen(QPen(Qt::darkGreen, stroke, Qt::SolidLine, Qt::FlatCap));
    const double h = size / 2;
    p.drawLine(centre + QPointF(-h, -h), centre + QPointF(h, h));
    p.drawLine(centre + QPointF(-h, h), centre + QPointF(h, -h));
}

// Flat caps end the ink exactly at the first and last points. The brush is cleared because a
// marker drawn earlier with the same painter leaves its own set.
void stroke(QPainter &p, const QList<QPointF> &points, double width, QColor colour) {
    p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPolyline(points.data(), int(points.size()));
}

// A plus or an X of thin strokes on a one-pixel line of its colour through its centre at the
// angle (radians), as the benchmark's hard charts draw them.
QImage thinMarkOnLine(QPointF centre, double size, double width, double angle, bool plus,
                      QColor colour) {
    // The angle runs from the x axis with y pointing down, and the line reaches 30 px both ways,
    // so angles half a turn apart give the same line. Mark and line share one colour, so only
    // shape can tell them apart.
    return drawn({80, 80}, [=](QPainter &p) {
        const QPointF d(std::cos(angle), std::sin(angle));
        p.setPen(QPen(colour, 1.0, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(centre - 30 * d, centre + 30 * d);
        p.setPen(QPen(colour, width, Qt::SolidLine, Qt::FlatCap));
        const double h = size / 2;
        if (plus) {
            p.drawLine(centre + QPointF(-h, 0), centre + QPointF(h, 0));
            p.drawLine(centre + QPointF(0, -h), centre + QPointF(0, h));
        } else {
            p.drawLine(centre + QPointF(-h, -h), centre + QPointF(h, h));
            p.drawLine(centre + QPointF(-h, h), centre + QPointF(h, -h));
        }
    });
}

// Positions go into snapRaster in twips, 15 to a picture pixel, in a frame where pixel i covers i
// to i + 1. The middle of pixel 13 is therefore at 13.5 px, or 202.5 twips.
QPointF twips(QPointF pixels) {
    return pixels * 15.0;
}

// Snaps from each offset (picture pixels) around the mark's centre; fails the test unless every
// snap finds the mark and lands within tolerance of its centre.
void snapsOntoMarkFrom(const QImage &picture, QPointF centre,
                       std::initializer_list<QPointF> offsets, double tolerance) {
    // QVERIFY and QCOMPARE return from the function they stand in, here only this helper. A test
    // that did more after calling it would carry on after a failure, so the call should stay the
    // test's last statement.
    for (const QPointF off : offsets) {
        const std::optional<RasterSnap> snap = picture::snapRaster(picture, twips(centre + off));
        QVERIFY(snap.has_value());
        const QPointF got = snap->positionTwips / 15.0;
        QVERIFY2(std::hypot(got.x() - centre.x(), got.y() - centre.y()) <= tolerance,
                 qPrintable(QStringLiteral("from (%1, %2) px snapped to (%3, %4) px")
                                .arg(off.x())
                                .arg(off.y())
                                .arg(got.x(), 0, 'f', 4)
                                .arg(got.y(), 0, 'f', 4)));
        // Compared after the distance, so that a miss reports where the snap landed; a line
        // passing close to the centre could meet the tolerance without being the mark.
        QCOMPARE(snap->target, Target::Mark);
    }
}

// The largest difference, over the pixels around a mark at each of a few places between pixels,
// between the share markCoverage gives a pixel and the share of its 32 x 32 samples inside(dx, dy)
// holds (dx, dy from the mark's centre); fails the test past tolerance.
void compareCoverageWithSampling(picture::raster_snap::MarkModel model,
                                 const std::function<bool(double, double)> &inside,
                                 double tolerance) {
    // The three centres put the mark on a pixel corner, in the middle of a pixel and at an uneven
    // place between, so edges cut the pixels in different shares. The first centre past tolerance
    // ends the comparison.
    for (const QPointF centre : {QPointF(12, 12), QPointF(12.5, 12.5), QPointF(12.37, 11.81)}) {
        // The model is a copy, so its centre can be overwritten here; callers leave it empty.
        model.centre = {centre.x(), centre.y()};
        double worst = 0;
        // The window is 24 pixels square round a centre near 12, so a shape has to stay within
        // about 11.8 px of its centre or part of it would go unchecked.
        for (int j = 0; j < 24; ++j) {
            for (int i = 0; i < 24; ++i) {
                int in = 0;
                // Samples sit in the middle of 1/32 px cells. For a square of half side 3.5
                // centred at x = 12.37, the left edge is at 8.87: pixel 8 is truly covered by
                // 0.13, and samples 28 to 31 fall inside, giving 4/32 = 0.125. Sampling thus has a
                // small error of its own, which the tolerances must leave room for.
                for (int b = 0; b < 32; ++b) {
                    for (int a = 0; a < 32; ++a) {
                        in += inside(i + (a + 0.5) / 32 - centre.x(),
                                     j + (b + 0.5) / 32 - centre.y());
                    }
                }
                // markCoverage is given the pixel's middle, hence the 0.5, while the samples above
                // run across the whole pixel from i to i + 1. The count is divided by 32 x 32 =
                // 1024 to make it a share.
                const double c = picture::raster_snap::markCoverage(model, {i + 0.5, j + 0.5});
                worst = std::max(worst, std::abs(c - in / 1024.0));
            }
        }
        QVERIFY2(worst <= tolerance, qPrintable(QStringLiteral("a pixel %1 off at (%2, %3)")
                                                    .arg(worst)
                                                    .arg(centre.x())
                                                    .arg(centre.y())));
    }
}

} // namespace

void TestRasterSnap::snaps_data() {
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QPointF>("from");     // picture pixels, continuous frame
    QTest::addColumn<QPointF>("expected"); // picture pixels
    QTest::addColumn<Target>("target");
    QTest::addColumn<double>("tolerance"); // picture pixels

    // The filled pixels span 10 to 17 across and 12 to 19 down, so the centre is (13.5, 15.5).
    // Every edge falls on a pixel boundary and there is no anti-aliasing to estimate from, which
    // allows the tolerance of 0.001.
    QTest::addRow("square on whole pixels snaps to 15 i + 7.5")
        << drawn({40, 40}, [](QPainter &p) { p.fillRect(QRect(10, 12, 7, 7), Qt::black); })
        << QPointF(12.2, 17.9) << QPointF(13.5, 15.5) << Target::Mark << 0.001;
    QTest::addRow("anti-aliased circle between pixels")
        << drawn({64, 64},
                 [](QPainter &p) {
                     circleMarker(p, {20.3, 30.7}, 7);
                 })
        << QPointF(22.5, 28.9) << QPointF(20.3, 30.7) << Target::Mark << 0.05;
    QTest::addRow("small square between pixels, from three pixels off")
        << drawn({64, 64},
                 [](QPainter &p) {
                     squareMarker(p, {31.62, 30.15}, 5);
                 })
        << QPointF(29.5, 32.4) << QPointF(31.62, 30.15) << Target::Mark << 0.05;
    QTest::addRow("cross of thin strokes between pixels")
        << drawn({64, 64},
                 [](QPainter &p) {
                     crossMarker(p, {30.4, 33.8}, 9, 1.5);
                 })
        << QPointF(32, 32) << QPointF(30.4, 33.8) << Target::Mark << 0.05;
    // Rows 349 and 350 span 349 to 351, so the centre line is at 350.0, the boundary between the
    // rows, and 350 x 15 = 5250 twips. The x of 200.2 must come back unchanged: a line fixes the
    // position only across itself.
    QTest::addRow("two pixels wide line on rows 349 and 350 snaps to 5250 twips")
        << drawn({400, 500}, [](QPainter &p) { p.fillRect(QRect(0, 349, 400, 2), Qt::black); })
        << QPointF(200.2, 346.9) << QPointF(200.2, 350.0) << Target::Line << 0.001;
    // The line covers 39.85 to 40.85, which is 0.15 of column 39 and 0.85 of column 40. Weighting
    // the columns' middles gives 0.15 x 39.5 + 0.85 x 40.5 = 40.35.
    QTest::addRow("one pixel vertical line between pixels")
        << drawn({80, 80},
                 [](QPainter &p) {
                     stroke(p, {{40.35, 0}, {40.35, 80}}, 1, Qt::red);
                 })
        << QPointF(44, 30.25) << QPointF(40.35, 30.25) << Target::Line << 0.05;
    // The gridline fills row 31, and the circle's top is at 30.1, so grey ink touches the mark
    // above its centre while the blue line leaves it on both sides. Counting either as part of the
    // mark would shift the centre.
    QTest::addRow("marker joined by the series line and crossed by a gridline")
        << drawn({80, 80},
                 [](QPainter &p) {
                     stroke(p, {{0, 31.5}, {80, 31.5}}, 1, QColor(190, 190, 190));
                     stroke(p, {{0, 70}, {40.4, 33.6}, {80, 52}}, 2, Qt::blue);
                     circleMarker(p, {40.4, 33.6}, 7);
                 })
        << QPointF(41.8, 35.9) << QPointF(40.4, 33.6) << Target::Mark << 0.1;
    // The axis passes 1.65 px right of the centre, under the marker, and the line has the marker's
    // colour and nearly half its width, so neither colour nor thickness alone separates the two.
    QTest::addRow("square marker on a thick line and a black axis")
        << drawn({80, 80},
                 [](QPainter &p) {
                     stroke(p, {{38.9, 0}, {38.9, 80}}, 1, Qt::black);
                     stroke(p, {{0, 10}, {37.25, 41.8}, {80, 30}}, 3, Qt::red);
                     squareMarker(p, {37.25, 41.8}, 7, Qt::red);
                 })
        << QPointF(35.1, 43.0) << QPointF(37.25, 41.8) << Target::Mark << 0.1;
    // Both halves of the line leave downwards, so their pulls add up instead of cancelling as they
    // would for a line running straight through.
    QTest::addRow("marker on a peak: the series' line falls away below it on both sides")
        << drawn({80, 80},
                 [](QPainter &p) {
                     stroke(p, {{0, 36.4}, {80, 36.4}}, 1, QColor(150, 150, 150));
                     stroke(p, {{22, 75}, {40.3, 36.2}, {57, 78}}, 2.5, Qt::darkGreen);
                     squareMarker(p, {40.3, 36.2}, 8, Qt::darkGreen);
                 })
        << QPointF(41.5, 38.5) << QPointF(40.3, 36.2) << Target::Mark << 0.1;
    // Thin marks on a line of their colour: the arms along the line are taken for line, so the
    // mark's own pieces are fragments; the snap landed 2 to 4 px off on each of these.
    QTest::addRow("thin X, a steep line through it")
        << thinMarkOnLine({37.910, 40.253}, 7.662, 1.067, 1.500, false, QColor(0x4472c4))
        << QPointF(38.570, 41.000) << QPointF(37.910, 40.253) << Target::Mark << 0.1;
    // An angle of 3.058 radians is about 175 degrees, so the line lies some 5 degrees off the
    // horizontal, between the arms of the X.
    QTest::addRow("thin X, a shallow line through it")
        << thinMarkOnLine({41.786, 40.588}, 7.939, 1.479, 3.058, false, QColor(0xed7d31))
        << QPointF(40.767, 41.457) << QPointF(41.786, 40.588) << Target::Mark << 0.1;
    QTest::addRow("large thin X, a line through it at 12 degrees")
        << thinMarkOnLine({43.313, 39.813}, 10.410, 1.167, 0.203, false, QColor(0x70ad47))
        << QPointF(42.758, 41.188) << QPointF(43.313, 39.813) << Target::Mark << 0.1;
    QTest::addRow("large thin plus, a line through it at 27 degrees")
        << thinMarkOnLine({41.726, 40.457}, 10.495, 1.026, 0.464, true, QColor(0xa50021))
        << QPointF(40.402, 42.423) << QPointF(41.726, 40.457) << Target::Mark << 0.1;
    // The squares share the edge at x = 34 for six rows and have the same colour, so they form a
    // single patch of ink about 14 px wide. Its middle is near x = 34, well off the expected 30.5.
    QTest::addRow("a marker touching another: the one under the position")
        << drawn({80, 80},
                 [](QPainter &p) {
                     squareMarker(p, {30.5, 40.5}, 7);
                     squareMarker(p, {37.5, 41.5}, 7);
                 })
        << QPointF(29.0, 41.0) << QPointF(30.5, 40.5) << Target::Mark << 0.1;
    // The position lies in the white gap between the circles, about 7.0 px from the left centre
    // and 4.8 px from the right one.
    QTest::addRow("two marks in reach: the nearer wins")
        << drawn({80, 80},
                 [](QPainter &p) {
                     circleMarker(p, {30.5, 40.5}, 7);
                     circleMarker(p, {42.25, 40.75}, 7);
                 })
        << QPointF(37.5, 40.0) << QPointF(42.25, 40.75) << Target::Mark << 0.05;
    // The line is 1 px from the position and the mark's centre 9 px, so the kind of target decides
    // here, not the distance.
    QTest::addRow("a mark wins over a line in reach")
        << drawn({80, 80},
                 [](QPainter &p) {
                     stroke(p, {{0, 36.5}, {80, 36.5}}, 1, Qt::black);
                     circleMarker(p, {40.5, 46.5}, 7);
                 })
        << QPointF(40.5, 37.5) << QPointF(40.5, 46.5) << Target::Mark << 0.05;
    // The marker is lighter than what surrounds it, so ink has to be judged by its difference from
    // the local background, not by darkness.
    QTest::addRow("dark marker on a dark background")
        << drawn({64, 64},
                 [](QPainter &p) {
                     p.fillRect(QRect(0, 0, 64, 64), QColor(20, 20, 40));
                     circleMarker(p, {25.6, 31.1}, 9, Qt::yellow);
                 })
        << QPointF(27, 29) << QPointF(25.6, 31.1) << Target::Mark << 0.05;
}

// The tolerance is a straight-line distance in picture pixels, not a limit for each axis.
void TestRasterSnap::snaps() {
    QFETCH(QImage, picture);
    QFETCH(QPointF, from);
    QFETCH(QPointF, expected);
    QFETCH(Target, target);
    QFETCH(double, tolerance);

    const std::optional<RasterSnap> snap = picture::snapRaster(picture, twips(from));
    QVERIFY(snap.has_value());
    const QPointF got = snap->positionTwips / 15.0;
    QVERIFY2(std::hypot(got.x() - expected.x(), got.y() - expected.y()) <= tolerance,
             qPrintable(QStringLiteral("snapped to (%1, %2) px")
                            .arg(got.x(), 0, 'f', 4)
                            .arg(got.y(), 0, 'f', 4)));
    QCOMPARE(snap->target, target);
}

// Marks whose outline is partly hidden by what touches them, each snapped from four sides.
void TestRasterSnap::centresHardMarks_data() {
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QPointF>("centre"); // picture pixels
    QTest::addColumn<double>("tolerance");

    // The wall starts at y = 40 and the circle spans 36.2 to 44.2, so its upper part borders on
    // white and its lower part on grey. Taking one background colour for the whole mark would
    // misjudge the coverage of the edge pixels on one side.
    QTest::addRow("circle on the edge of a grey plot wall below a white margin")
        << drawn({80, 80},
                 [](QPainter &p) {
                     p.fillRect(QRectF(0, 40, 80, 40), QColor(229, 229, 229));
                     circleMarker(p, {40.3, 40.2}, 8, QColor(255, 192, 0));
                 })
        << QPointF(40.3, 40.2) << 0.1;
    // The text's box starts at y = 31.5, above the square's lower edge at 34.1, and the text is
    // painted last, so glyphs can cover part of the mark. Qt substitutes another font where DejaVu
    // Sans is not installed, which changes the exact pixels.
    QTest::addRow("square touched by an axis label below it") << drawn({80, 80}, [](QPainter &p) {
        squareMarker(p, {40.4, 30.6}, 7, Qt::red);
        p.setPen(Qt::black);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
        p.drawText(QRectF(32, 31.5, 30, 14), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("10"));
    }) << QPointF(40.4, 30.6) << 0.1;
    // A light small mark under black glyphs: the glyphs are the strongest ink; the snap must
    // stay on the mark (it landed on the label, 4 px below, before).
    QTest::addRow("small orange square touched by a black label: stays on the mark")
        << drawn({80, 80},
                 [](QPainter &p) {
                     // The square reaches only 3.1 px from its centre. The row allows 1 px, ten
                     // times the other rows' tolerance: it checks that the snap stays on this mark
                     // rather than how finely it is centred.
                     squareMarker(p, {40.3, 30.7}, 6.2, QColor(237, 125, 49));
                     p.setPen(Qt::black);
                     p.setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
                     p.drawText(QRectF(28.5, 30.8, 30, 14), Qt::AlignLeft | Qt::AlignTop,
                                QStringLiteral("10"));
                 })
        << QPointF(40.3, 30.7) << 1.0;
    // The line starts at the circle's centre and leaves to the right only, so there is no matching
    // ink on the left to balance it.
    QTest::addRow("circle with the series line leaving through one side")
        << drawn({80, 80},
                 [](QPainter &p) {
                     stroke(p, {{40.35, 40.6}, {80, 46}}, 2.5, Qt::blue);
                     circleMarker(p, {40.35, 40.6}, 7);
                 })
        << QPointF(40.35, 40.6) << 0.1;
    // The gridline covers 39.3 to 40.3 and the horizontal arm 39.6 to 41.0. Along the arm, 0.3 px
    // of grey shows above the green, which would draw a centre taken from all the ink upwards.
    QTest::addRow("thin-stroke plus crossed by a gridline") << drawn({80, 80}, [](QPainter &p) {
        stroke(p, {{0, 39.8}, {80, 39.8}}, 1, QColor(180, 180, 180));
        p.setPen(QPen(Qt::darkGreen, 1.4, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(QPointF(35.6, 40.3), QPointF(45.6, 40.3));
        p.drawLine(QPointF(40.6, 35.3), QPointF(40.6, 45.3));
    }) << QPointF(40.6, 40.3) << 0.1;
    // Unfilled markers with the series line showing inside them, as plotting programs draw
    // them: only the outline is the mark.
    const auto openMark = [](QPointF centre, bool circle, double size, double width, QPointF from,
                             QPointF to) {
        return drawn({80, 80}, [=](QPainter &p) {
            // The line goes in first, in the outline's colour, and bends at the marker's centre.
            // It stays visible inside because the marker has no fill.
            stroke(p, {from, centre, to}, 1.0, QColor(0xed7d31));
            // The pen straddles the nominal edge: a circle of size 9 with a 1.2 px outline
            // measures 10.2 px outside and 7.8 px inside. The mitre join keeps the square's
            // corners sharp.
            p.setPen(QPen(QColor(0xed7d31), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
            p.setBrush(Qt::NoBrush);
            const double h = size / 2;
            if (circle) {
                p.drawEllipse(centre, h, h);
            } else {
                p.drawRect(QRectF(centre.x() - h, centre.y() - h, size, size));
            }
        });
    };
    QTest::addRow("open circle, a thin line through it")
        << openMark({40.37, 40.62}, true, 9, 1.2, {5, 30}, {75, 58}) << QPointF(40.37, 40.62)
        << 0.1;
    QTest::addRow("open square, a thin line bending in it")
        << openMark({39.81, 40.27}, false, 8, 1.3, {5, 60}, {75, 35}) << QPointF(39.81, 40.27)
        << 0.1;
}

// Besides the four sides, the snap also starts from the exact centre, where it must not drift off.
void TestRasterSnap::centresHardMarks() {
    QFETCH(QImage, picture);
    QFETCH(QPointF, centre);
    QFETCH(double, tolerance);

    snapsOntoMarkFrom(
        picture, centre,
        {QPointF(0, -2.5), QPointF(2.5, 0), QPointF(0, 2.5), QPointF(-2.5, 0), QPointF(0, 0)},
        tolerance);
}

// A triangle marker is drawn centred on its bounding box (apex at one side, base at the
// other), so its ink's centroid lies a sixth of its height towards the base: the snap must
// land on the box's centre, pointing up or down, filled or outlined.
void TestRasterSnap::centresLoneTriangles_data() {
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QPointF>("centre"); // picture pixels

    struct Row {
        bool up;
        bool filled;
        double size;
        QPointF centre;
    };
    const Row rows[] = {
        {true, true, 5, {40.3, 40.2}},     {true, true, 8, {39.75, 40.6}},
        {true, true, 11, {40.1, 39.45}},   {false, true, 6, {40.62, 40.33}},
        {false, true, 9, {39.9, 40.81}},   {false, true, 11, {40.45, 40.05}},
        {true, false, 7, {40.27, 40.68}},  {true, false, 10, {39.58, 40.14}},
        {false, false, 8, {40.71, 39.92}}, {false, false, 11, {40.05, 40.4}},
    };
    for (const Row &r : rows) {
        // The size is both the base and the height, so the box is a square. With y pointing down,
        // a triangle pointing up has its tip at -h and its base at +h.
        const double h = r.size / 2;
        const double tip = r.up ? -h : h;
        const QPointF c = r.centre;
        // For size 8 pointing up the corners are at y = -4, 4 and 4 from the box's centre. Their
        // mean, the centroid, is 1.33 px below it, far beyond the 0.1 px the test allows, so a
        // snap to the centroid fails.
        const QPolygonF outline{c + QPointF(0, tip), c + QPointF(h, -tip), c + QPointF(-h, -tip)};
        // The shape, direction, size and centre all go into the row's name, so a failure names the
        // triangle it belongs to.
        QTest::addRow("%s %s triangle, %g px, at (%g, %g)", r.filled ? "filled" : "open",
                      r.up ? "up" : "down", r.size, c.x(), c.y())
            << drawn({80, 80},
                     [&](QPainter &p) {
                         if (r.filled) {
                             p.setPen(Qt::NoPen);
                             p.setBrush(QColor(68, 114, 196));
                         } else {
                             p.setPen(QPen(QColor(68, 114, 196), 1.2, Qt::SolidLine, Qt::FlatCap,
                                           Qt::MiterJoin));
                             p.setBrush(Qt::NoBrush);
                         }
                         p.drawPolygon(outline);
                     })
            << c;
    }
}

// The triangle is only half as wide as its base at mid height, so for the smallest, of size 5, the
// start 2 px to the right already lies outside the ink.
void TestRasterSnap::centresLoneTriangles() {
    QFETCH(QImage, picture);
    QFETCH(QPointF, centre);

    snapsOntoMarkFrom(picture, centre,
                      {QPointF(0, -2), QPointF(2, 0), QPointF(0, 2), QPointF(0, 0)}, 0.1);
}

// The model a mark is fitted with covers each pixel by the share of it the shape covers (as a
// painter's anti-aliasing does), wherever between pixels the mark lies: against the shape
// sampled 32 x 32 times in every pixel.
void TestRasterSnap::markModelCoversItsShape_data() {
    using picture::raster_snap::MarkShape;
    QTest::addColumn<MarkShape>("shape");
    QTest::addColumn<double>("half");
    QTest::addColumn<double>("stroke");
    // Axis-parallel edges are held to 0.01, while slanted and curved ones get more room, up to
    // 0.11 for the triangle.
    QTest::addColumn<double>("tolerance"); // largest difference in a pixel's share
    QTest::addRow("square of side 7") << MarkShape::Square << 3.5 << 0.0 << 0.01;
    QTest::addRow("circle of diameter 8") << MarkShape::Circle << 4.0 << 0.0 << 0.06;
    QTest::addRow("diamond of diagonal 10") << MarkShape::Diamond << 5.0 << 0.0 << 0.04;
    QTest::addRow("triangle up in a square of 9") << MarkShape::TriangleUp << 4.5 << 0.0 << 0.11;
    // The stroke column holds half the arm's width, 0.75 for arms 1.5 wide, just as half is half
    // the arm's length. Filled shapes have no stroke and carry 0.
    QTest::addRow("plus of arms 9 long, 1.5 wide") << MarkShape::Plus << 4.5 << 0.75 << 0.01;
    // Here half is measured along the slanted arm, so the arms are 10 px long; crossMarker instead
    // takes the side of the box round them.
    QTest::addRow("X of arms 10 long, 1.2 wide") << MarkShape::Cross << 5.0 << 0.6 << 0.06;
}

void TestRasterSnap::markModelCoversItsShape() {
    using picture::raster_snap::MarkModel;
    using picture::raster_snap::MarkShape;
    QFETCH(MarkShape, shape);
    QFETCH(double, half);
    QFETCH(double, stroke);
    QFETCH(double, tolerance);
    // The reference shape, written apart from markCoverage so that the two check each other. u and
    // v are the offsets along the two diagonals: in them an X is simply a plus.
    const auto inside = [&](double dx, double dy) {
        const double u = (dx + dy) / std::sqrt(2.0);
        const double v = (dx - dy) / std::sqrt(2.0);
        switch (shape) {
        case MarkShape::Square:
            return std::abs(dx) <= half && std::abs(dy) <= half;
        case MarkShape::Circle:
            return std::hypot(dx, dy) <= half;
        case MarkShape::Diamond:
            return std::abs(dx) + std::abs(dy) <= half;
        case MarkShape::TriangleUp:
            // The base is at dy = half, and the slanted sides leave a half width of (half + dy) /
            // 2. For half = 4.5 that is 0 at the tip, 2.25 at mid height and 4.5 at the base.
            return dy <= half && 2 * std::abs(dx) - dy <= half;
        case MarkShape::TriangleDown:
            return -dy <= half && 2 * std::abs(dx) + dy <= half;
        case MarkShape::Plus:
            return (std::abs(dx) <= half && std::abs(dy) <= stroke) ||
                   (std::abs(dy) <= half && std::abs(dx) <= stroke);
        case MarkShape::Cross:
            return (std::abs(u) <= half && std::abs(v) <= stroke) ||
                   (std::abs(v) <= half && std::abs(u) <= stroke);
        }
        return false;
    };
    compareCoverageWithSampling(MarkModel{shape, {}, half, stroke}, inside, tolerance);
}

// The model of an unfilled marker against its outline sampled 32 x 32 per pixel: the shape's
// sides moved out by half the outline's width, less the shape's sides moved in by as much
// (sharp corners, as a mitred outline).
void TestRasterSnap::openModelCoversItsOutline_data() {
    using picture::raster_snap::MarkShape;
    QTest::addColumn<MarkShape>("shape");
    QTest::addColumn<double>("half");
    // The outline runs this far to either side of the nominal edge, so 0.65 stands for an outline
    // 1.3 wide.
    QTest::addColumn<double>("stroke"); // half the outline's width
    QTest::addColumn<double>("tolerance");

    QTest::addRow("open square of side 8, outline 1.3") << MarkShape::Square << 4.0 << 0.65 << 0.02;
    QTest::addRow("open circle of diameter 9, outline 1.2")
        << MarkShape::Circle << 4.5 << 0.6 << 0.06;
    QTest::addRow("open diamond of diagonal 10, outline 1")
        << MarkShape::Diamond << 5.0 << 0.5 << 0.12;
    QTest::addRow("open triangle in a square of 9, outline 1.4")
        << MarkShape::TriangleUp << 4.5 << 0.7 << 0.15;
}

// Checks the ring left between two copies of the shape, one grown and one shrunk, since an
// unfilled marker has no ink in its middle.
void TestRasterSnap::openModelCoversItsOutline() {
    using picture::raster_snap::MarkModel;
    using picture::raster_snap::MarkShape;
    QFETCH(MarkShape, shape);
    QFETCH(double, half);
    QFETCH(double, stroke);
    QFETCH(double, tolerance);
    // Inside the shape with every side moved out by grow.
    const auto insideGrown = [&](double dx, double dy, double grow) {
        switch (shape) {
        case MarkShape::Square:
            return std::abs(dx) <= half + grow && std::abs(dy) <= half + grow;
        case MarkShape::Circle:
            return std::hypot(dx, dy) <= half + grow;
        case MarkShape::Diamond:
            // Dividing by the root of 2 turns the sum into the distance at right angles to the
            // slanted side, so that the outline is equally wide everywhere. A diamond of half 5
            // grown by 0.5 has its tips at 5.71, not 5.5.
            return (std::abs(dx) + std::abs(dy) - half) / std::sqrt(2.0) <= grow;
        case MarkShape::TriangleUp:
            // The slanted sides have the slope terms 2 and 1, hence the root of 5. For half = 4.5
            // grown by 0.7 the base moves to 5.2, but the mitred tip moves further, to -6.07.
            return dy - half <= grow && (2 * std::abs(dx) - dy - half) / std::sqrt(5.0) <= grow;
        // A shape without a case here has an empty outline, so a new row in the data needs its own
        // case first.
        default:
            return false;
        }
    };
    // For the square of half 4 and stroke 0.65 this is the band between 3.35 and 4.65 from the
    // centre.
    const auto onOutline = [&](double dx, double dy) {
        return insideGrown(dx, dy, stroke) && !insideGrown(dx, dy, -stroke);
    };
    // The last member marks the model as unfilled; the test of filled shapes leaves it out.
    compareCoverageWithSampling(MarkModel{shape, {}, half, stroke, true}, onOutline, tolerance);
}

void TestRasterSnap::findsNothing_data() {
    QTest::addColumn<QImage>("picture");
    QTest::addColumn<QPointF>("from");

    QTest::addRow("blank picture") << drawn({64, 64}, [](QPainter &) {}) << QPointF(30, 30);
    // The centre is about 34.6 px from the position, beyond the radius used when the caller passes
    // none.
    QTest::addRow("marker beyond the radius") << drawn({80, 80}, [](QPainter &p) {
        circleMarker(p, {15.5, 15.5}, 7);
    }) << QPointF(40, 40);
    QTest::addRow("line beyond the radius") << drawn({80, 80}, [](QPainter &p) {
        stroke(p, {{0, 10.5}, {80, 10.5}}, 1, Qt::black);
    }) << QPointF(40, 30);
    // The points are 5 levels of 255 below the white around them: a difference this small must
    // count as noise, not as ink.
    QTest::addRow("faint JPEG-like speckle only") << drawn({64, 64}, [](QPainter &p) {
        p.setPen(QColor(250, 250, 250));
        for (int k = 0; k < 40; ++k) {
            p.drawPoint((k * 37) % 64, (k * 23) % 64);
        }
    }) << QPointF(32, 32);
    // In twips the y is 1.5e10, more than a 32-bit int holds, and converting such a double to int
    // is undefined in C++. The position has to be ruled out while it is still floating point.
    QTest::addRow("position far outside the picture") << drawn({64, 64}, [](QPainter &p) {
        circleMarker(p, {32, 32}, 7);
    }) << QPointF(-5000, 1e9);
    // A default QImage is null, with no width, height or pixels to read, so the call must return
    // before it touches any.
    QTest::addRow("empty picture") << QImage() << QPointF(0, 0);
    // A NaN stays NaN through the conversion to twips, and every ordering comparison with it is
    // false. A check of the form "reject if below or above" would let it pass; "accept only if
    // within" stops it.
    QTest::addRow("position not a number") << drawn({64, 64}, [](QPainter &p) {
        circleMarker(p, {32, 32}, 7);
    }) << QPointF(std::nan(""), 480);
}

void TestRasterSnap::findsNothing() {
    QFETCH(QImage, picture);
    QFETCH(QPointF, from);

    QVERIFY(!picture::snapRaster(picture, twips(from)).has_value());
}

void TestRasterSnap::keepsPositionAlongSlantedLine() {
    // A 2 px line at about 27 degrees; the snap moves straight across it.
    const QPointF a(0, 20.3);
    const QPointF b(100, 71.1);
    const QImage picture = drawn({100, 100}, [&](QPainter &p) { stroke(p, {a, b}, 2, Qt::black); });
    // The line is at y = 46.21 for x = 51, which is 5.21 px straight down but only 4.64 px at
    // right angles. The snap should land near (48.90, 45.14), moving x as well as y.
    const QPointF from(51.0, 41.0);
    const std::optional<RasterSnap> snap = picture::snapRaster(picture, twips(from));
    QVERIFY(snap.has_value());
    QCOMPARE(snap->target, Target::Line);
    const QPointF got = snap->positionTwips / 15.0;
    // d is the unit vector along the line and n the one across it, which split the result into two
    // independent errors.
    const QPointF d = (b - a) / std::hypot(b.x() - a.x(), b.y() - a.y());
    const QPointF n(-d.y(), d.x());
    // The distance from the line's centre, measured from its end a; it is blind to where along the
    // line the snap landed.
    const double offLine = QPointF::dotProduct(got - a, n);
    // The slide along the line, measured from the starting position. Moving straight down to the
    // line would give about 2.4 px here and fail.
    const double moveAlong = QPointF::dotProduct(got - from, d);
    QVERIFY2(std::abs(offLine) <= 0.05, qPrintable(QString::number(offLine)));
    QVERIFY2(std::abs(moveAlong) <= 0.05, qPrintable(QString::number(moveAlong)));
}

void TestRasterSnap::takesHugeRadiusAsLargest() {
    const QImage picture = drawn({200, 200}, [](QPainter &p) { circleMarker(p, {40.5, 40.5}, 7); });
    // The circle's centre is 49.5 px away. Finding it shows that a huge radius still searches far,
    // rather than being refused or overflowing.
    const std::optional<RasterSnap> near = picture::snapRaster(picture, twips({90, 40.5}), 1e12);
    QVERIFY(near.has_value());
    const QPointF off = near->positionTwips - twips({40.5, 40.5});
    // The offset is still in twips, so the 0.05 px tolerance is scaled by 15, to 0.75 twips.
    QVERIFY(std::hypot(off.x(), off.y()) <= 0.05 * 15);
    // From here the centre is about 155 px away, well within 1e12, so finding nothing shows that
    // the radius is capped.
    QVERIFY(!picture::snapRaster(picture, twips({150, 150}), 1e12).has_value());
}

// The macro supplies main with an application object, which Qt needs before the rows with labels
// can use fonts. The moc file comes last because the Q_OBJECT class is declared in this source
// file, and its generated code needs that declaration above it.
QTEST_MAIN(TestRasterSnap)
#include "tst_rastersnap.moc"
