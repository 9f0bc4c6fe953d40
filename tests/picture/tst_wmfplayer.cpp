// SPDX-License-Identifier: GPL-3.0-or-later
// The metafile player: records checked by the pixels they leave, sizing, and broken files.
#include "picture/metafile/Text.h"
#include "picture/wmf/WmfDocument.h"
#include "picture/wmf/WmfRender.h"
#include "tst_wmfbuilder.h"

#include <QImage>
#include <QtTest>

namespace wmf = picture::wmf;
using picture::wmf::renderWmf;
using picture::wmf::WmfDocument;
using testing::colorRef;
using testing::WmfBuilder;

namespace {

// These colours are in the form written into metafile records, while pixel checks use qRgb(). Both
// types are plain unsigned integers, so the compiler will not notice if one is passed where the
// other belongs.
constexpr quint32 kRed = colorRef(255, 0, 0);
constexpr quint32 kGreen = colorRef(0, 255, 0);
constexpr quint32 kBlue = colorRef(0, 0, 255);
// qRgb() sets alpha to 255, which matches the alpha that pixel() forces on what it reads.
const QRgb kWhitePixel = qRgb(255, 255, 255);

// A 100 x 100 pixel placeable file whose logical units are pixels, with a null pen selected.
WmfBuilder square() {
    // The null pen takes object slot 0, so the first object a test adds to this canvas lands in
    // slot 1 and the next in slot 2. The literal slot numbers in the tests below depend on that.
    WmfBuilder builder;
    builder.placeable(0, 0, 100, 100, 96).nullPen().select(0);
    return builder;
}

// square() with a red solid brush selected, for the tests that look for red where it drew.
WmfBuilder redSquare() {
    WmfBuilder builder = square();
    // The brush goes into slot 1, after the null pen. The 0 passed to brush() is not a slot
    // number.
    builder.brush(0, kRed).select(1);
    return builder;
}

// Forcing alpha to 255 lets the result be compared with qRgb() values whatever alpha the image
// stores.
QRgb pixel(const QImage &image, int x, int y) {
    return image.pixel(x, y) | 0xFF000000;
}

// QRect's bottom() and right() are the last row and column inside the rectangle, hence the <= in
// both loops: QRect(10, 20, 120, 40) covers x 10 to 129 and y 20 to 59. The area must lie within
// the image, because QImage::pixel() has no defined result outside it.
int darkPixels(const QImage &image, const QRect &area) {
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            // Antialiased glyph edges are shades of grey, so a pixel counts as ink once it is
            // darker than mid-grey instead of having to be pure black.
            if (qGray(image.pixel(x, y)) < 128) {
                ++dark;
            }
        }
    }
    return dark;
}

// Renders file and compares the colour at the centre of the 100 x 100 picture.
void compareCentre(const QByteArray &file, QRgb expected) {
    // A failed check returns from this helper and not from the test that called it. The callers
    // therefore make it their last statement; code placed after the call would still run on a
    // failure.
    const QImage image = renderWmf(file);
    QVERIFY(!image.isNull());
    QCOMPARE(pixel(image, 50, 50), expected);
}

// Renders file and checks that it drew red at inside and left outside white.
void compareRedInsideWhiteOutside(const QByteArray &file, const QPoint &inside,
                                  const QPoint &outside) {
    // As in compareCentre(), a failure leaves only this helper, so callers end with it.
    const QImage image = renderWmf(file);
    QVERIFY(!image.isNull());
    QCOMPARE(pixel(image, inside.x(), inside.y()), qRgb(255, 0, 0));
    QCOMPARE(pixel(image, outside.x(), outside.y()), kWhitePixel);
}

// A refused file comes back as a null image, with the player's reason written to the test log, so
// that a later failing pixel or size check can be traced to the refusal.
QImage render(const WmfBuilder &builder) {
    QString error;
    const QImage image = renderWmf(builder.bytes(), &error);
    if (image.isNull()) {
        qWarning("refused: %s", qPrintable(error));
    }
    return image;
}

} // namespace

