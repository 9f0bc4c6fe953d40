// SPDX-License-Identifier: GPL-3.0-or-later
// The enhanced metafile player: sizes, refusals, mapping, clipping, hostile files, the exact
// points kept for snapping, and drawing a part again magnified.
#include "picture/PictureLimits.h"
#include "picture/emf/EmfDocument.h"
#include "picture/tst_emfbuilder.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QtTest>
#include <cmath>

using picture::PictureDocumentPtr;
using picture::PictureRefusal;
using Refusal = std::optional<picture::PictureRefusal>;
using testing::EmfBuilder;
using testing::emfColor;

// Builds small metafiles in memory with EmfBuilder, loads them through loadEmfDocument and judges
// the outcome by refusal code, picture size, exact pixel colours or the points kept for snapping.
// Most tests are data driven: a _data slot fills named columns with file bytes and the expected
// result, and its partner fetches them once per row. Fills are pure red with no outline, so
// counting red pixels measures the painted area exactly. The declaration here lets a
// PictureRefusal travel through a test column, which Qt stores as a QVariant.
Q_DECLARE_METATYPE(picture::PictureRefusal)

namespace {

// Metafile colours keep red in the lowest byte, so this is 0x000000FF, while a QRgb keeps red in
// the third byte. Pixels must therefore be compared with qRgb values and not with these constants.
constexpr quint32 kRed = emfColor(255, 0, 0);
constexpr quint32 kBlue = emfColor(0, 0, 255);
// Stock objects are numbered with the top bit set, 8 being the null pen and 5 the null brush. As
// an int the value is negative, but EmfBuilder::record cuts each word back to 32 bits, which
// restores the same bit pattern in the file.
constexpr int kNullPen = 0x80000008;
constexpr int kNullBrush = 0x80000005;

// A builder whose records draw with no outline and a red fill (object 1).
EmfBuilder redFill(int width, int height) {
    EmfBuilder builder(width, height);
    // The null pen matters for the counts: a default black outline would take the border pixels
    // away from the red area.
    builder.brush(1, 0, kRed).select(1).select(kNullPen);
    return builder;
}

PictureDocumentPtr load(const QByteArray &bytes, Refusal *error = nullptr) {
    return picture::emf::loadEmfDocument(bytes, error);
}

bool isRed(const QImage &image, int x, int y) {
    // The match is exact, so a pixel blended by smoothing at an edge counts as neither red nor
    // white.
    return image.pixel(x, y) == qRgb(255, 0, 0);
}

bool isWhite(const QImage &image, int x, int y) {
    return image.pixel(x, y) == qRgb(255, 255, 255);
}

int countRed(const QImage &image) {
    int count = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            count += isRed(image, x, y) ? 1 : 0;
        }
    }
    return count;
}

bool hasPoint(const std::vector<QPointF> &points, const QPointF &wanted) {
    for (const QPointF &p : points) {
        // The tolerance of a millionth of a pixel absorbs floating point rounding but still fails
        // any point that was rounded to a whole pixel.
        if (std::abs(p.x() - wanted.x()) < 1e-6 && std::abs(p.y() - wanted.y()) < 1e-6) {
            return true;
        }
    }
    return false;
}

QByteArray rleBitmapInfo(int width, int height) {
    QByteArray info;
    // The header is 40 bytes and two palette entries of 4 bytes follow, 48 in all. Callers rely on
    // this layout when they overwrite the width at byte 4, the height at byte 8 or the last 8
    // bytes of palette.
    EmfBuilder::appendDword(info, 40);
    EmfBuilder::appendDword(info, quint32(width));
    EmfBuilder::appendDword(info, quint32(height));
    EmfBuilder::appendWord(info, 1);
    EmfBuilder::appendWord(info, 8);
    EmfBuilder::appendDword(info, 1); // BI_RLE8
    info.append(QByteArray(12, '\0'));
    EmfBuilder::appendDword(info, 2); // two colours
    EmfBuilder::appendDword(info, 0);
    // Entry 0 is the colour of index 0 and entry 1 that of index 1, so a run of index 1 paints red
    // and the colour order here decides what the tests count.
    EmfBuilder::appendDword(info, 0x00FFFFFF); // white
    EmfBuilder::appendDword(info, 0x00FF0000); // red (blue, green, red, reserved)
    return info;
}

} // namespace

class TestEmfPlayer : public QObject {
    Q_OBJECT

private slots:
    void sniffsByContent_data();
    void sniffsByContent();
    void loadsAtNaturalSize_data();
    void loadsAtNaturalSize();
    void refusesBadFiles_data();
    void refusesBadFiles();
    void mapsCoordinates_data();
    void mapsCoordinates();
    void clips_data();
    void clips();
    void paintsWithBrushes_data();
    void paintsWithBrushes();
    void survivesHostileFiles_data();
    void survivesHostileFiles();
    void keepsLargePatternsWithinAnAllowance();
    void pathStopsGrowingAtItsLimit();
    void stopsWhenTheBudgetIsSpent_data();
    void stopsWhenTheBudgetIsSpent();
    void decodesOnlyWholeBitmaps_data();
    void decodesOnlyWholeBitmaps();
    void keepsExactPointsForSnapping_data();
    void keepsExactPointsForSnapping();
    void drawsAPartMagnifiedAndSharp();
    void drawsOnlyTheTargetAndKeepsThePainter();
    void drawsTheEmfRecordsOfADualFile();
    void drawsText();
};

void TestEmfPlayer::sniffsByContent_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("emf");
    QTest::newRow("an enhanced metafile") << redFill(10, 10).rectangle(0, 0, 5, 5).build() << true;
    QTest::newRow("a PNG") << QByteArray("\x89PNG\r\n\x1a\n", 8).append(100, '\0') << false;
    QByteArray wrongSignature = redFill(10, 10).build();
    // The signature follows the type and size (8 bytes), the bounds (16) and the frame (16), which
    // puts its first byte at offset 40.
    wrongSignature[40] = 'X';
    QTest::newRow("header record without the signature") << wrongSignature << false;
    // The first 60 bytes still hold the right record type and signature, so this row is turned
    // down for its length alone: the header record is 108 bytes.
    QTest::newRow("fewer bytes than a header") << redFill(10, 10).build().left(60) << false;
}

void TestEmfPlayer::sniffsByContent() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, emf);
    QCOMPARE(picture::emf::looksLikeEmf(bytes), emf);
}

