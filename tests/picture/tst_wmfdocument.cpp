// SPDX-License-Identifier: GPL-3.0-or-later
// A metafile as a picture document: what it draws, exactly where its coordinates map, and its
// drawing played again for a part of it at another scale.
#include "picture/VectorSnap.h"
#include "picture/wmf/WmfDocument.h"
#include "picture/wmf/WmfRender.h"
#include "tst_wmfbuilder.h"

#include <QImage>
#include <QPainter>
#include <QtTest>
#include <algorithm>

using picture::PictureDocumentPtr;
using picture::PictureRefusal;
using picture::wmf::loadWmfDocument;
using picture::wmf::WmfDocument;
using Refusal = std::optional<picture::PictureRefusal>;
using testing::colorRef;
using testing::WmfBuilder;

namespace {

// These are in metafile order, with red in the low byte, so kRed is 0x0000FF. Don't compare them
// with QRgb values, which hold red and blue the other way round.
constexpr quint32 kRed = colorRef(255, 0, 0);
constexpr quint32 kBlack = colorRef(0, 0, 0);

// 100 x 100 pixels from logical units of 1/15 pixel (twips at 96 dpi), a red brush and no pen.
WmfBuilder twipsSquare() {
    WmfBuilder builder;
    // The null pen takes index 0 and the brush index 1, so the first object a test adds is index
    // 2. The builder is returned without its end record, for the test to draw on and close.
    builder.placeable(0, 0, 1500, 1500, 1440).nullPen().select(0).brush(0, kRed).select(1);
    return builder;
}

// Order does not matter. The small tolerance is for centres such as 196 / 15, which have no exact
// binary value and may differ in the last digits depending on how they were computed.
bool contains(const std::vector<QPointF> &points, const QPointF &wanted) {
    return std::any_of(points.begin(), points.end(), [&](const QPointF &point) {
        return qAbs(point.x() - wanted.x()) < 1e-9 && qAbs(point.y() - wanted.y()) < 1e-9;
    });
}

// Text for failure messages. Seventeen digits show a double in full, so a difference just above
// the tolerance in contains() can still be seen.
QString describe(const std::vector<QPointF> &points) {
    QStringList texts;
    for (const QPointF &point : points) {
        texts.append(
            QStringLiteral("(%1, %2)").arg(point.x(), 0, 'g', 17).arg(point.y(), 0, 'g', 17));
    }
    return texts.join(QLatin1Char(' '));
}

// A drawing with thin and thick lines, a filled shape, an outline and text, on 100 x 100 pixels.
QByteArray sampleDrawing() {
    // At 96 units per inch one logical unit is one pixel. Objects are numbered as they are
    // created: black pen 0, brush 1, blue pen 2, font 3. A new object must go after these or the
    // select() calls below change meaning. Background mode 1 is transparent, so the text leaves
    // the red rectangle visible behind it.
    return WmfBuilder()
        .placeable(0, 0, 100, 100, 96)
        .pen(0, 1, kBlack)
        .select(0)
        .brush(0, kRed)
        .select(1)
        .polyline({{3, 97}, {40, 10}, {97, 60}})
        .rectangle(35, 20, 60, 33)
        .ellipse(20, 40, 70, 90)
        .pen(0, 3, colorRef(0, 0, 255))
        .select(2)
        .moveTo(5, 5)
        .lineTo(95, 37)
        .font(-12, 0, "Arial")
        .select(3)
        .bkMode(1)
        .textOut(30, 24, "Ab")
        .end()
        .bytes();
}

QImage whiteImage(const QSize &size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

} // namespace

// Qt Test calls a slot ending in _data first and then runs the slot of the same name once for each
// row it added. The rows hold whole metafiles as bytes, so each case is independent of the others.
class TestWmfDocument : public QObject {
    Q_OBJECT

private slots:
    void featuresAreWhereCoordinatesMap_data();
    void featuresAreWhereCoordinatesMap();
    void featuresLeaveOutWhatIsNotDrawn();
    void snapTakesTheMarkerOverALineOfPolygons_data();
    void snapTakesTheMarkerOverALineOfPolygons();
    void imageIsTheRenderingAtNaturalSize();
    void refusalsAreTheRenderersOwn_data();
    void refusalsAreTheRenderersOwn();
    void partAtEightTimesMatchesFullRendering_data();
    void partAtEightTimesMatchesFullRendering();
    void magnifiedLinesAreSharp();
};

void TestWmfDocument::featuresAreWhereCoordinatesMap_data() {
    QTest::addColumn<QByteArray>("file");
    // This list must be complete, because the test compares its length with the number of markers
    // found.
    QTest::addColumn<QList<QPointF>>("markers");
    // This list may be partial: each vertex named must be found, but others are allowed. An empty
    // list therefore checks nothing about vertices.
    QTest::addColumn<QList<QPointF>>("vertices");

    // Logical units are 1/15 pixel: 600 twips is pixel edge 40.
    QTest::addRow("rectangle marker")
        << twipsSquare().rectangle(600, 300, 690, 390).end().bytes() << QList<QPointF>{{43, 23}}
        << QList<QPointF>{{40, 20}, {46, 20}, {46, 26}, {40, 26}};
    // Odd sizes put the centre off the pixel grid: (151 + 241) / 2 = 196 and (151 + 242) / 2 =
    // 196.5 twips, so a centre rounded to whole pixels would fail.
    QTest::addRow("ellipse marker between pixels")
        << twipsSquare().ellipse(151, 151, 241, 242).end().bytes()
        << QList<QPointF>{{196.0 / 15, 196.5 / 15}} << QList<QPointF>{};
    // The box runs from 555 to 645 and from 900 to 990, so its centre is (600, 945) twips, or (40,
    // 63). The average of the three corners would give y = 64 instead, which tells the two methods
    // apart.
    QTest::addRow("triangle marker centred on its box")
        << twipsSquare().polygon({{600, 900}, {645, 990}, {555, 990}}).end().bytes()
        << QList<QPointF>{{40, 63}} << QList<QPointF>{{40, 60}, {43, 66}, {37, 66}};
    // The builder has no helper for this record, so its words are given in file order: corner
    // height and width, then bottom, right, top, left.
    QTest::addRow("round rectangle marker")
        << twipsSquare().record(picture::wmf::RoundRect, {30, 30, 390, 690, 300, 600}).end().bytes()
        << QList<QPointF>{{43, 23}} << QList<QPointF>{};
    // The words are the number of polygons, the point count of each (3 and 4), then all the points
    // with x first. The triangle is centred at (40, 63) and the 10-pixel square at (5, 5), so each
    // must give its own marker.
    QTest::addRow("each polygon of a poly-polygon")
        << twipsSquare()
               .record(picture::wmf::PolyPolygon,
                       {2, 3, 4, 600, 900, 645, 990, 555, 990, 0, 0, 150, 0, 150, 150, 0, 150})
               .end()
               .bytes()
        << QList<QPointF>{{40, 63}, {5, 5}} << QList<QPointF>{{43, 66}, {10, 10}};
    // With the origin at 1500 and a negative extent, y = 300 maps to (1500 - 300) / 15 = 80 and y
    // = 390 to 74. The marker is then centred at 77, where the unflipped case gives 23.
    QTest::addRow("y axis pointing up")
        << twipsSquare()
               .windowOrg(0, 1500)
               .windowExt(1500, -1500)
               .rectangle(600, 300, 690, 390)
               .end()
               .bytes()
        << QList<QPointF>{{43, 77}} << QList<QPointF>{{40, 74}, {46, 80}};
    QTest::addRow("a large rectangle gives its corners but no marker")
        << twipsSquare().rectangle(0, 0, 1500, 600).end().bytes() << QList<QPointF>{}
        << QList<QPointF>{{0, 0}, {100, 0}, {100, 40}, {0, 40}};
    // Checks both sides of the limit: 300 twips is 20 pixels and 315 twips is 21. Both rectangles
    // still give their corners.
    QTest::addRow("shape of 20 pixels a side is a marker, 21 is not")
        << twipsSquare().rectangle(0, 0, 300, 300).rectangle(0, 600, 315, 915).end().bytes()
        << QList<QPointF>{{10, 10}} << QList<QPointF>{{20, 20}, {21, 61}};
    // Lines need a pen, so a zero-width black one at index 2 replaces the null pen. The ends at 7
    // / 15 and 8 / 15 show that vertices keep their fractions and are not moved to whole pixels.
    QTest::addRow("polyline and line vertices")
        << twipsSquare()
               .pen(0, 0, kBlack)
               .select(2)
               .polyline({{15, 30}, {1500, 45}})
               .moveTo(7, 8)
               .lineTo(22, 23)
               .end()
               .bytes()
        << QList<QPointF>{}
        << QList<QPointF>{{1, 2}, {100, 3}, {7.0 / 15, 8.0 / 15}, {22.0 / 15, 23.0 / 15}};
}

void TestWmfDocument::featuresAreWhereCoordinatesMap() {
    QFETCH(QByteArray, file);
    QFETCH(QList<QPointF>, markers);
    QFETCH(QList<QPointF>, vertices);

    // Starts out set, so the check below proves that a successful load clears an earlier refusal.
    Refusal error = PictureRefusal::Malformed;
    const PictureDocumentPtr document = loadWmfDocument(file, &error);
    QVERIFY(document);
    QVERIFY(!error);
    QVERIFY(document->isVector());
    const picture::VectorFeatures &features = document->vectorFeatures();
    // Equal counts together with the search below rule out extra markers as well as missing ones.
    QCOMPARE(features.markerCentres.size(), size_t(markers.size()));
    for (const QPointF &marker : markers) {
        QVERIFY2(contains(features.markerCentres, marker),
                 qPrintable(describe(features.markerCentres)));
    }
    for (const QPointF &vertex : vertices) {
        QVERIFY2(contains(features.vertices, vertex), qPrintable(describe(features.vertices)));
    }
}

// The brush of style 1 becomes object 2 and draws nothing, so the first rectangle has neither
// outline nor fill. The red brush is then selected again, so the second rectangle is left out only
// for its place: 3000 twips is pixel 200, beyond the 100-pixel picture.
void TestWmfDocument::featuresLeaveOutWhatIsNotDrawn() {
    // No pen and no brush draw nothing; nor does a shape outside the picture.
    const PictureDocumentPtr document = loadWmfDocument(twipsSquare()
                                                            .brush(1, 0)
                                                            .select(2)
                                                            .rectangle(600, 300, 690, 390)
                                                            .select(1)
                                                            .rectangle(3000, 3000, 3090, 3090)
                                                            .end()
                                                            .bytes());
    QVERIFY(document);
    QVERIFY(document->vectorFeatures().empty());
}

void TestWmfDocument::snapTakesTheMarkerOverALineOfPolygons_data() {
    QTest::addColumn<QPointF>("from"); // twips

    // Offsets in twips from the first marker's centre, all inside the 8 px round marker.
    QTest::addRow("from a corner of the line's polygon") << QPointF(-16, 16);
    // This offset is about 45 twips long, or 3 pixels, twice as far out as the polygon's corner in
    // the same direction.
    QTest::addRow("from 3 px out, beyond the polygon's corner") << QPointF(-32, 32);
    // The length is about 58 twips, just inside the marker's radius of 60. The next row is about
    // as far out, at right angles to the line.
    QTest::addRow("from the marker's edge, along the line") << QPointF(41, 41);
    QTest::addRow("from the marker's edge, across the line") << QPointF(40, -42);
    QTest::addRow("from the marker's own centre") << QPointF(0, 0);
}

void TestWmfDocument::snapTakesTheMarkerOverALineOfPolygons() {
    QFETCH(QPointF, from);

    // An office suite's 3 px series line: one filled polygon per segment, its corners 1.5 px
    // either side of the markers' centres, then round markers 8 px across on top.
    const QByteArray file = twipsSquare()
                                .polygon({{584, 466}, {1184, 1066}, {1216, 1034}, {616, 434}})
                                .ellipse(540, 390, 660, 510)
                                .ellipse(1140, 990, 1260, 1110)
                                .end()
                                .bytes();
    const PictureDocumentPtr document = loadWmfDocument(file);
    QVERIFY(document);
    const QPointF centre(600, 450);
    const std::optional<QPointF> snapped =
        picture::snapVector(document->vectorFeatures(), centre + from, 12.0);
    QVERIFY(snapped.has_value());
    QCOMPARE(*snapped, centre);
}

void TestWmfDocument::imageIsTheRenderingAtNaturalSize() {
    const QByteArray file = sampleDrawing();
    const PictureDocumentPtr document = loadWmfDocument(file);
    QVERIFY(document);
    QCOMPARE(document->size(), QSize(100, 100));
    // Compares whole images, so the document's own picture may not differ from the direct
    // rendering in any pixel.
    QCOMPARE(document->image(), picture::wmf::renderWmf(file));
}

void TestWmfDocument::refusalsAreTheRenderersOwn_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<PictureRefusal>("expected");
    QTest::addRow("not a metafile") << QByteArray("GIF89a") << PictureRefusal::NotThisKind;
    // The end record is six bytes long, so dropping four leaves a piece too short even to hold its
    // own size. The drawing before it is intact.
    QTest::addRow("cut short") << sampleDrawing().chopped(4) << PictureRefusal::Malformed;
    // At 96 units per inch this asks for 30000 x 30000 pixels. The file is otherwise well formed,
    // so only its size can be the reason for refusing it.
    QTest::addRow("too large") << WmfBuilder().placeable(0, 0, 30000, 30000, 96).end().bytes()
                               << PictureRefusal::TooLarge;
}