// Each test builds a metafile in memory with WmfBuilder, hands the bytes to the player and samples
// a few pixels or a size of the result. Qt Test runs each private slot as a test, except that a
// slot named like another plus _data fills that test's table first; the test then runs once per
// row. A column's type must be the same in addColumn, in the values streamed into the row and in
// QFETCH. The tests share no state, so they can be run singly or reordered.
class TestWmfPlayer : public QObject {
    Q_OBJECT

private slots:
    void rectangleIsFilledWhereItLies();
    void polylineDrawsWithThePen();
    void objectTableTakesLowestFreeSlot_data();
    void objectTableTakesLowestFreeSlot();
    void saveAndRestore_data();
    void saveAndRestore();
    void deepSaveDcIsCappedButStillMatched();
    void mapping_data();
    void mapping();
    void clipRectangles_data();
    void clipRectangles();
    void naturalSize_data();
    void naturalSize();
    void shiftJisTextIsDecodedAndDrawn();
    void textAlignmentPlacesText_data();
    void textAlignmentPlacesText();
    void opaqueTextRectangleUsesBackgroundColour();
    void stretchDibDrawsBitmapRightWayUp();
    void malformedFiles_data();
    void malformedFiles();
};

void TestWmfPlayer::rectangleIsFilledWhereItLies() {
    // GIVEN a red brush  WHEN a rectangle from (20,30) to (60,70) is drawn
    const QImage image = render(redSquare().rectangle(20, 30, 60, 70).end());
    // The box is 100 units wide at 96 units per inch and comes out as 100 pixels, so coordinates
    // in the records can be read directly as pixels.
    QCOMPARE(image.size(), QSize(100, 100));
    // THEN inside is red and outside stays white
    QCOMPARE(pixel(image, 40, 50), qRgb(255, 0, 0));
    // One pixel in from the corner at (20,30), which catches a shifted or shrunken fill without
    // relying on how the edge itself is rounded.
    QCOMPARE(pixel(image, 21, 31), qRgb(255, 0, 0));
    QCOMPARE(pixel(image, 10, 10), kWhitePixel);
    QCOMPARE(pixel(image, 70, 50), kWhitePixel);
    QCOMPARE(pixel(image, 40, 80), kWhitePixel);
}

void TestWmfPlayer::polylineDrawsWithThePen() {
    const QImage image = render(WmfBuilder()
                                    .placeable(0, 0, 100, 100, 96)
                                    .pen(0, 1, kBlue)
                                    .select(0)
                                    .polyline({{10, 20}, {90, 20}, {90, 80}})
                                    .end());
    // One point on each leg, the top one at y = 20 and the right one at x = 90; (50,25) just below
    // the top leg shows that the line stays thin.
    QCOMPARE(pixel(image, 50, 20), qRgb(0, 0, 255));
    QCOMPARE(pixel(image, 90, 50), qRgb(0, 0, 255));
    QCOMPARE(pixel(image, 50, 25), kWhitePixel);
    // A polyline is not closed: the diagonal back to the start is not drawn.
    QCOMPARE(pixel(image, 50, 50), kWhitePixel);
}

// Creation records carry no slot number: a new object goes into the lowest free slot, and later
// records refer to it by that number. Each row selects a slot by number and fills the picture, so
// the centre's colour tells which object was there.
void TestWmfPlayer::objectTableTakesLowestFreeSlot_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QRgb>("expected");

    // Slot 0 holds the null pen of square().
    QTest::addRow("a deleted slot is reused by the next object")
        << square()
               .brush(0, kBlue)  // 1
               .brush(0, kGreen) // 2
               .remove(1)
               .brush(0, kRed) // takes 1 again
               .select(1)
               .rectangle(0, 0, 100, 100)
               .bytes()
        << qRgb(255, 0, 0);
    // Green stays in slot 2 when slot 1 is freed. If the table closed the gap, green would move to
    // 1, red would be added at 2, and the centre would turn red.
    QTest::addRow("objects after the freed slot keep their index") << square()
                                                                          .brush(0, kBlue)
                                                                          .brush(0, kGreen)
                                                                          .remove(1)
                                                                          .brush(0, kRed)
                                                                          .select(2)
                                                                          .rectangle(0, 0, 100, 100)
                                                                          .bytes()
                                                                   << qRgb(0, 255, 0);
    // Slot 3 is freed before slot 1, so handing slots out in the order they were freed would put
    // red in 3 and leave slot 1 empty for the select.
    QTest::addRow("the lowest of several free slots is taken first")
        << square()
               .brush(0, kBlue)  // 1
               .brush(0, kGreen) // 2
               .brush(0, kBlue)  // 3
               .remove(3)
               .remove(1)
               .brush(0, kRed) // 1
               .select(1)
               .rectangle(0, 0, 100, 100)
               .bytes()
        << qRgb(255, 0, 0);
    // The palette occupies slot 1 and pushes the red brush to 2. If the player skipped the palette
    // without reserving a slot, select(2) would find nothing.
    QTest::addRow("a palette takes a slot too")
        << square().palette().brush(0, kRed).select(2).rectangle(0, 0, 100, 100).bytes()
        << qRgb(255, 0, 0);
    // Blue sat in slot 2 and is gone before the select, so the red brush from slot 1 has to stay
    // current.
    QTest::addRow("selecting a deleted object changes nothing")
        << redSquare().brush(0, kBlue).remove(2).select(2).rectangle(0, 0, 100, 100).bytes()
        << qRgb(255, 0, 0);
    QTest::addRow("an index out of the table is ignored")
        << redSquare().select(999).rectangle(0, 0, 100, 100).bytes() << qRgb(255, 0, 0);
}