void TestEmfPlayer::loadsAtNaturalSize_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    // The builder rounds the frame to whole hundredths of a millimetre: 200 px is 5291.67, stored
    // as 5292. Going back gives 200.01 px, so the size must be rounded to the nearest pixel and
    // not up.
    QTest::newRow("frame of 200 x 100 px at 96 dpi")
        << redFill(200, 100).rectangle(0, 0, 10, 10).build() << QSize(200, 100);
    // 50.8 mm x 25.4 mm is 2 x 1 inches: 192 x 96 px, whatever the recording device.
    QTest::newRow("frame in 0.01 mm on a 300 dpi device") << redFill(10, 10)
                                                                 .frame(0, 0, 5080, 2540)
                                                                 .device(2480, 3508, 210, 297)
                                                                 .rectangle(0, 0, 100, 100)
                                                                 .build()
                                                          << QSize(192, 96);
    // 2540 hundredths of a millimetre is one inch, or 96 px. The frame ends at the origin, so the
    // size must come from the difference of its edges and the drawing has to be shifted by its top
    // left corner.
    QTest::newRow("frame not at the origin")
        << redFill(10, 10).frame(-2540, -2540, 0, 0).rectangle(-96, -96, 0, 0).build()
        << QSize(96, 96);
    // Header bounds are inclusive, 0 to 63 and 0 to 31 here, so one is added to each difference to
    // get 64 x 32.
    QTest::newRow("no frame: the bounds in device pixels")
        << redFill(64, 32).frame(0, 0, 0, 0).rectangle(0, 0, 10, 10).build() << QSize(64, 32);
}

void TestEmfPlayer::loadsAtNaturalSize() {
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    // Starts with a refusal on purpose: the later check that it is empty then shows that a
    // successful load clears it.
    Refusal error = PictureRefusal::Malformed;
    const PictureDocumentPtr document = load(bytes, &error);
    QVERIFY(document);
    QVERIFY(!error);
    QCOMPARE(document->size(), size);
    QVERIFY(document->isVector());
    // The pixel helpers compare against opaque qRgb values, which suits a 32-bit format without an
    // alpha channel.
    QCOMPARE(document->image().format(), QImage::Format_RGB32);
}

void TestEmfPlayer::refusesBadFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<PictureRefusal>("error");
    const QByteArray good = redFill(50, 50).rectangle(0, 0, 20, 20).build();
    // Cuts the 20 bytes of the end record and 4 bytes of the rectangle before it, while the header
    // still states the full length.
    QTest::newRow("truncated: shorter than its header says")
        << good.left(good.size() - 24) << PictureRefusal::Malformed;
    QTest::newRow("claims more bytes than it has")
        << redFill(50, 50).rectangle(0, 0, 20, 20).claimFileBytes(1 << 20).build()
        << PictureRefusal::Malformed;
    QByteArray headerPastEnd = good;
    // Bytes 4 and 5 are the low half of the header record's size, so 108 becomes 0xFFF0, or 65520,
    // far more than the file holds.
    headerPastEnd[4] = char(0xF0);
    headerPastEnd[5] = char(0xFF);
    QTest::newRow("header record longer than the file")
        << headerPastEnd << PictureRefusal::Malformed;
    QTest::newRow("wrong content: a Windows metafile")
        << QByteArray::fromHex("d7cdc69a0000000000000a000a00a0050000").append(100, '\0')
        << PictureRefusal::NotThisKind;
    QTest::newRow("wrong content: text") << QByteArray(200, 'a') << PictureRefusal::NotThisKind;
    // 171 inches at 96 px each is 16416 px, just above the width limit of 16384.
    QTest::newRow("bomb: frame wider than 16384 px")
        << redFill(10, 10).frame(0, 0, 2540 * 171, 2540).rectangle(0, 0, 5, 5).build()
        << PictureRefusal::TooLarge;
    // The width comes to 16383.8 and rounds to exactly 16384, so it is the height of 17000 that
    // takes this picture over the limit.
    QTest::newRow("bomb: frame of 16384 x 17000 px")
        << redFill(10, 10).frame(0, 0, 433487, 449792).rectangle(0, 0, 5, 5).build()
        << PictureRefusal::TooLarge;
    // The width is 4294967294 units, which does not fit a signed 32-bit integer. Subtracting the
    // edges as int would overflow and could yield a small or negative size that passes the limit.
    QTest::newRow("bomb: frame across the whole 32-bit range")
        << redFill(10, 10).frame(-2147483647, 0, 2147483647, 100).rectangle(0, 0, 5, 5).build()
        << PictureRefusal::TooLarge;
    // The brush and selections in this file are state only, and a file whose records change state
    // without drawing is refused like a blank one.
    QTest::newRow("empty: no records draw") << redFill(50, 50).build() << PictureRefusal::Empty;
    QTest::newRow("empty: EMF+ records only")
        << EmfBuilder(50, 50).emfPlusComment(0x4001).emfPlusComment(0x401B).build()
        << PictureRefusal::Empty;
    // The builder always writes proper bounds, so the 16 bytes at offset 8 are replaced afterwards
    // by left and top of 10 with right and bottom of 0. With the frame zero as well, nothing is
    // left to take a size from.
    QTest::newRow("empty: neither frame nor bounds")
        << redFill(50, 50)
               .frame(0, 0, 0, 0)
               .rectangle(0, 0, 5, 5)
               .build()
               .replace(8, 16, QByteArray::fromHex("0a0000000a0000000000000000000000"))
        << PictureRefusal::Empty;
}

void TestEmfPlayer::refusesBadFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(PictureRefusal, error);
    // Starts empty, so the check below proves that a failed load fills in a reason and does not
    // merely return null.
    Refusal got;
    QVERIFY(!load(bytes, &got));
    QVERIFY(got);
    QCOMPARE(*got, error);
}