void TestWmfDocument::refusalsAreTheRenderersOwn() {
    QFETCH(QByteArray, file);
    QFETCH(PictureRefusal, expected);
    // Starts empty, so the value checked below must have been set by the loader.
    Refusal error;
    QVERIFY(!loadWmfDocument(file, &error));
    QVERIFY(error);
    QCOMPARE(*error, expected);
}

void TestWmfDocument::partAtEightTimesMatchesFullRendering_data() {
    QTest::addColumn<QRectF>("source");
    QTest::addColumn<QPoint>("targetAt");
    QTest::addRow("middle part") << QRectF(30, 20, 25, 15) << QPoint(0, 0);
    QTest::addRow("part at the picture's corner") << QRectF(0, 0, 20, 20) << QPoint(0, 0);
    // The offset differs in x and y, so a target position that is ignored or swapped shows up.
    QTest::addRow("part placed inside a larger device") << QRectF(12, 55, 30, 20) << QPoint(17, 9);
}

void TestWmfDocument::partAtEightTimesMatchesFullRendering() {
    QFETCH(QRectF, source);
    QFETCH(QPoint, targetAt);
    constexpr int kScale = 8;
    const QByteArray file = sampleDrawing();

    const auto metafile = WmfDocument::parse(file);
    QVERIFY(metafile);
    // The yardstick is the whole drawing played once at 800 x 800 pixels. The painter lives in its
    // own block because it must be finished before the image's pixels are read.
    QImage full = whiteImage(metafile->naturalSize() * kScale);
    {
        QPainter painter(&full);
        QVERIFY(metafile->play(painter, full.size()));
    }

    const PictureDocumentPtr document = loadWmfDocument(file);
    QVERIFY(document);
    const QRect target(targetAt, (source.size() * kScale).toSize());
    // The device is larger than the target by the offset on each side plus three pixels. Even with
    // no offset there is then a strip to the right and below where stray drawing would show.
    QImage device(target.size() + QSize(2 * targetAt.x() + 3, 2 * targetAt.y() + 3),
                  QImage::Format_RGB32);
    // Blue stands out from the white background of the drawing, so pixels left untouched can be
    // told from those painted.
    device.fill(Qt::blue);
    {
        QPainter painter(&device);
        document->draw(painter, QRectF(target), source);
    }

    // The same part in the full rendering: a source at (12, 55) measuring 30 x 20 is found at (96,
    // 440), 240 x 160 pixels. The comparison is exact, so lines and text must fall on the same
    // pixels both ways.
    const QRect area((source.topLeft() * kScale).toPoint(), target.size());
    QCOMPARE(device.copy(target), full.copy(area));
    // Nothing is drawn outside the target.
    const QRect outside = device.rect().adjusted(0, target.bottom() + 1, 0, 0);
    // Two samples are taken: the first pixel below the target's rows, at the left edge, and the
    // device's top right corner. The alpha bits are set on both sides because RGB32 does not use
    // them.
    QCOMPARE(device.copy(outside).pixel(0, 0) | 0xFF000000, QColor(Qt::blue).rgb());
    QCOMPARE(device.pixel(device.width() - 1, 0) | 0xFF000000, QColor(Qt::blue).rgb());
}