void TestWmfPlayer::objectTableTakesLowestFreeSlot() {
    QFETCH(QByteArray, file);
    QFETCH(QRgb, expected);
    compareCentre(file, expected);
}

void TestWmfPlayer::saveAndRestore_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QRgb>("expected");

    // Red is selected when the state is saved and blue afterwards. A red centre therefore means
    // that the first saved state came back, and a blue one that it did not.
    const auto redThenBlueSaved = [] {
        WmfBuilder builder = square();
        builder.brush(0, kRed).brush(0, kBlue).select(1).saveDc().select(2);
        return builder;
    };
    // A negative argument counts back from the most recent save; a positive one names a saved
    // state by number, the first being 1.
    QTest::addRow("relative restore by one")
        << redThenBlueSaved().restoreDc(-1).rectangle(0, 0, 100, 100).bytes() << qRgb(255, 0, 0);
    // The second save holds blue as state 2, so restoring state 1 has to go past it to red.
    QTest::addRow("absolute restore of the first state")
        << redThenBlueSaved().saveDc().restoreDc(1).rectangle(0, 0, 100, 100).bytes()
        << qRgb(255, 0, 0);
    // The same target reached relatively: -1 would be the inner blue state, -2 is the outer red
    // one.
    QTest::addRow("relative restore by two over nested saves")
        << redThenBlueSaved().saveDc().restoreDc(-2).rectangle(0, 0, 100, 100).bytes()
        << qRgb(255, 0, 0);
    // The inner save was made after blue was selected, so going back by one must not reach red.
    QTest::addRow("restore by one of two nested saves keeps the inner state")
        << redThenBlueSaved().saveDc().restoreDc(-1).rectangle(0, 0, 100, 100).bytes()
        << qRgb(0, 0, 255);
    QTest::addRow("restore without a save changes nothing")
        << redSquare().restoreDc(-1).rectangle(0, 0, 100, 100).bytes() << qRgb(255, 0, 0);
    // Only one state has been saved. A number beyond it must leave the current blue brush alone
    // and not fall back to the nearest saved state.
    QTest::addRow("restore of a state never saved changes nothing")
        << redThenBlueSaved().restoreDc(5).rectangle(0, 0, 100, 100).bytes() << qRgb(0, 0, 255);
    // The 10 x 10 clip does not contain the centre, so the centre turns red only if the restore
    // also undoes the clip.
    QTest::addRow("restore brings back the clip") << redSquare()
                                                         .saveDc()
                                                         .intersectClip(0, 0, 10, 10)
                                                         .restoreDc(-1)
                                                         .rectangle(0, 0, 100, 100)
                                                         .bytes()
                                                  << qRgb(255, 0, 0);
}

void TestWmfPlayer::saveAndRestore() {
    QFETCH(QByteArray, file);
    QFETCH(QRgb, expected);
    compareCentre(file, expected);
}