// In most rows the outside point lies where the shape would land if the mapping under test were
// ignored or misread, so a wrong mapping tends to fail both checks at once.
void TestEmfPlayer::mapsCoordinates_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QPoint>("inside");
    QTest::addColumn<QPoint>("outside");
    QTest::newRow("device pixels (MM_TEXT)")
        << redFill(100, 100).rectangle(10, 10, 30, 30).build() << QPoint(20, 20) << QPoint(35, 20);
    // The window origin is subtracted: 10 to 30 less -50 gives 60 to 80, which holds x = 70 and
    // leaves x = 20 white.
    QTest::newRow("window origin moves the drawing")
        << redFill(100, 100).windowOrg(-50, 0).rectangle(10, 10, 30, 30).build() << QPoint(70, 20)
        << QPoint(20, 20);
    QTest::newRow("anisotropic: window 1000 to viewport 100") << redFill(100, 100)
                                                                     .mapMode(8)
                                                                     .windowExt(1000, 1000)
                                                                     .viewportExt(100, 100)
                                                                     .rectangle(600, 600, 800, 800)
                                                                     .build()
                                                              << QPoint(70, 70) << QPoint(50, 50);
    // The negative window height turns y round and the viewport origin brings it back into view: y
    // becomes 100 - y, so 10 to 30 lands on 70 to 90.
    QTest::newRow("anisotropic with y up") << redFill(100, 100)
                                                  .mapMode(8)
                                                  .windowExt(100, -100)
                                                  .viewportExt(100, 100)
                                                  .viewportOrg(0, 100)
                                                  .rectangle(10, 10, 30, 30)
                                                  .build()
                                           << QPoint(20, 80) << QPoint(20, 20);
    // The viewport of 100 x 50 is narrowed to 50 x 50 so both axes share the scale 0.5. The
    // rectangle's x range 80 to 100 lands on 40 to 50, while stretching each axis by itself would
    // leave it at 90.
    QTest::newRow("isotropic keeps units square") << redFill(100, 100)
                                                         .mapMode(7)
                                                         .windowExt(100, 100)
                                                         .viewportExt(100, 50)
                                                         .rectangle(80, 10, 100, 30)
                                                         .build()
                                                  << QPoint(45, 10) << QPoint(90, 10);
    // 0.01 mm, y up: 10 mm right of and 10 mm above the origin at the bottom-left corner.
    QTest::newRow("MM_HIMETRIC") << redFill(200, 200)
                                        .mapMode(3)
                                        .viewportOrg(0, 200)
                                        .rectangle(1000, 1000, 1500, 1500)
                                        .build()
                                 << QPoint(47, 200 - 47) << QPoint(30, 200 - 30);
    // Units of 0.1 mm, so 100 to 150 is the same 10 to 15 mm as in the row before: about 37.8 to
    // 56.7 px, measured up from the bottom.
    QTest::newRow("MM_LOMETRIC")
        << redFill(200, 200).mapMode(2).viewportOrg(0, 200).rectangle(100, 100, 150, 150).build()
        << QPoint(47, 200 - 47) << QPoint(30, 200 - 30);
    QTest::newRow("world transform: scale and translate")
        << redFill(100, 100).worldTransform(2, 0, 0, 2, 50, 0).rectangle(5, 5, 15, 15).build()
        << QPoint(75, 15) << QPoint(15, 15);
    // The matrix gives x' = 100 - y and y' = x. The rectangle's x 10 to 30 and y 10 to 20 become x
    // 80 to 90 and y 10 to 30.
    QTest::newRow("world transform: rotation by 90 degrees")
        << redFill(100, 100).worldTransform(0, 1, -1, 0, 100, 0).rectangle(10, 10, 30, 20).build()
        << QPoint(85, 20) << QPoint(20, 15);
    // In mode 2 the new matrix acts before the one already set: 5 doubled plus 50 is 60. The other
    // order would give (5 + 50) x 2 = 110, outside the picture.
    QTest::newRow("modify world transform: left multiply")
        << redFill(100, 100)
               .worldTransform(1, 0, 0, 1, 50, 0)
               .modifyWorldTransform(2, 0, 0, 2, 0, 0, 2)
               .rectangle(5, 5, 15, 15)
               .build()
        << QPoint(75, 15) << QPoint(15, 15);
    // -1 names the most recently saved state, so the shift of 50 made after saving is undone and
    // the rectangle stays at 10 to 30.
    QTest::newRow("restore brings back the mapping") << redFill(100, 100)
                                                            .saveDc()
                                                            .windowOrg(-50, 0)
                                                            .restoreDc(-1)
                                                            .rectangle(10, 10, 30, 30)
                                                            .build()
                                                     << QPoint(20, 20) << QPoint(70, 20);
    // The record is dropped whole and the mapping before it stays, so the rectangle lands at 10 to
    // 30 unscaled.
    QTest::newRow("NaN world transform is ignored")
        << redFill(100, 100).worldTransform(NAN, 0, 0, 1, 0, 0).rectangle(10, 10, 30, 30).build()
        << QPoint(20, 20) << QPoint(35, 20);
}

void TestEmfPlayer::mapsCoordinates() {
    QFETCH(QByteArray, bytes);
    QFETCH(QPoint, inside);
    QFETCH(QPoint, outside);
    const PictureDocumentPtr document = load(bytes);
    QVERIFY(document);
    QVERIFY(isRed(document->image(), inside.x(), inside.y()));
    QVERIFY(isWhite(document->image(), outside.x(), outside.y()));
}

void TestEmfPlayer::clips_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("redPixels");
    QTest::newRow("intersect clip rect")
        << redFill(100, 100).intersectClip(0, 0, 10, 10).rectangle(0, 0, 100, 100).build() << 100;
    // 20 x 20 less the excluded 10 x 10 corner leaves 300.
    QTest::newRow("exclude clip rect")
        << redFill(20, 20).excludeClip(0, 0, 10, 10).rectangle(0, 0, 20, 20).build() << 300;
    // The clip's y range 0 to 10 maps to 100 down to 90, upside down. It must be put in order
    // without gaining or losing an edge row, or the count would not be exactly 100.
    QTest::newRow("intersect clip rect under y up") << redFill(100, 100)
                                                           .mapMode(8)
                                                           .windowExt(100, -100)
                                                           .viewportExt(100, 100)
                                                           .viewportOrg(0, 100)
                                                           .intersectClip(0, 0, 10, 10)
                                                           .rectangle(0, 0, 100, 100)
                                                           .build()
                                                    << 100;
    // Out of order and overlapping: the clip is their union, 2 bands of 40 x 20.
    QTest::newRow("region rectangles out of order and overlapping")
        << redFill(100, 100)
               .selectClipRegion({QRect(0, 50, 40, 20), QRect(0, 0, 30, 20), QRect(10, 0, 30, 20)},
                                 5)
               .rectangle(0, 0, 100, 100)
               .build()
        << 1600;
    {
        // 2100 one-pixel strips the picture's height: few enough rectangles, but rectangles
        // times rows past what Qt's clip buffers should hold, so the clip is their bounds.
        std::vector<QRect> strips;
        for (int i = 0; i < 2100; ++i) {
            // Strips sit two pixels apart with a one-pixel gap. The last starts at x = 4198, so
            // the bounds are 4199 wide, and the expected count includes the gaps that an exact
            // clip would leave white.
            strips.emplace_back(2 * i, 0, 1, 2100);
        }
        QTest::newRow("clip of too many rows of rectangles clips by its bounds")
            << redFill(4200, 2100).selectClipRegion(strips, 5).rectangle(0, 0, 4200, 2100).build()
            << 4199 * 2100;
    }
    // A copy (mode 5) with zero bytes of region data means no clip at all, not an empty one, so
    // all 400 pixels are painted.
    QTest::newRow("region reset by an empty copy") << redFill(20, 20)
                                                          .selectClipRegion({QRect(0, 0, 5, 5)}, 5)
                                                          .record(75, {0, 5})
                                                          .rectangle(0, 0, 20, 20)
                                                          .build()
                                                   << 400;
    QTest::newRow("clip restored with the state") << redFill(20, 20)
                                                         .saveDc()
                                                         .intersectClip(0, 0, 5, 5)
                                                         .restoreDc(-1)
                                                         .rectangle(0, 0, 20, 20)
                                                         .build()
                                                  << 400;
    // Between beginPath and endPath the rectangle only adds to the path. The later one is painted
    // through it, so 10 x 10 pixels turn red.
    QTest::newRow("clip path") << redFill(20, 20)
                                      .beginPath()
                                      .rectangle(0, 0, 10, 10)
                                      .endPath()
                                      .selectClipPath(5)
                                      .rectangle(0, 0, 20, 20)
                                      .build()
                               << 100;
    // Mode 2 joins the path to the present clip: two separate 5 x 5 squares, 25 + 25 pixels.
    // Replacing the clip by the path would give only 25.
    QTest::newRow("clip path joined to a region") << redFill(20, 20)
                                                         .selectClipRegion({QRect(0, 0, 5, 5)}, 5)
                                                         .beginPath()
                                                         .rectangle(10, 10, 15, 15)
                                                         .endPath()
                                                         .selectClipPath(2)
                                                         .rectangle(0, 0, 20, 20)
                                                         .build()
                                                  << 50;
    // The ellipse covers the whole picture, so taking it away (mode 4) leaves no clip area. The
    // test still expects a document: drawing records that are wholly clipped do not make the file
    // count as empty.
    QTest::newRow("clip path far larger than the picture, taken away")
        << redFill(20, 20)
               .selectClipRegion({QRect(0, 0, 20, 20)}, 5)
               .beginPath()
               .ellipse(-10000000, -10000000, 10000000, 10000000)
               .endPath()
               .selectClipPath(4)
               .rectangle(0, 0, 20, 20)
               .build()
        << 0;
    // The record names its brush by index, so none is selected here. The areas are 4 x 5 and 2 x
    // 2, 24 pixels together.
    QTest::newRow("fill region with a brush")
        << EmfBuilder(20, 20)
               .brush(1, 0, kRed)
               .fillRegion({QRect(0, 0, 4, 5), QRect(10, 10, 2, 2)}, 1)
               .build()
        << 24;
}

