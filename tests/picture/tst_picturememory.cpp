// SPDX-License-Identifier: GPL-3.0-or-later
// The memory rule: which reduced copy the view may draw from, what a raster picture costs, which
// pictures the loader refuses or leaves undecoded beside a picture shown, and the reduced copies.
#include "picture/PictureLimits.h"
#include "picture/PictureLoader.h"
#include "picture/PictureMemory.h"
#include "support/HostileBytes.h"

#include <QTest>

namespace {

// Checks the sums that keep picture memory under one ceiling, picture::kMaxPictureMemoryBytes,
// without having to decode a large picture. Two tables feed scales, sizes and bytes already held
// to the level functions, and a third hands PNG bytes that claim large sizes to both loading entry
// points. The last two tests build small images by hand and compare the reduced pixels with worked
// averages. Level n means a copy with each side divided by 2 to the n, so level 0 is the picture
// itself and costs no further memory.
constexpr qint64 kMiB = qint64(1) << 20;

// The three answers are told apart by two result fields: TooLarge is a refusal whatever else is
// held, NeedsRoom sets needsRoom and leaves the refusal empty, and DecodedAndFailed shows as
// Malformed.
enum class Outcome { TooLarge, NeedsRoom, DecodedAndFailed };

} // namespace

// Needed for a test table column of this type. The macro specialises a Qt template, so it has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Outcome)

class PictureMemoryTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with its _data twin by name and runs it once for each row, so the two
    // must be renamed together.
    void levelSuitsTheScale_data();
    void levelSuitsTheScale();
    void levelFitsBesideWhatIsHeld_data();
    void levelFitsBesideWhatIsHeld();
    void pictureIsDecidedBeforeItDecodes_data();
    void pictureIsDecidedBeforeItDecodes();
    void reducedCopyIsTheMeanOfEachBlock();
    void reducedCopyOfAnOddSizeKeepsItsEdges();
};

void PictureMemoryTest::levelSuitsTheScale_data() {
    QTest::addColumn<double>("scale");
    QTest::addColumn<int>("level");
    // newRow takes the name as it stands; addRow would read the percent sign as a printf format.
    QTest::newRow("100 %") << 1.0 << 0;
    QTest::newRow("71 %: the picture itself") << std::sqrt(0.5) << 0;
    // A half copy would fit one to one here, yet level 0 is expected; at 25 % the one to one copy
    // is taken.
    QTest::newRow("50 %: the picture itself") << 0.5 << 0;
    QTest::newRow("35 %: the half copy") << std::sqrt(0.125) << 1;
    QTest::newRow("25 %: the quarter copy, one to one") << 0.25 << 2;
    // Rounding must not tip this to level 3, whose copy would be drawn enlarged almost twofold.
    QTest::newRow("25 % a hair under by rounding") << 0.25 * (1 - 1e-12) << 2;
    QTest::newRow("6.25 %") << 1.0 / 16 << 4;
    QTest::newRow("6.25 % at a device ratio of 2") << 2.0 / 16 << 3;
    QTest::newRow("400 %") << 4.0 << 0;
}

void PictureMemoryTest::levelSuitsTheScale() {
    QFETCH(double, scale);
    QFETCH(int, level);
    QCOMPARE(picture::reductionLevelFor(scale), level);
}

void PictureMemoryTest::levelFitsBesideWhatIsHeld_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<double>("scale");
    QTest::addColumn<qint64>("held");
    QTest::addColumn<int>("level");
    const QSize largest(16384, 16384);
    // At four bytes a pixel this is exactly 1 GiB.
    const qint64 largestBytes = qint64(16384) * 16384 * 4;
    // The half copy of the largest picture (256 MiB) does not fit beside its 1 GiB: the quarter
    // copy, which the load counted, is drawn instead.
    QTest::newRow("16384 square at 35 %: quarter copy")
        << largest << std::sqrt(0.125) << largestBytes << 2;
    QTest::newRow("16384 square at 25 %: quarter copy") << largest << 0.25 << largestBytes << 2;
    QTest::newRow("16384 square at 12.5 %: eighth copy") << largest << 0.125 << largestBytes << 3;
    QTest::newRow("16384 square at 71 %: no copy")
        << largest << std::sqrt(0.5) << largestBytes << 0;
    // The picture takes 256 MiB and its half copy 64 MiB, 320 MiB together, so the level that
    // suits the scale is also affordable.
    QTest::newRow("8192 square at 35 %: half copy")
        << QSize(8192, 8192) << std::sqrt(0.125) << largestBytes / 4 << 1;
    // Here 256 + 820 MiB are held. The 64 MiB half copy would make 1140 MiB and is passed over;
    // the 16 MiB quarter copy makes 1092 MiB and fits.
    QTest::newRow("8192 square at 35 % with 820 MiB of file bytes kept: quarter copy")
        << QSize(8192, 8192) << std::sqrt(0.125) << largestBytes / 4 + 820 * kMiB << 2;
}

void PictureMemoryTest::levelFitsBesideWhatIsHeld() {
    QFETCH(QSize, size);
    QFETCH(double, scale);
    QFETCH(qint64, held);
    QFETCH(int, level);
    QCOMPARE(picture::affordableReductionLevel(size, scale, held), level);
    // Guards the table as well as the function: an expected level that broke the ceiling would
    // fail here even if the function returned it.
    QVERIFY(held + picture::reducedCopyBytes(size, level) <= picture::kMaxPictureMemoryBytes);
}