void TestWmfPlayer::deepSaveDcIsCappedButStillMatched() {
    // GIVEN red saved, then blue and far more nested saves than the player keeps
    WmfBuilder builder = square();
    // This first save is the red state that the final restore must reach; the saves in the loop
    // below hold blue.
    builder.brush(0, kRed).brush(0, kBlue).select(1).saveDc().select(2);
    constexpr int kNested = 3000;
    // With the red save there are 3001 in total, and the restore asks for -3001. Saves beyond the
    // player's cap must still be counted: if they were simply dropped, the request would reach
    // past the bottom of the stack and not match the red state.
    for (int i = 0; i < kNested; ++i) {
        builder.saveDc();
    }
    // WHEN all of them are restored at once
    builder.restoreDc(-(kNested + 1)).rectangle(0, 0, 100, 100).end();
    const QImage image = renderWmf(builder.bytes());
    // THEN the very first saved state is back
    QVERIFY(!image.isNull());
    QCOMPARE(pixel(image, 50, 50), qRgb(255, 0, 0));
}

// Each row draws one red rectangle through a mapping and names a pixel it must cover and one it
// must leave white.
void TestWmfPlayer::mapping_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QPoint>("inside");
    QTest::addColumn<QPoint>("outside");

    // 10 units span 100 pixels, so a unit is 10 pixels: 1002 maps to (1002 - 1000) * 10 = 20 and
    // 1005 to 50. The rectangle covers 20 to 50 on both axes.
    QTest::addRow("window origin and extent scale logical units")
        << square()
               .windowOrg(1000, 1000)
               .windowExt(10, 10)
               .brush(0, kRed)
               .select(1)
               .rectangle(1002, 1002, 1005, 1005)
               .bytes()
        << QPoint(35, 35) << QPoint(60, 60);
    // With origin 100 and extent -100, a logical y lands at 100 - y, so 10 to 20 becomes rows 80
    // to 90. The outside point, row 15, is where the rectangle would be if the sign were ignored.
    QTest::addRow("a negative window extent turns the y axis up")
        << square()
               .windowOrg(0, 100)
               .windowExt(100, -100)
               .brush(0, kRed)
               .select(1)
               .rectangle(10, 10, 30, 20)
               .bytes()
        << QPoint(20, 85) << QPoint(20, 15);
    // The 100 window units must still span the picture's 100 pixels. Taking 5000 as pixels would
    // map 50 to 2500, far outside the picture.
    QTest::addRow("the first viewport extent keeps the picture's size")
        << square()
               .windowExt(100, 100)
               .viewportExt(5000, 5000)
               .brush(0, kRed)
               .select(1)
               .rectangle(50, 50, 100, 100)
               .bytes()
        << QPoint(75, 75) << QPoint(25, 25);
    // The 100-unit viewport already matches the 100 pixels, so the origin moves the drawing by 50
    // pixels: x from 0 to 20 becomes 50 to 70.
    QTest::addRow("a later viewport origin moves the drawing") << square()
                                                                      .windowExt(100, 100)
                                                                      .viewportExt(100, 100)
                                                                      .viewportOrg(50, 0)
                                                                      .brush(0, kRed)
                                                                      .select(1)
                                                                      .rectangle(0, 0, 20, 20)
                                                                      .bytes()
                                                               << QPoint(60, 10) << QPoint(10, 10);
    // Metafile parameters are stored in reverse, so the words are y denominator, y numerator, x
    // denominator, x numerator: a factor of 1/2 on each axis. The rectangle from 50 to 100 shrinks
    // to 25 to 50, which contains 37 and not 75.
    QTest::addRow("scaling the viewport extent halves the drawing")
        << square()
               .windowExt(100, 100)
               .viewportExt(100, 100)
               .record(wmf::ScaleViewportExt, {2, 1, 2, 1})
               .brush(0, kRed)
               .select(1)
               .rectangle(50, 50, 100, 100)
               .bytes()
        << QPoint(37, 37) << QPoint(75, 75);
    // Map mode 7 is isotropic. 200 x 100 units on a square picture allow 0.5 pixels per unit
    // across and 1 down; the smaller is used for both, so the rectangle becomes 100 x 50 pixels
    // and row 75 stays white. Scaling the axes separately would fill the whole picture.
    QTest::addRow("isotropic mapping keeps units square") << square()
                                                                 .mapMode(7)
                                                                 .windowExt(200, 100)
                                                                 .brush(0, kRed)
                                                                 .select(1)
                                                                 .rectangle(0, 0, 200, 100)
                                                                 .bytes()
                                                          << QPoint(50, 25) << QPoint(50, 75);
}

void TestWmfPlayer::mapping() {
    QFETCH(QByteArray, file);
    QFETCH(QPoint, inside);
    QFETCH(QPoint, outside);
    compareRedInsideWhiteOutside(file, inside, outside);
}