void TestEmfPlayer::clips() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, redPixels);
    const PictureDocumentPtr document = load(bytes);
    QVERIFY(document);
    QCOMPARE(countRed(document->image()), redPixels);
}

void TestEmfPlayer::paintsWithBrushes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("redPixels");
    // An 8 x 8 monochrome brush of 0 bits: it paints in the background colour set when it is
    // used, not when it was made.
    QByteArray mono;
    // Offsets count from the start of the record, so the bitmap header sits at 8 + 24 = 32 and the
    // bits at 32 + 40 = 72. A row of 8 one-bit pixels is padded to 4 bytes, which makes 32 bytes
    // for 8 rows.
    for (const int value : {3, 2, 32, 40, 72, 32, 40, 8, 8, 0x10001, 0, 0, 0, 0, 0, 0}) {
        EmfBuilder::appendDword(mono, quint32(value));
    }
    mono.append(QByteArray(32, '\0'));
    // The background colour is set to red after the brush has been made and selected. Resolving
    // the colour at either earlier step would paint no red.
    QTest::newRow("monochrome brush in the colours of the moment") << EmfBuilder(20, 20)
                                                                          .raw(93, mono)
                                                                          .select(3)
                                                                          .select(kNullPen)
                                                                          .record(25, {kRed})
                                                                          .rectangle(0, 0, 10, 10)
                                                                          .build()
                                                                   << 100;
    // The destination is 5 x 4 pixels at (2, 2), hence 20. The source fields are all zero and the
    // raster operation copies the brush, so the blit must not be skipped for want of a bitmap.
    QTest::newRow("blit without a source fills with the brush")
        << redFill(20, 20)
               .record(76, {0, 0, 5,          5, 2, 2, 5, 4, 0x00F00021, 0, 0, 0x3F800000,
                            0, 0, 0x3F800000, 0, 0, 0, 0, 0, 0,          0, 0})
               .build()
        << 20;
    QTest::newRow("null brush draws nothing")
        << redFill(20, 20).select(kNullBrush).rectangle(0, 0, 10, 10).build() << 0;
    // The four corners give exactly 10 x 10 pixels, so the right and bottom edges are not painted,
    // as with a rectangle.
    QTest::newRow("polygon with a winding fill")
        << redFill(20, 20)
               .record(19, {2})
               .poly16(86, {QPoint(0, 0), QPoint(10, 0), QPoint(10, 10), QPoint(0, 10)})
               .build()
        << 100;
}

void TestEmfPlayer::paintsWithBrushes() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, redPixels);
    const PictureDocumentPtr document = load(bytes);
    if (redPixels == 0 && !document) {
        return; // drawing nothing visible may leave nothing to show
    }
    QVERIFY(document);
    // A row that expects no red but does get a document is still counted here, so a null brush
    // that painted would be caught.
    QCOMPARE(countRed(document->image()), redPixels);
}

// 600 pattern brushes of 1024 square each (a few bytes of run-length bits that fill the whole
// pattern with its first colour) would keep 2.4 GiB of patterns in the object table. The
// patterns are kept within one allowance; the brushes past it paint their fallback colour.
void TestEmfPlayer::keepsLargePatternsWithinAnAllowance() {
    constexpr int kBrushes = 600;
    constexpr int kSide = 1024;
    // 1024 x 1024 pixels of 4 bytes is 4 MiB a pattern. Dividing the allowance by it gives the
    // number of brushes that keep their pattern, so the test follows the limit if it changes.
    const qint64 perPattern = qint64(kSide) * kSide * 4;
    const int kept = int(picture::kMaxMetafileKeptBitmapBytes / perPattern);
    // Guards the test's own premise: at least two brushes fit, so the first and the last kept one
    // differ, and at least one does not.
    QVERIFY(kept > 1 && kept < kBrushes);
    QByteArray info = rleBitmapInfo(kSide, kSide);
    // Pixels the run-length data never writes stay at index 0, so red has to be the first palette
    // entry here, the reverse of what the helper builds.
    info.replace(info.size() - 8, 8, QByteArray::fromHex("0000ff00ffffff00")); // red first
    // The length is given because the data begins with a zero byte, where a C string would end.
    const QByteArray endOfBitmap("\0\1", 2);
    EmfBuilder b(3 * 20, 20);
    b.select(kNullPen);
    for (int i = 1; i <= kBrushes; ++i) {
        QByteArray fields;
        // Brush number, colour use, then offset and size of the header and of the bits. The header
        // starts after 8 bytes of type and size and these 24 bytes, at 32.
        for (const qint64 word : {qint64(i), qint64(0), qint64(32), qint64(info.size()),
                                  qint64(32 + info.size()), qint64(endOfBitmap.size())}) {
            EmfBuilder::appendDword(fields, quint32(word));
        }
        b.raw(94, fields + info + endOfBitmap); // EMR_CREATEDIBPATTERNBRUSHPT
    }
    b.select(1).rectangle(0, 0, 20, 20);
    // The three squares probe both sides of the limit: the first brush, the last one that fits and
    // the first one past it.
    b.select(kept).rectangle(20, 0, 40, 20);
    b.select(kept + 1).rectangle(40, 0, 60, 20);
    Refusal error;
    const PictureDocumentPtr doc = load(b.build(), &error);
    QVERIFY(doc);
    const QImage &image = doc->image();
    QVERIFY(isRed(image, 10, 10));
    QVERIFY(isRed(image, 30, 10));
    // The brush past the allowance is still a usable object, painting plain mid grey in place of
    // its pattern.
    QCOMPARE(image.pixelColor(50, 10), QColor(128, 128, 128));
}