void PictureMemoryTest::pictureIsDecidedBeforeItDecodes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("held");
    QTest::addColumn<Outcome>("outcome");
    // Each would take a gibibyte were it decoded; none is.
    QTest::addRow("16384 square png beside 64 MiB shown: waits for room")
        << testing::pngClaiming(16384, 16384) << 64 * kMiB << Outcome::NeedsRoom;
    QTest::addRow("16384 square png beside a 16384 square picture shown: waits for room")
        << testing::pngClaiming(16384, 16384) << qint64(16384) * 16384 * 4 << Outcome::NeedsRoom;
    QTest::addRow("8192 square png beside a 16384 square picture shown: waits for room")
        << testing::pngClaiming(8192, 8192) << qint64(16384) * 16384 * 4 << Outcome::NeedsRoom;
    // Nothing else is held, so freeing a shown picture could not help; that is why the answer is a
    // refusal and not a wait.
    QTest::addRow("16384 square png whose file holds 40 MiB more: past the limit alone")
        << testing::pngClaiming(16384, 16384, 2, 40 * kMiB) << qint64(0) << Outcome::TooLarge;
    // One byte a pixel is 256 MiB and the four-byte copy 1 GiB, 1280 MiB in all.
    QTest::addRow("16384 square palette png: its one-byte picture and the four-byte copy")
        << testing::pngClaiming(16384, 16384, 3) << qint64(0) << Outcome::TooLarge;
    // Small enough to decode beside what is shown: it does, and fails on its data.
    QTest::addRow("300 square png beside a 16384 square picture shown: decodes")
        << testing::pngClaiming(300, 300) << qint64(16384) * 16384 * 4 << Outcome::DecodedAndFailed;
}

void PictureMemoryTest::pictureIsDecidedBeforeItDecodes() {
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, held);
    QFETCH(Outcome, outcome);
    // Pasted bytes and opened bytes go through different functions but must get the same decision
    // for the same held memory.
    for (const bool pasted : {false, true}) {
        const picture::PictureLoadResult result =
            pasted ? picture::loadClipboardRaster(bytes, nullptr, held)
                   : picture::loadPictureBytes(bytes, held);
        QVERIFY(!result.ok());
        // Compared in every case, so a refused picture must also leave needsRoom false.
        QCOMPARE(result.needsRoom, outcome == Outcome::NeedsRoom);
        switch (outcome) {
        case Outcome::TooLarge:
            QCOMPARE(result.refusal, std::optional(picture::PictureRefusal::TooLarge));
            break;
        case Outcome::NeedsRoom:
            QVERIFY(!result.refusal.has_value());
            break;
        case Outcome::DecodedAndFailed:
            QCOMPARE(result.refusal, std::optional(picture::PictureRefusal::Malformed));
            break;
        }
    }
}

void PictureMemoryTest::reducedCopyIsTheMeanOfEachBlock() {
    // Columns alternate black and white; the rows below the middle are half transparent red.
    QImage picture(8, 4, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 8; ++x) {
            picture.setPixel(x, y,
                             y >= 2  ? qRgba(128, 0, 0, 128)
                             : x % 2 ? qRgba(255, 255, 255, 255)
                                     : qRgba(0, 0, 0, 255));
        }
    }
    const QImage half = picture::reducedCopy(picture, 1);
    QCOMPARE(half.size(), QSize(4, 2));
    QCOMPARE(half.format(), picture.format());
    // Two black and two white pixels average 127.5, which rounds up to 128.
    QCOMPARE(half.pixel(0, 0), qRgba(128, 128, 128, 255));
    QCOMPARE(half.pixel(3, 1), qRgba(128, 0, 0, 128));
    const QImage quarter = picture::reducedCopy(picture, 2);
    QCOMPARE(quarter.size(), QSize(2, 1));
    // This 4 x 4 block holds four white, four black and eight red pixels. Red is (4 * 255 + 8 *
    // 128) / 16 = 127.75, green 63.75 and alpha 191.5, each rounded to the nearest. The averages
    // are taken on premultiplied values.
    QCOMPARE(quarter.pixel(1, 0), qRgba(128, 64, 64, 192));
    // A null image is the answer when there is no copy to make: level 0, or a format such as
    // Grayscale8 that is not reduced.
    QVERIFY(picture::reducedCopy(picture, 0).isNull());
    QVERIFY(picture::reducedCopy(picture.convertToFormat(QImage::Format_Grayscale8), 1).isNull());
}

void PictureMemoryTest::reducedCopyOfAnOddSizeKeepsItsEdges() {
    // 5 x 3: the last column and row of the half copy cover one picture pixel, not two.
    QImage picture(5, 3, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setPixel(4, 2, qRgb(0, 0, 0));
    picture.setPixel(0, 0, qRgb(0, 0, 0));
    const QImage half = picture::reducedCopy(picture, 1);
    QCOMPARE(half.size(), QSize(3, 2));
    // This pixel covers only picture pixel (4, 2), so it stays pure black; averaging in anything
    // past the edge would change it.
    QCOMPARE(half.pixel(2, 1), qRgb(0, 0, 0));
    QCOMPARE(half.pixel(0, 0), qRgb(191, 191, 191)); // one black of four, rounded
    QCOMPARE(half.pixel(2, 0), qRgb(255, 255, 255));
    // Sides round up, 5 to 3 and 3 to 2, so the byte count must agree with the size the copy
    // really has.
    QCOMPARE(picture::reducedCopyBytes(QSize(5, 3), 1), qint64(3 * 2 * 4));
}

QTEST_MAIN(PictureMemoryTest)
#include "tst_picturememory.moc"