void TestWmfPlayer::clipRectangles_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QPoint>("inside");
    QTest::addColumn<QPoint>("outside");

    QTest::addRow("intersect keeps the left half")
        << redSquare().intersectClip(0, 0, 50, 100).rectangle(0, 0, 100, 100).bytes()
        << QPoint(25, 50) << QPoint(75, 50);
    // (25,75) lies in the first rectangle but not in the second, so it would turn red if the
    // second intersection had no effect.
    QTest::addRow("two intersections keep their overlap") << redSquare()
                                                                 .intersectClip(0, 0, 50, 100)
                                                                 .intersectClip(0, 0, 100, 50)
                                                                 .rectangle(0, 0, 100, 100)
                                                                 .bytes()
                                                          << QPoint(25, 25) << QPoint(25, 75);
    // No clip has been set before the exclusion, so the cut is taken out of the whole picture.
    QTest::addRow("exclude cuts a hole")
        << redSquare().excludeClip(25, 25, 75, 75).rectangle(0, 0, 100, 100).bytes()
        << QPoint(10, 10) << QPoint(50, 50);
}

void TestWmfPlayer::clipRectangles() {
    QFETCH(QByteArray, file);
    QFETCH(QPoint, inside);
    QFETCH(QPoint, outside);
    compareRedInsideWhiteOutside(file, inside, outside);
}

// A placeable file's size is its box divided by the units per inch, times 96 pixels: 1440 / 1440 *
// 96 = 96 and 720 / 1440 * 96 = 48. A plain file has no such scale, so its size comes from the
// window extent or, failing that, from what it draws.
void TestWmfPlayer::naturalSize_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QSize>("expected");
    QTest::addColumn<int>("tolerance");

    QTest::addRow("placeable at 96 units per inch")
        << WmfBuilder().placeable(0, 0, 200, 100, 96).end().bytes() << QSize(200, 100) << 0;
    QTest::addRow("placeable in twips")
        << WmfBuilder().placeable(0, 0, 1440, 720, 1440).end().bytes() << QSize(96, 48) << 0;
    QTest::addRow("placeable in hundredths of a millimetre")
        << WmfBuilder().placeable(0, 0, 2540, 1270, 2540).end().bytes() << QSize(96, 48) << 0;
    // The size is the distance between the corners, -100 - (-300) = 200 by -100 - (-200) = 100, so
    // the box's position must not affect it.
    QTest::addRow("placeable with a negative box")
        << WmfBuilder().placeable(-300, -200, -100, -100, 96).end().bytes() << QSize(200, 100) << 0;
    QTest::addRow("plain file from its window extent")
        << WmfBuilder().windowOrg(10, 10).windowExt(300, 150).end().bytes() << QSize(300, 150) << 0;
    QTest::addRow("plain file with a turned-up window extent")
        << WmfBuilder().windowExt(300, -150).end().bytes() << QSize(300, 150) << 0;
    // Both sides are divided by 4, which brings the longer one to 2048 and keeps the 4:1 shape.
    QTest::addRow("plain file with a large extent is scaled down")
        << WmfBuilder().windowExt(8192, 2048).end().bytes() << QSize(2048, 512) << 0;
    // The rectangle spans 110 - 10 = 100 by 60 - 10 = 50. Measuring a drawing is less exact than
    // reading a header, so this row alone allows 3 pixels of difference per side.
    QTest::addRow("plain file without extent from its drawing")
        << WmfBuilder().nullPen().select(0).rectangle(10, 10, 110, 60).end().bytes()
        << QSize(100, 50) << 3;
}