// A path that would pass its element limit keeps what came before the part that did not fit,
// and takes nothing after it: a figure of a million points inside BEGINPATH would otherwise be
// held (and its outline built) whole, as would 175,000 arcs of ten turns each.
void TestEmfPlayer::pathStopsGrowingAtItsLimit() {
    // The run without the flood is the control: it shows that the second rectangle normally joins
    // the path, so its absence in the other run is the limit's doing.
    for (const bool flooded : {false, true}) {
        EmfBuilder b = redFill(60, 60);
        b.record(59, {}).rectangle(0, 0, 20, 20); // EMR_BEGINPATH
        if (flooded) {
            // The figure has as many points as a path may have elements, and the first rectangle
            // has already used some, so it cannot fit whole.
            const qint64 points = picture::kMaxMetafilePathElements;
            QByteArray fields;
            EmfBuilder::appendRect(fields, QRect(0, 0, 4, 4));
            EmfBuilder::appendDword(fields, quint32(points));
            for (qint64 i = 0; i < points; ++i) { // a zig-zag: repeated points are no elements
                // The points alternate between x = 2 and x = 3 at y = 2, inside the first
                // rectangle and well away from both pixels checked below.
                EmfBuilder::appendWord(fields, quint16(2 + i % 2));
                EmfBuilder::appendWord(fields, 2);
            }
            b.raw(89, fields); // EMR_POLYLINETO16
        }
        b.rectangle(30, 30, 50, 50).record(60, {}).record(62, {0, 0, 60, 60}); // end, fill
        Refusal error;
        const PictureDocumentPtr doc = load(b.build(), &error);
        QVERIFY(doc);
        QVERIFY(isRed(doc->image(), 10, 10));
        // The second rectangle is small, but once a part has been turned away the path takes
        // nothing more, so its middle stays unpainted in the flooded run.
        QCOMPARE(isRed(doc->image(), 40, 40), !flooded);
    }
}

void TestEmfPlayer::survivesHostileFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("redPixels"); // -1: any

    // The stray bytes claim a record longer than what is left of the file. A claimed length of 0
    // makes the builder write the real one, so the header is valid and only the record is wrong.
    QTest::newRow("record size past the end: what came before stays")
        << redFill(20, 20)
               .rectangle(0, 0, 10, 10)
               .trailing(QByteArray::fromHex("2b000000ff000000"))
               .claimFileBytes(0)
               .build()
        << 100;
    QByteArray lying = redFill(20, 20).build();
    {
        EmfBuilder b = redFill(20, 20);
        QByteArray fields;
        EmfBuilder::appendRect(fields, QRect(0, 0, 1, 1));
        // Only 16 bytes of points follow, room for four of 4 bytes each. The count must be checked
        // against the record before it is used. The record is then passed over, and the rectangle
        // after it gives the 100.
        EmfBuilder::appendDword(fields, 1000000); // points claimed
        for (int i = 0; i < 4; ++i) {
            EmfBuilder::appendDword(fields, 0);
        }
        lying = b.raw(86, fields).rectangle(0, 0, 10, 10).build();
    }
    QTest::newRow("point count beyond the record") << lying << 100;
    // The header announces 1024 handles. Neither the creation nor the selection may write or read
    // past the object table, so the red brush never takes effect.
    QTest::newRow("object index past the table") << EmfBuilder(20, 20)
                                                        .brush(70000, 0, kRed)
                                                        .select(70000)
                                                        .select(kNullPen)
                                                        .rectangle(0, 0, 10, 10)
                                                        .build()
                                                 << 0;
    // The first number is the stock black brush, which replaces the red one. The second names no
    // stock object and has to be ignored, so no red is left.
    QTest::newRow("stock object numbers")
        << redFill(20, 20).select(0x80000004).select(0x8000FFFF).rectangle(0, 0, 10, 10).build()
        << 0;
    {
        EmfBuilder b = redFill(20, 20);
        for (int i = 0; i < 5000; ++i) {
            b.saveDc();
        }
        // Blue is selected after all the saves, so the 100 red pixels show that the two restores
        // bring back the earlier brush even when not every saved state could be held.
        b.brush(2, 0, kBlue).select(2).restoreDc(-5000).restoreDc(1).rectangle(0, 0, 10, 10);
        QTest::newRow("save stack deeper than kept") << b.build() << 100;
    }
    {
        // A checkerboard of excluded rectangles: a clip too intricate to hand over.
        EmfBuilder b = redFill(2000, 2000);
        // 200 rows of 100 squares each, shifted by one on odd rows, so no two share an edge and
        // the clip cannot be simplified by merging.
        for (int y = 0; y < 200; ++y) {
            for (int x = (y % 2); x < 200; x += 2) {
                b.excludeClip(x * 10, y * 10, x * 10 + 10, y * 10 + 10);
            }
        }
        b.rectangle(0, 0, 2000, 2000);
        QTest::newRow("clip of 20000 rectangles") << b.build() << -1;
    }
    {
        EmfBuilder b = redFill(100, 100).mapMode(8).windowExt(1, 1).viewportExt(1, 1);
        for (int i = 0; i < 100; ++i) {
            // Each record multiplies the extent by a millionth. After 100 of them it would be
            // 1e-600, below what a double can hold, so it may reach zero just where the mapping
            // divides by it.
            b.record(32, {1, 1000000, 1, 1000000}); // shrink the window extent without end
        }
        b.intersectClip(0, 0, 10, 10).record(26, {1000000, 1000000}).rectangle(0, 0, 10, 10);
        QTest::newRow("extents scaled toward zero") << b.build() << -1;
    }
    {
        EmfBuilder b = redFill(100, 100).mapMode(8).windowExt(1, 1).viewportExt(1, 1);
        for (int i = 0; i < 100; ++i) {
            // The same steps upwards: 1e600 is beyond the largest double, and a mapping with
            // infinite scale must not be turned into integer clip coordinates.
            b.record(31, {1000000, 1, 1000000, 1}); // and the viewport extent toward infinity
        }
        b.intersectClip(0, 0, 10, 10).record(26, {1000000, 1000000}).rectangle(0, 0, 10, 10);
        QTest::newRow("extents scaled toward infinity") << b.build() << -1;
    }
    // The values are finite but close to the largest float. The 100 pixels show that the transform
    // is not applied and the rectangle lands where it would without it.
    QTest::newRow("huge world transform") << redFill(100, 100)
                                                 .worldTransform(3e38f, 0, 0, 3e38f, 3e38f, 3e38f)
                                                 .rectangle(0, 0, 10, 10)
                                                 .record(26, {5, 5})
                                                 .build()
                                          << 100;
    // The first rectangle alone covers all 10000 pixels, and its width overflows a signed 32-bit
    // integer. The ellipse adds a huge scale on top and cannot change the count.
    QTest::newRow("coordinates at the ends of the range")
        << redFill(100, 100)
               .rectangle(-2147483647, -2147483647, 2147483647, 2147483647)
               .worldTransform(1e8f, 0, 0, 1e8f, 0, 0)
               .ellipse(-2147483647, 0, 2147483647, 10)
               .build()
        << 10000;
    {
        std::vector<QRect> rects;
        for (int i = 0; i < 1000; ++i) {
            // The two multipliers scatter the squares in a fixed pattern, out of order and partly
            // overlapping, and the products stay within an int for 1000 steps.
            rects.emplace_back((i * 7919) % 1000, (i * 104729) % 1000, 3, 3);
        }
        QTest::newRow("region of scattered overlapping rectangles")
            << redFill(1000, 1000).selectClipRegion(rects, 5).rectangle(0, 0, 1000, 1000).build()
            << -1;
    }
    {
        QByteArray region = EmfBuilder::regionData({QRect(0, 0, 10, 10)});
        // The rectangle count is at byte 8 of the region data, so it now reads 65535 with a single
        // rectangle behind it. The expected 400 shows that the region is ignored whole, not
        // clipped to the one that is there.
        region[8] = char(0xFF); // claims more rectangles than the record holds
        region[9] = char(0xFF);
        QByteArray fields;
        EmfBuilder::appendDword(fields, quint32(region.size()));
        EmfBuilder::appendDword(fields, 5);
        fields.append(region);
        QTest::newRow("region claiming more rectangles than it holds")
            << redFill(20, 20).raw(75, fields).rectangle(0, 0, 20, 20).build() << 400;
    }
    {
        EmfBuilder b = redFill(100, 100);
        // The size is near the top of the signed range, so adding an offset to it before the check
        // could overflow and seem to fit.
        b.record(75, {0x7FFFFFF0, 1}); // region size past the record
        b.rectangle(0, 0, 10, 10);
        QTest::newRow("region size past the record") << b.build() << 100;
    }
    // At two bytes a character the claimed text is 0xFFFFFFFE bytes long, and adding its offset of
    // 76 wraps in 32 bits. The check needs wider arithmetic, and the rectangle afterwards must
    // still be painted.
    QTest::newRow("text with a character count past the record")
        << redFill(20, 20)
               .font(2, -12, QStringLiteral("Arial"))
               .select(2)
               .record(84, {0, 0, 1, 1, 1, 0, 0, 0, 0, 0x7FFFFFFF, 76, 0, 0, 0, 0, 0, 0})
               .rectangle(0, 0, 10, 10)
               .build()
        << 100;
    {
        // Font resolution is slow; new fonts are paid for and their number is capped.
        EmfBuilder b = redFill(200, 200);
        for (int i = 0; i < 3000; ++i) {
            // Object 2 is made anew on each pass under another face name, so a font kept from the
            // pass before is of no use.
            b.font(2, -12, QStringLiteral("Face %1").arg(i))
                .select(2)
                .textOut(0, 0, QStringLiteral("x"));
        }
        // Placed well below the text. Its 100 red pixels show that running out of fonts ends
        // neither the playing nor the drawing of other shapes.
        b.rectangle(0, 100, 10, 110);
        QTest::newRow("3000 distinct font faces") << b.build() << 100;
    }
}