void TestWmfDocument::magnifiedLinesAreSharp() {
    // A one-pixel black line at 32 x is 32 device pixels wide, solid, with no grey at its edges.
    const PictureDocumentPtr document = loadWmfDocument(WmfBuilder()
                                                            .placeable(0, 0, 100, 100, 96)
                                                            .pen(0, 1, kBlack)
                                                            .select(0)
                                                            .moveTo(10, 50)
                                                            .lineTo(90, 50)
                                                            .end()
                                                            .bytes());
    QVERIFY(document);
    QImage device = whiteImage(QSize(320, 320));
    {
        QPainter painter(&device);
        // Ten units become 320 pixels, a scale of 32. The line at y = 50 is five units below the
        // top of the part, so it falls around row 160, and both its ends lie outside the part.
        document->draw(painter, QRectF(0, 0, 320, 320), QRectF(40, 45, 10, 10));
    }
    int black = 0;
    for (int y = 0; y < device.height(); ++y) {
        // Column 160 is x = 45 in the drawing, well between the line's ends at 10 and 90, so only
        // its upper and lower edges are tested. The mask drops the unused alpha byte.
        const QRgb colour = device.pixel(160, y) & 0xFFFFFF;
        // Any value between black and white means a smoothed edge, and the message gives it in
        // hexadecimal.
        QVERIFY2(colour == 0 || colour == 0xFFFFFF, qPrintable(QString::number(colour, 16)));
        black += colour == 0 ? 1 : 0;
    }
    // The count catches a line that is sharp but too thin or too thick, which the colour check
    // alone would pass.
    QCOMPARE(black, 32);
}

QTEST_MAIN(TestWmfDocument)
#include "tst_wmfdocument.moc"