void TestWmfPlayer::naturalSize() {
    QFETCH(QByteArray, file);
    QFETCH(QSize, expected);
    QFETCH(int, tolerance);
    // The size is asked of the parsed document without rendering it. The check that follows must
    // come before document is dereferenced, since a refused file yields an empty result.
    const auto document = WmfDocument::parse(file);
    QVERIFY(document);
    const QSize size = document->naturalSize();
    QVERIFY2(qAbs(size.width() - expected.width()) <= tolerance &&
                 qAbs(size.height() - expected.height()) <= tolerance,
             qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
}

void TestWmfPlayer::shiftJisTextIsDecodedAndDrawn() {
    // "日本語" and the face "ＭＳ Ｐゴシック" in Shift-JIS.
    const QByteArray text("\x93\xfa\x96\x7b\x8c\xea");
    // Each byte is written as its own hex escape. An escape swallows all hex digits after it, so a
    // plain letter from a to f following one would be read as part of it.
    const QByteArray face("\x82\x6c\x82\x72\x20\x82\x6f\x83\x53\x83\x56\x83\x62\x83\x4e");
    // Decoding is checked separately from drawing, so a wrong conversion can be told apart from a
    // font problem. 128 is the Shift-JIS character set number, the same one the font record below
    // carries.
    QCOMPARE(picture::metafile::decodeText(text, 128, QString()), QStringLiteral("日本語"));
    QCOMPARE(picture::metafile::decodeFaceName(face, 128), QStringLiteral("ＭＳ Ｐゴシック"));

    const QImage image = render(WmfBuilder()
                                    .placeable(0, 0, 200, 100, 96)
                                    .font(-40, 128, face)
                                    .select(0)
                                    .bkMode(1)
                                    .textOut(10, 20, text)
                                    .end());
    QVERIFY(!image.isNull());
    // Three full-width characters of 40 pixels cover a good part of their boxes.
    QVERIFY(darkPixels(image, QRect(10, 20, 120, 40)) > 200);
    // The text starts at x = 10 and three characters of 40 pixels end near 130, so ink from x =
    // 150 on would mean wrong widths or single bytes drawn as separate characters.
    QCOMPARE(darkPixels(image, QRect(150, 0, 50, 100)), 0);
}

// Each row gives a box next to the reference point that must hold ink and an area on the far side
// that must hold none. The blank areas begin 5 or 10 pixels away from the point, to leave room for
// glyph edges and font differences.
void TestWmfPlayer::textAlignmentPlacesText_data() {
    QTest::addColumn<int>("align");
    QTest::addColumn<QRect>("inked");
    QTest::addColumn<QRect>("blank");

    // Reference point (100, 50); the text is some 60 pixels wide and 30 high.
    QTest::addRow("left top") << 0 << QRect(100, 50, 60, 30) << QRect(0, 0, 95, 100);
    // The casts to int are needed because the column was declared as int, and Qt Test rejects a
    // row value of another type.
    QTest::addRow("right") << int(wmf::TextAlignRight) << QRect(40, 50, 60, 30)
                           << QRect(105, 0, 95, 100);
    QTest::addRow("bottom") << int(wmf::TextAlignBottom) << QRect(100, 20, 60, 30)
                            << QRect(0, 55, 200, 45);
    // Capital H has no descender, so the ink ends about at the reference line, y = 50.
    QTest::addRow("baseline") << int(wmf::TextAlignBaseline) << QRect(100, 25, 60, 25)
                              << QRect(0, 60, 200, 40);
}

void TestWmfPlayer::textAlignmentPlacesText() {
    QFETCH(int, align);
    QFETCH(QRect, inked);
    QFETCH(QRect, blank);
    const QImage image = render(WmfBuilder()
                                    .placeable(0, 0, 200, 100, 96)
                                    .font(-30, 0, "Arial")
                                    .select(0)
                                    .bkMode(1)
                                    .textAlign(align)
                                    .textOut(100, 50, "HHHH")
                                    .end());
    QVERIFY(!image.isNull());
    // A low minimum and not an exact count, because the glyphs depend on the fonts installed where
    // the test runs.
    QVERIFY(darkPixels(image, inked) > 100);
    QCOMPARE(darkPixels(image, blank), 0);
}

// The string is empty, so the green can only come from the record's own rectangle, 10 to 90 on
// both axes, filled with the background colour. No brush is selected that could explain it.
void TestWmfPlayer::opaqueTextRectangleUsesBackgroundColour() {
    const QImage image = render(WmfBuilder()
                                    .placeable(0, 0, 100, 100, 96)
                                    .bkColor(kGreen)
                                    .extTextOutOpaque(10, 10, 10, 10, 90, 90, QByteArray())
                                    .end());
    QCOMPARE(pixel(image, 50, 50), qRgb(0, 255, 0));
    QCOMPARE(pixel(image, 5, 5), kWhitePixel);
}

// Four different colours make a vertical flip, a mirror image or a swap of red and blue visible.
// Each source pixel covers 50 x 50 pixels, and the samples are taken at the middle of each
// quarter, away from the seams where scaling may blend colours.
void TestWmfPlayer::stretchDibDrawsBitmapRightWayUp() {
    const QByteArray dib = testing::dib24({{kRed, kGreen}, {kBlue, colorRef(0, 0, 0)}});
    const QImage image = render(square().stretchDib(0, 0, 100, 100, dib, 2, 2).end());
    QCOMPARE(pixel(image, 25, 25), qRgb(255, 0, 0));
    QCOMPARE(pixel(image, 75, 25), qRgb(0, 255, 0));
    QCOMPARE(pixel(image, 25, 75), qRgb(0, 0, 255));
    QCOMPARE(pixel(image, 75, 75), qRgb(0, 0, 0));
}

// Damage is handled in two ways. If the file's frame or size is unusable the file is refused, and
// centre is just a filler value. If a single record is bad the file still loads: a red centre
// shows that the sound drawing survived, a white one that the bad record painted nothing there.
void TestWmfPlayer::malformedFiles_data() {
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QRgb>("centre"); // when it loads

    const QByteArray good = redSquare().rectangle(0, 0, 100, 100).end().bytes();

    QTest::addRow("empty") << QByteArray() << false << QRgb();
    // A placeable header takes 22 bytes and the standard header 18, so 30 bytes stop 8 bytes into
    // the second. The next row's 22 bytes end exactly between the two.
    QTest::addRow("header cut short") << good.left(30) << false << QRgb();
    QTest::addRow("placeable key without header") << good.left(22) << false << QRgb();
    QTest::addRow("no end record")
        << redSquare().rectangle(0, 0, 100, 100).bytes() << true << qRgb(255, 0, 0);
    // Six zero bytes form a record header whose size is 0. Stepping by that size would never
    // advance, so playback has to end there and keep what was already drawn.
    QTest::addRow("record of zero size stops playback")
        << redSquare().rectangle(0, 0, 100, 100).trailing(QByteArray(6, '\0')).bytes() << true
        << qRgb(255, 0, 0);
    // Record sizes count 16-bit words, so this one claims twice 0x7FFFFFFF bytes, which no longer
    // fits a signed 32-bit integer. The bounds check must not do that multiplication in 32 bits,
    // or the record could appear to fit.
    QByteArray huge;
    WmfBuilder::appendDword(huge, 0x7FFFFFFF);
    WmfBuilder::appendWord(huge, wmf::Rectangle);
    QTest::addRow("record claiming millions of words") << redSquare()
                                                              .rectangle(0, 0, 100, 100)
                                                              .trailing(huge)
                                                              .trailing(QByteArray(8, '\0'))
                                                              .bytes()
                                                       << true << qRgb(255, 0, 0);
    // Unlike a missing end record, which is tolerated, a file shorter than its stated size is
    // refused outright.
    QTest::addRow("file shorter than its header says is refused")
        << redSquare().rectangle(0, 0, 100, 100).bytes().chopped(2) << false << kWhitePixel;
    // The count promises 30000 points, but the six words after it hold just three.
    QTest::addRow("polygon count beyond its record")
        << redSquare().record(wmf::Polygon, {30000, 0, 0, 100, 0, 100, 100}).bytes() << true
        << kWhitePixel;
    // The count is a signed word: read as unsigned, -5 would become 65531 points.
    QTest::addRow("negative polyline count")
        << redSquare().record(wmf::Polyline, {-5, 0, 0, 100, 100}).bytes() << true << kWhitePixel;
    // Two polygons of 30000 points each are announced, with three points following, so the sum of
    // the counts has to be checked as well as the number of polygons.
    QTest::addRow("poly-polygon counts beyond the record")
        << redSquare().record(wmf::PolyPolygon, {2, 30000, 30000, 0, 0, 100, 0, 100, 100}).bytes()
        << true << kWhitePixel;
    // Here even the list of counts is cut short: 60000 are promised and one word follows, so the
    // list must be checked before it is read.
    QTest::addRow("poly-polygon with more polygons than words")
        << redSquare().record(wmf::PolyPolygon, {60000, 3}).bytes() << true << kWhitePixel;
    QTest::addRow("text count beyond its record")
        << redSquare().record(wmf::TextOut, {30000, 0x4141}).bytes() << true << kWhitePixel;
    // In this record the count is the third word, after the y and x position; the single word of
    // text holds two characters, not 30000.
    QTest::addRow("extended text count beyond its record")
        << redSquare().record(wmf::ExtTextOut, {10, 10, 30000, 0, 0x4141}).bytes() << true
        << kWhitePixel;
    QTest::addRow("rectangle with missing parameters")
        << redSquare().record(wmf::Rectangle, {100, 100}).bytes() << true << kWhitePixel;
    // square() has no red brush, so the ignored select leaves the rectangle without any colour
    // that would show on white.
    QTest::addRow("select with a bad index")
        << square().select(60000).rectangle(0, 0, 100, 100).bytes() << true << kWhitePixel;
    // Neither removal may touch the red brush, which redSquare() has already selected. In a 16-bit
    // word -1 reads as 65535 if taken as unsigned.
    QTest::addRow("delete with a bad index then a good select")
        << redSquare().remove(60000).remove(-1).rectangle(0, 0, 100, 100).bytes() << true
        << qRgb(255, 0, 0);
    // A bitmap header with no pixels behind it. At 24 bits per pixel it claims 30000 * 30000 * 3 =
    // 2,700,000,000 bytes, more than a signed 32-bit integer holds, so the size must be rejected
    // before anything is allocated or multiplied in 32 bits.
    QByteArray giantDib;
    WmfBuilder::appendDword(giantDib, 40);
    WmfBuilder::appendDword(giantDib, 30000);
    WmfBuilder::appendDword(giantDib, 30000);
    WmfBuilder::appendWord(giantDib, 1);
    WmfBuilder::appendWord(giantDib, 24);
    // The fields so far take 4 + 4 + 4 + 2 + 2 = 16 bytes; 24 more complete the 40 bytes stated in
    // the first field.
    giantDib.append(QByteArray(24, '\0'));
    QTest::addRow("bitmap claiming 30000 x 30000 pixels")
        << redSquare().stretchDib(0, 0, 100, 100, giantDib, 30000, 30000).bytes() << true
        << kWhitePixel;
    // Rows are padded to a multiple of 4 bytes, so two pixels of 3 bytes take 8 and two rows need
    // 16. After the 40-byte header, 44 bytes leave only 4 of them.
    QTest::addRow("bitmap with fewer pixel bytes than its header says")
        << redSquare()
               .stretchDib(0, 0, 100, 100, testing::dib24({{kRed, kRed}, {kRed, kRed}}).left(44), 2,
                           2)
               .bytes()
        << true << kWhitePixel;
    // The extent is a divisor in the mapping, so zero cannot be taken over; the previous mapping
    // stays and the rectangle still fills the picture.
    QTest::addRow("zero window extent is ignored")
        << redSquare().windowExt(0, 0).rectangle(0, 0, 100, 100).bytes() << true << qRgb(255, 0, 0);
    // The zeros include both denominators, so applying the record would divide by zero.
    QTest::addRow("scale by zero is ignored")
        << redSquare().record(wmf::ScaleWindowExt, {0, 0, 0, 0}).rectangle(0, 0, 100, 100).bytes()
        << true << qRgb(255, 0, 0);
    QTest::addRow("placeable box of 30000 pixels is too large")
        << WmfBuilder().placeable(0, 0, 30000, 30000, 96).end().bytes() << false << QRgb();
    // With no placeable box, no window extent and nothing drawn, there is nothing to take a size
    // from, so the file is refused.
    QTest::addRow("plain file that draws nothing")
        << WmfBuilder().saveDc().restoreDc(-1).end().bytes() << false << QRgb();
}

void TestWmfPlayer::malformedFiles() {
    QFETCH(QByteArray, file);
    QFETCH(bool, loads);
    QFETCH(QRgb, centre);
    QString error;
    // Image and message must agree: a picture comes with an empty message, a refusal with a null
    // image and a reason.
    const QImage image = renderWmf(file, &error);
    QCOMPARE(!image.isNull(), loads);
    QCOMPARE(error.isEmpty(), loads);
    // A refused file has no pixels to read, and its centre value in the table means nothing.
    if (loads) {
        QCOMPARE(pixel(image, image.width() / 2, image.height() / 2), centre);
    }
}

// The class with Q_OBJECT is declared in a .cpp file, so the moc output has to be included after
// it or its meta-object code would be missing at link time.
QTEST_MAIN(TestWmfPlayer)
#include "tst_wmfplayer.moc"