void TestEmfPlayer::survivesHostileFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, redPixels);
    const PictureDocumentPtr document = load(bytes);
    if (redPixels < 0) {
        return; // finishing without a fault is the whole check
    }
    // Having no document is accepted only where no red was expected. A row that promises pixels
    // must load.
    QVERIFY(document ? true : redPixels == 0);
    if (document) {
        QCOMPARE(countRed(document->image()), redPixels);
    }
}

// Each row is a file whose records cost far more to draw than to store, each straining a different
// part of the drawing. A new kind of cost that the player must pay for belongs here as a row.
void TestEmfPlayer::stopsWhenTheBudgetIsSpent_data() {
    QTest::addColumn<QByteArray>("bytes");
    {
        // XOR fills over the largest picture: billions of pixels from a small file.
        EmfBuilder b = redFill(4096, 4096);
        b.rop2(7);
        for (int i = 0; i < 200; ++i) {
            // One fill is 4096 x 4096, about 16.8 million pixels, so 200 of them come to some 3.4
            // billion. With XOR each depends on the one before, so none can be skipped as painted
            // over.
            b.rectangle(0, 0, 4096, 4096);
        }
        QTest::newRow("full-picture XOR fills") << b.build();
    }
    {
        EmfBuilder b = redFill(2000, 2000);
        std::vector<QRect> rects;
        for (int i = 0; i < 20000; ++i) {
            // 200 columns by 100 rows of 5 x 5 squares. A fill covers just 500000 pixels, so the
            // cost to be counted is the 3 million rectangles of all 150 fills.
            rects.emplace_back((i % 200) * 10, (i / 200) * 10, 5, 5);
        }
        for (int i = 0; i < 150; ++i) {
            b.fillRegion(rects, 1);
        }
        QTest::newRow("fill region x150 on 20000 rectangles") << b.build();
    }
    {
        // Qt sets a clip up again each time it changes; a complex one costs each time.
        std::vector<QRect> rects;
        for (int i = 0; i < 8000; ++i) {
            rects.emplace_back((i % 100) * 20, (i / 100) * 20, 10, 10);
        }
        EmfBuilder b = redFill(2000, 2000);
        b.selectClipRegion(rects, 5);
        for (int i = 0; i < 20000; ++i) {
            b.saveDc()
                .excludeClip(i % 2000, 0, i % 2000 + 1, 1)
                .rectangle(0, 0, 2000, 2000)
                .restoreDc(-1);
        }
        QTest::newRow("complex clip region set up again and again") << b.build();
    }
    {
        EmfBuilder b = redFill(4096, 4096);
        b.beginPath();
        for (int i = 0; i < 200; ++i) {
            b.ellipse((i * 37) % 4096, (i * 91) % 4096, (i * 37) % 4096 + 1500,
                      (i * 91) % 4096 + 1500);
        }
        b.endPath().selectClipPath(5);
        for (int i = 0; i < 2000; ++i) {
            b.saveDc()
                .intersectClip(0, 0, 4096 - i, 4096)
                .rectangle(0, 0, 4096, 4096)
                .restoreDc(-1);
        }
        QTest::newRow("complex clip path set up again and again") << b.build();
    }
    {
        // Qt sets a clip path up as soon as it is handed over: bringing one back by RESTOREDC
        // costs, drawn through or not.
        EmfBuilder b = redFill(4096, 4096);
        // The small square is drawn before the clip is set, so the file has something to show
        // although nothing is drawn through the clip path.
        b.rectangle(0, 0, 10, 10).beginPath();
        for (int i = 0; i < 200; ++i) {
            b.ellipse((i * 37) % 4096, (i * 91) % 4096, (i * 37) % 4096 + 1500,
                      (i * 91) % 4096 + 1500);
        }
        b.endPath().selectClipPath(5);
        for (int i = 0; i < 20000; ++i) {
            // There is no drawing at all in this loop, so a budget charged by drawing records
            // alone would never run out.
            b.saveDc().restoreDc(-1);
        }
        QTest::newRow("clip path brought back by 20000 RESTOREDC") << b.build();
    }
    {
        // A hatch with an opaque background takes Qt's slow path.
        std::vector<QRect> rects;
        for (int i = 0; i < 8000; ++i) {
            rects.emplace_back((i % 100) * 40, (i / 100) * 50, 20, 25);
        }
        EmfBuilder b(4096, 4096);
        // The clip is 8000 separate rectangles and the fill is hatched, so the price of a fill
        // depends on the kind of brush and on the clip as well as on the area.
        b.brush(1, 2, kRed, 3).select(1).select(kNullPen).selectClipRegion(rects, 5);
        for (int i = 0; i < 2000; ++i) {
            b.rectangle(0, 0, 4096, 4096);
        }
        QTest::newRow("hatched fills through a complex clip") << b.build();
    }
    {
        // Polygons of tall zig-zag edges: the raster engine's work on each row grows with the
        // square of the edges it crosses, seconds each over the largest picture, whatever their
        // small area.
        EmfBuilder b = redFill(4096, 4096);
        // Leaves something visible even if the first polygon is already too dear to draw, since
        // the test requires a document.
        b.rectangle(0, 0, 10, 10);
        for (int polygon = 0; polygon < 20; ++polygon) {
            QByteArray fields;
            EmfBuilder::appendRect(fields, QRect(0, 0, 4096, 4096));
            constexpr int kPoints = 2000;
            EmfBuilder::appendDword(fields, kPoints);
            for (int i = 0; i < kPoints; ++i) {
                // Points step two pixels to the right and swing between the top and bottom rows,
                // so nearly every one of 4096 rows is crossed by about 2000 edges.
                EmfBuilder::appendDword(fields, quint32(i * 2 + polygon));
                EmfBuilder::appendDword(fields, i % 2 == 0 ? 0 : 4095);
            }
            b.raw(3, fields); // EMR_POLYGON
        }
        QTest::newRow("zig-zag polygons over the largest picture") << b.build();
    }
}

void TestEmfPlayer::stopsWhenTheBudgetIsSpent() {
    QFETCH(QByteArray, bytes);
    const PictureDocumentPtr document = load(bytes);
    QVERIFY(document);
    // The base document has no notion of being cut short, so the concrete type is needed to ask
    // for it.
    const auto *emf = dynamic_cast<const picture::emf::EmfDocument *>(document.get());
    QVERIFY(emf);
    // Running out of budget is not a refusal: the document is delivered with what was drawn so far
    // and marked as incomplete.
    QVERIFY(emf->incomplete());
    // A magnified drawing stops where loading did, rather than drawing more.
    QImage part(64, 64, QImage::Format_RGB32);
    QPainter painter(&part);
    document->draw(painter, QRectF(0, 0, 64, 64), QRectF(0, 0, 8, 8));
}

void TestEmfPlayer::decodesOnlyWholeBitmaps_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("redPixels");
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    // The 4 x 4 source is stretched to twice its size, 8 x 8 = 64 pixels, and all stay pure red
    // because smoothing one colour gives the same colour.
    QTest::newRow("32-bit bitmap")
        << EmfBuilder(20, 20).stretchImage(QRect(0, 0, 8, 8), red).build() << 64;
    // RLE8, 4 x 2: a run of four red on each row, then end of bitmap.
    const QByteArray whole = QByteArray::fromHex("04010000040100000001");
    QTest::newRow("run-length bitmap to its end")
        << EmfBuilder(20, 20)
               .stretchDib(QRect(0, 0, 4, 2), QSize(4, 2), rleBitmapInfo(4, 2), whole)
               .build()
        << 8;
    // Four bytes hold the first row and its end of line. No red may appear, so the row that was
    // decoded is not painted either. The tiny rectangle gives the file something to show, as a
    // document is required.
    QTest::newRow("run-length bitmap missing its second row")
        << EmfBuilder(20, 20)
               .stretchDib(QRect(0, 0, 4, 2), QSize(4, 2), rleBitmapInfo(4, 2), whole.left(4))
               .rectangle(0, 0, 1, 1)
               .build()
        << 0;
    QByteArray bigInfo = rleBitmapInfo(4, 2);
    // Width and height are at bytes 4 and 8 of the header. They have to be checked before memory
    // is set aside: at one byte a pixel this is already about 4 GB.
    bigInfo[4] = char(0xFF); // 65535 x 65535 pixels from ten bytes
    bigInfo[5] = char(0xFF);
    bigInfo[8] = char(0xFF);
    bigInfo[9] = char(0xFF);
    QTest::newRow("bitmap claiming 65535 x 65535 pixels")
        << EmfBuilder(20, 20)
               .stretchDib(QRect(0, 0, 4, 2), QSize(4, 2), bigInfo, whole)
               .rectangle(0, 0, 1, 1)
               .build()
        << 0;
    QByteArray shortBits(10, '\0');
    QByteArray info32;
    EmfBuilder::appendDword(info32, 40);
    EmfBuilder::appendDword(info32, 100);
    EmfBuilder::appendDword(info32, 100);
    EmfBuilder::appendWord(info32, 1);
    EmfBuilder::appendWord(info32, 32);
    info32.append(QByteArray(24, '\0'));
    // 100 x 100 pixels of 4 bytes need 40000 bytes and there are 10, so reading by the header's
    // size would run far past the record.
    QTest::newRow("bits shorter than the bitmap")
        << EmfBuilder(20, 20)
               .stretchDib(QRect(0, 0, 4, 2), QSize(100, 100), info32, shortBits)
               .rectangle(0, 0, 1, 1)
               .build()
        << 0;
}

void TestEmfPlayer::decodesOnlyWholeBitmaps() {
    QFETCH(QByteArray, bytes);
    QFETCH(int, redPixels);
    const PictureDocumentPtr document = load(bytes);
    QVERIFY(document);
    QCOMPARE(countRed(document->image()), redPixels);
}

void TestEmfPlayer::keepsExactPointsForSnapping_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QPointF>("vertex");
    QTest::addColumn<QPointF>("marker");
    // The marker is the middle of the ellipse's box: (50 + 61) / 2 = 55.5 and (50 + 58) / 2 = 54.
    // The half pixel has to survive.
    QTest::newRow("device pixels") << redFill(100, 100)
                                          .poly16(87, {QPoint(10, 20), QPoint(30, 40)})
                                          .ellipse(50, 50, 61, 58)
                                          .build()
                                   << QPointF(30, 40) << QPointF(55.5, 54);
    // The vertex is 31 x 0.5 + 10 = 25.5 and 42 x 0.25 + 20 = 30.5. The square's middle, 1.5,
    // becomes 10.75 and 20.375, so points are kept from before any rounding to pixels.
    QTest::newRow("world transform") << redFill(100, 100)
                                            .worldTransform(0.5f, 0, 0, 0.25f, 10, 20)
                                            .poly16(87, {QPoint(10, 20), QPoint(31, 42)})
                                            .rectangle(0, 0, 3, 3)
                                            .build()
                                     << QPointF(25.5, 30.5) << QPointF(10.75, 20.375);
    // 2540 units are one inch, so the line ends at x = 96 and, counted up from 200, at y = 104.
    QTest::newRow("MM_HIMETRIC, y up")
        << redFill(200, 200)
               .mapMode(3)
               .viewportOrg(0, 200)
               .poly16(87, {QPoint(0, 0), QPoint(2540, 2540)})
               .ellipse(1000, 1000, 1100, 1100)
               .build()
        << QPointF(96, 104) << QPointF(1050 * 96 / 2540.0, 200 - 1050 * 96 / 2540.0);
    // The centre is that of the bounding box, x 40 to 50 and y 40 to 48, and not the mean of the
    // three corners, whose y would be about 42.7.
    QTest::newRow("small polygon")
        << redFill(100, 100).poly16(86, {QPoint(40, 40), QPoint(50, 40), QPoint(45, 48)}).build()
        << QPointF(45, 48) << QPointF(45, 44);
    // 11.81 device pixels a millimetre: a device pixel is 96 / 25.4 / 11.81 picture pixels.
    const double k = 96 / 25.4 / 11.81;
    // The frame of 25.4 mm is 96 picture pixels but about 300 device pixels, so points given in
    // device pixels shrink by k, about 0.32.
    QTest::newRow("frame on a 300 dpi device")
        << redFill(10, 10)
               .frame(0, 0, 2540, 2540)
               .device(1181, 1181, 100, 100)
               .poly16(87, {QPoint(0, 0), QPoint(118, 59)})
               .ellipse(10, 10, 20, 20)
               .build()
        << QPointF(118 * k, 59 * k) << QPointF(15 * k, 15 * k);
}

void TestEmfPlayer::keepsExactPointsForSnapping() {
    QFETCH(QByteArray, bytes);
    QFETCH(QPointF, vertex);
    QFETCH(QPointF, marker);
    const PictureDocumentPtr document = load(bytes);
    QVERIFY(document);
    const picture::VectorFeatures &features = document->vectorFeatures();
    // The vertex and the centre are looked up in separate lists, so a point filed under the wrong
    // kind fails.
    QVERIFY2(hasPoint(features.vertices, vertex), "the vertex is not there exactly");
    QVERIFY2(hasPoint(features.markerCentres, marker), "the marker centre is not there exactly");
}

void TestEmfPlayer::drawsAPartMagnifiedAndSharp() {
    // A red square 10..20 and a one-pixel line at x = 30, drawn again at 8 x from (8, 8).
    const PictureDocumentPtr document = load(redFill(40, 40)
                                                 .rectangle(10, 10, 20, 20)
                                                 .pen(2, 0, 0, kBlue)
                                                 .select(2)
                                                 .moveTo(30, 0)
                                                 .lineTo(30, 40)
                                                 .build());
    QVERIFY(document);
    QImage part(256, 256, QImage::Format_RGB32);
    // Black is neither the page colour nor one of the drawing's, so any spot that draw leaves
    // unpainted fails the pixel checks below.
    part.fill(Qt::black);
    QPainter painter(&part);
    // 32 source pixels fill 256, a scale of 8. The square's edges come to (10 - 8) x 8 = 16 and
    // (20 - 8) x 8 = 96.
    document->draw(painter, QRectF(0, 0, 256, 256), QRectF(8, 8, 32, 32));
    painter.end();
    // The square's edges land exactly on output pixels 16 and 96, with nothing in between.
    QVERIFY(isWhite(part, 15, 50));
    QVERIFY(isRed(part, 16, 50));
    QVERIFY(isRed(part, 95, 50));
    QVERIFY(isWhite(part, 96, 50));
    for (int x = 0; x < 256; ++x) {
        // Row 50 is source y = 14.25, through the square and the line alike, so both kinds of edge
        // are checked for blended colours.
        const QRgb pixel = part.pixel(x, 50);
        QVERIFY2(pixel == qRgb(255, 0, 0) || pixel == qRgb(255, 255, 255) ||
                     pixel == qRgb(0, 0, 255),
                 "a blurred pixel");
    }
    // The line stays thin: sharp, not a magnified blur of 8 pixels.
    int blue = 0;
    for (int x = 0; x < 256; ++x) {
        // Row 200 is source y = 33, below the square, so the line is all it crosses. It lies near
        // output x = 176.
        blue += part.pixel(x, 200) == qRgb(0, 0, 255) ? 1 : 0;
    }
    QVERIFY(blue >= 1 && blue <= 2);
}

void TestEmfPlayer::drawsOnlyTheTargetAndKeepsThePainter() {
    const PictureDocumentPtr document = load(redFill(40, 40).rectangle(0, 0, 40, 40).build());
    QVERIFY(document);
    QImage canvas(200, 200, QImage::Format_RGB32);
    canvas.fill(Qt::black);
    QPainter painter(&canvas);
    // The shift and the clip stand for a caller's own painter state, which draw has to combine
    // with its own and then put back.
    painter.translate(10, 0);
    painter.setClipRect(QRect(0, 0, 150, 200));
    const QTransform before = painter.transform();
    // The target's x range 50 to 210 is 60 to 220 on the canvas. The clip, set after the shift,
    // spans 10 to 160 there, so it cuts the target on the right.
    document->draw(painter, QRectF(50, 50, 160, 80), QRectF(0, 0, 20, 10));
    QCOMPARE(painter.transform(), before);
    QCOMPARE(painter.clipBoundingRect(), QRectF(0, 0, 150, 200));
    painter.end();
    // The target starts at x = 60 on the canvas and the clip ends at x = 160.
    QCOMPARE(canvas.pixel(59, 60), qRgb(0, 0, 0));
    QVERIFY(isRed(canvas, 60, 60));
    QVERIFY(isRed(canvas, 159, 129));
    // Still inside the target but past the caller's clip, so black here shows that draw narrows
    // that clip and does not replace it.
    QCOMPARE(canvas.pixel(160, 60), qRgb(0, 0, 0));
    // The target ends at y = 130, the first row outside it. The drawing goes on beyond the
    // requested part, so without a clip to the target it would spill over.
    QCOMPARE(canvas.pixel(100, 130), qRgb(0, 0, 0));
}

void TestEmfPlayer::drawsTheEmfRecordsOfADualFile() {
    const PictureDocumentPtr document = load(redFill(20, 20)
                                                 .emfPlusComment(0x4001)
                                                 .emfPlusComment(0x400A)
                                                 .rectangle(0, 0, 10, 10)
                                                 .emfPlusComment(0x4002)
                                                 .build());
    QVERIFY(document);
    // The EMF+ comments before, between and after the ordinary records neither stop the playing
    // nor hide the rectangle.
    QCOMPARE(countRed(document->image()), 100);
}

void TestEmfPlayer::drawsText() {
    // A negative height asks for the height of the characters and not of the whole line cell, and
    // background mode 1 leaves the space around the letters unpainted.
    const PictureDocumentPtr document = load(EmfBuilder(200, 60)
                                                 .font(1, -30, QStringLiteral("Arial"))
                                                 .select(1)
                                                 .record(18, {1})
                                                 .textOut(10, 10, QStringLiteral("Hello"))
                                                 .build());
    QVERIFY(document);
    int dark = 0;
    QRect inked;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 200; ++x) {
            // Half grey as the threshold leaves out the faint smoothed rims of the letters, which
            // would widen the measured box.
            if (qGray(document->image().pixel(x, y)) < 128) {
                ++dark;
                inked |= QRect(x, y, 1, 1);
            }
        }
    }
    // A low bar on purpose: Arial may be replaced by another font on the machine, so the exact
    // number of dark pixels cannot be known.
    QVERIFY(dark > 50);
    // Top-aligned at (10, 10), about 30 pixels high.
    QVERIFY(inked.left() >= 10 && inked.left() < 16);
    // The reference point is the top of the text, so no ink may be above y = 10. The lower limit
    // is 10 + 30 with two pixels to spare.
    QVERIFY(inked.top() >= 10 && inked.bottom() <= 42);
}

// Runs under a full application object and not a core one, because drawing text needs Qt's font
// database.
QTEST_MAIN(TestEmfPlayer)
#include "tst_emfplayer.moc"
