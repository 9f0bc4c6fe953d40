// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile raster files: decoder memory counted before decoding, run-length bitmaps checked to
// their end, reads capped whatever the file system says, and each source's own memory limit.
#include "picture/JpegCheck.h"
#include "picture/PictureLoader.h"
#include "support/BlockingFileReader.h"
#include "support/HostileBytes.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>
#include <thread>

using picture::pictureLoadErrorText;
using picture::pictureTooLargeErrorText;

namespace {

// Runs crafted and damaged raster pictures through the loader's file, memory and clipboard entry
// points, and compares each outcome with the expected refusal text or picture size. Most tests
// come in pairs: a _data function fills a table, and the function it is named after runs once per
// row and fetches the columns by name. Some inputs are read from the test data folders, the others
// are built in memory. Qt's allocation limit is shared by the whole process, so tests that change
// it hold a guard that puts it back. The last test also uses a second thread, which must be joined
// before any check can return.
QString fault(const char *name) {
    return QStringLiteral(QUORVANE_TEST_DATA "/pictures/faults/") + QLatin1String(name);
}

QString seed(const char *name) {
    return QStringLiteral(QUORVANE_TEST_DATA "/pictures/seeds/") + QLatin1String(name);
}

// A file that cannot be opened gives an empty array, just as an empty file does, so
// hostileFileIsRefused checks that the path exists before it relies on these bytes.
QByteArray fileBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The format is named because a QBuffer has no file suffix from which the writer could choose one.
QByteArray encodePng(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter(&buffer, "png").write(image);
    return bytes;
}

// A device that never ends, as a file in /proc or a device node can behave.
class EndlessDevice final : public QIODevice {
public:
    // Opened on construction, since QIODevice refuses to read from a device that is not open.
    EndlessDevice() { open(QIODevice::ReadOnly); }
    // A sequential device has no length to ask for, so a reader can look for the end only by
    // reading.
    bool isSequential() const override { return true; }

protected:
    // Each request is met in full and neither 0 nor -1 is returned, so nothing but the caller's
    // own cap ends the reading.
    qint64 readData(char *data, qint64 maxSize) override {
        std::fill_n(data, maxSize, 'x');
        return maxSize;
    }
    qint64 writeData(const char *, qint64) override { return -1; }
};

// Keeps Qt's process-wide allocation limit as the test found it.
class AllocationLimitKeeper {
public:
    // Takes the limit as it stands now, so the keeper has to be created before the test calls
    // setAllocationLimit.
    AllocationLimitKeeper() : m_previous(QImageReader::allocationLimit()) {}
    // Runs also when a failed QVERIFY or QCOMPARE returns early, so a later test does not inherit
    // the changed limit.
    ~AllocationLimitKeeper() { QImageReader::setAllocationLimit(m_previous); }

private:
    int m_previous;
};

} // namespace

// Lets the type be a column of a test table, whose values are held as QVariant. The macro has to
// stand outside any namespace.
Q_DECLARE_METATYPE(testing::BlockingFileReader::BlockIn)

class TestFaultsDecoding : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds its tests among the private slots; a function declared elsewhere in the class
    // would compile but not run.
    void hostileFileIsRefused_data();
    void hostileFileIsRefused();
    void goodFileOfTheSameKindLoads_data();
    void goodFileOfTheSameKindLoads();
    void scanCapIsAFewDozen();
    void readStopsOneByteAfterTheCap();
    void pathsThatAreNotPlainFilesAreRefused_data();
    void pathsThatAreNotPlainFilesAreRefused();
    void eachSourceSetsItsOwnLimit_data();
    void eachSourceSetsItsOwnLimit();
    void clipboardPngGetsTheHeaderCheck_data();
    void clipboardPngGetsTheHeaderCheck();
    void clipboardImageLoads();
    void generatedHostileBytes_data();
    void generatedHostileBytes();
    void readThatNeverReturnsIsAbandoned_data();
    void readThatNeverReturnsIsAbandoned();
};

void TestFaultsDecoding::hostileFileIsRefused_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("error");

    // The rows tell two refusals apart: tooLarge where memory or the claimed size is the reason,
    // unreadable for broken data and for too many scans. A file refused with the other text fails
    // its row.
    const QString tooLarge = pictureTooLargeErrorText();
    const QString unreadable = pictureLoadErrorText();
    // Decoder memory: libjpeg's coefficient buffers for a progressive frame, plus the picture.
    QTest::addRow("progressive jpeg 16384 square rgb: 1.5 GiB of coefficients")
        << fault("jpeg-progressive-16384-rgb.jpg") << tooLarge;
    // Four components of two-byte coefficients: 16384 x 16384 x 4 x 2 bytes is 2 GiB.
    QTest::addRow("progressive jpeg 16384 square cmyk: 2 GiB of coefficients")
        << fault("jpeg-progressive-16384-cmyk.jpg") << tooLarge;
    // With 4:2:0 the two colour planes have a quarter of the samples each, so a pixel has 1.5
    // coefficients, or 3 bytes: 768 MiB. A picture of four bytes a pixel adds 1024 MiB.
    QTest::addRow("progressive jpeg 16384 square 4:2:0: 768 MiB of coefficients and the picture")
        << fault("jpeg-progressive-16384-420.jpg") << tooLarge;
    // 13000 square grey: 845 MB for the picture and its copy fit, 338 MB more do not.
    QTest::addRow("progressive jpeg 13000 square grey: coefficients beside the picture")
        << fault("jpeg-progressive-13000-gray.jpg") << tooLarge;
    // One byte a pixel is 256 MiB and the four-byte copy 1024 MiB, 1280 MiB together without any
    // coefficients.
    QTest::addRow("baseline jpeg 16384 square grey: the grey picture and its four-byte copy")
        << fault("jpeg-baseline-16384-gray.jpg") << tooLarge;
    QTest::addRow("progressive jpeg with 2000 empty scans")
        << fault("jpeg-progressive-2000-scans.jpg") << unreadable;
    // One scan more than kMaxJpegScans allows, and in a baseline file, so the cap is seen to hold
    // for more than progressive ones.
    QTest::addRow("baseline jpeg with 65 scans")
        << fault("jpeg-baseline-65-scans.jpg") << unreadable;
    // Run-length bitmaps cut short.
    QTest::addRow("rle8 bmp with half its rows") << fault("bmp-rle8-half-rows.bmp") << unreadable;
    QTest::addRow("rle4 bmp with half its rows") << fault("bmp-rle4-half-rows.bmp") << unreadable;
    QTest::addRow("rle8 bmp without its end-of-bitmap")
        << fault("bmp-rle8-no-end-of-bitmap.bmp") << unreadable;
    // Icons judged by what their entries hold, not by what the directory claims.
    QTest::addRow("icon entry claiming 256 square holding a 32768 square png")
        << fault("ico-claims-256-holds-32768-png.ico") << tooLarge;
    // The new kinds: truncation and claimed size.
    QTest::addRow("png without its end chunk") << fault("png-without-end-chunk.png") << unreadable;
    QTest::addRow("png cut in its data") << fault("png-cut-in-its-data.png") << unreadable;
    // 100000 x 100000 is 10,000,000,000 pixels, more than 32 bits can count (4,294,967,295). A
    // product kept in 32 bits would wrap round and could pass for a small picture.
    QTest::addRow("png claiming 100000 square")
        << fault("png-claims-100000-square.png") << tooLarge;
    QTest::addRow("tiff whose strip runs past the end")
        << fault("tiff-strip-outside-the-file.tif") << unreadable;
    QTest::addRow("tiff claiming 100000 square")
        << fault("tiff-claims-100000-square.tif") << tooLarge;
    QTest::addRow("webp whose riff size is longer than the file")
        << fault("webp-riff-longer-than-file.webp") << unreadable;
    // 400 million pixels, or 1.6 GB at four bytes each: too large although the numbers still fit
    // 32 bits.
    QTest::addRow("webp claiming 20000 square")
        << fault("webp-claims-20000-square.webp") << tooLarge;
}

void TestFaultsDecoding::hostileFileIsRefused() {
    QFETCH(QString, path);
    QFETCH(QString, error);
    // A missing file could be refused as well, and a row would then pass without its data having
    // been tried.
    QVERIFY2(QFile::exists(path), qPrintable(path));

    const picture::PictureLoadResult result = picture::loadPictureFile(path);
    QVERIFY(!result.ok());
    QCOMPARE(picture::refusalMessage(result.refusal), error);
    // A refusal must not leave a partly decoded picture that a caller might show.
    QVERIFY(result.image.isNull());
    QVERIFY(result.document == nullptr);
    // The same bytes from memory, as the fuzzers and the clipboard hand them over.
    QCOMPARE(picture::refusalMessage(picture::loadPictureBytes(fileBytes(path)).refusal), error);
    const picture::PictureLoadResult pasted = picture::loadClipboardRaster(fileBytes(path));
    QCOMPARE(picture::refusalMessage(pasted.refusal), error);
    QVERIFY(pasted.document == nullptr);
}

void TestFaultsDecoding::goodFileOfTheSameKindLoads_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QSize>("size");

    QTest::addRow("progressive jpeg") << seed("chart-progressive.jpg") << QSize(60, 40);
    QTest::addRow("progressive grey jpeg") << seed("chart-gray-progressive.jpg") << QSize(60, 40);
    QTest::addRow("rle8 bmp") << seed("chart-rle8.bmp") << QSize(60, 40);
    QTest::addRow("rle8 bmp with absolute runs")
        << seed("chart-rle8-absolute.bmp") << QSize(60, 40);
    QTest::addRow("rle4 bmp") << seed("chart-rle4.bmp") << QSize(60, 40);
    // The reverse of the entry that claims 256: the size must come from the PNG's own header, not
    // from the smaller one in the directory.
    QTest::addRow("icon entry claiming 16 square holding a 120 x 80 png")
        << fault("ico-claims-16-holds-120-png.ico") << QSize(120, 80);
}

void TestFaultsDecoding::goodFileOfTheSameKindLoads() {
    QFETCH(QString, path);
    QFETCH(QSize, size);
    const picture::PictureLoadResult result = picture::loadPictureFile(path);
    // Checked first because a refused load has no document, and the size check below dereferences
    // it.
    QVERIFY2(result.ok(), qPrintable(picture::refusalMessage(result.refusal)));
    QCOMPARE(result.image.size(), size);
    QCOMPARE(result.document->size(), size);
}

void TestFaultsDecoding::scanCapIsAFewDozen() {
    // The 65-scan file is one past the cap only while this value holds; a new cap needs a new file
    // at its edge.
    QCOMPARE(picture::kMaxJpegScans, 64);
}

void TestFaultsDecoding::readStopsOneByteAfterTheCap() {
    EndlessDevice endless;
    // The one byte past the cap tells the caller that there was more: 5000 bytes would look the
    // same as a source that ends exactly there.
    QCOMPARE(picture::readAtMost(endless, 5000).size(), 5001);
    QBuffer shorter;
    shorter.setData(QByteArray(300, 'a'));
    shorter.open(QIODevice::ReadOnly);
    QCOMPARE(picture::readAtMost(shorter, 5000).size(), 300);
}

void TestFaultsDecoding::pathsThatAreNotPlainFilesAreRefused_data() {
    QTest::addColumn<QString>("target");
    // A /proc file reports a size of 0 and still has content.
    QTest::addRow("symlink to a /proc file") << QStringLiteral("/proc/self/maps");
    QTest::addRow("symlink to /dev/zero") << QStringLiteral("/dev/zero");
    QTest::addRow("symlink to /dev/urandom") << QStringLiteral("/dev/urandom");
}

void TestFaultsDecoding::pathsThatAreNotPlainFilesAreRefused() {
    QFETCH(QString, target);
    if (!QFile::exists(target)) {
        // Skips this row alone; the other targets are still tried.
        QSKIP("no such file on this system");
    }
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // The name promises a bitmap, so the refusal has to come from what the link leads to.
    const QString link = dir.filePath(QStringLiteral("chart.bmp"));
    QVERIFY(QFile::link(target, link));
    const picture::PictureLoadResult result = picture::loadPictureFile(link);
    QCOMPARE(picture::refusalMessage(result.refusal), pictureLoadErrorText());
}

void TestFaultsDecoding::eachSourceSetsItsOwnLimit_data() {
    QTest::addColumn<int>("limitLeftByAnotherPathMiB");
    // 0 switches Qt's limit off; 1 MiB is below the 2000 x 1000 picture's 8 MB.
    QTest::addRow("another path switched the limit off") << 0;
    QTest::addRow("another path lowered the limit to 1 MiB") << 1;
    QTest::addRow("another path raised the limit to 4 GiB") << 4096;
}

void TestFaultsDecoding::eachSourceSetsItsOwnLimit() {
    QFETCH(int, limitLeftByAnotherPathMiB);
    const AllocationLimitKeeper keeper;
    QImageReader::setAllocationLimit(limitLeftByAnotherPathMiB);

    QImage picture(2000, 1000, QImage::Format_RGB32);
    picture.fill(Qt::white);
    const picture::PictureLoadResult file = picture::loadPictureBytes(encodePng(picture));
    QVERIFY2(file.ok(), qPrintable(picture::refusalMessage(file.refusal)));
    const picture::PictureLoadResult paste = picture::loadClipboardPng(encodePng(picture));
    QVERIFY2(paste.ok(), qPrintable(picture::refusalMessage(paste.refusal)));
    // With Qt's limit at 0 nothing inherited would stop this picture, so the refusal has to come
    // from the loader's own limit.
    QCOMPARE(picture::refusalMessage(
                 picture::loadPictureFile(fault("png-claims-100000-square.png")).refusal),
             pictureTooLargeErrorText());
    // The other path's limit is as it left it.
    QCOMPARE(QImageReader::allocationLimit(), limitLeftByAnotherPathMiB);
}

void TestFaultsDecoding::clipboardPngGetsTheHeaderCheck_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error");
    QTest::addRow("png claiming 100000 square")
        << fileBytes(fault("png-claims-100000-square.png")) << pictureTooLargeErrorText();
    QTest::addRow("png cut in its data")
        << fileBytes(fault("png-cut-in-its-data.png")) << pictureLoadErrorText();
    // A well-formed JPEG, which loadClipboardPng must still refuse because it takes PNG only.
    QTest::addRow("not a png") << fileBytes(seed("chart-baseline.jpg")) << pictureLoadErrorText();
}

void TestFaultsDecoding::clipboardPngGetsTheHeaderCheck() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    const AllocationLimitKeeper keeper;
    // With Qt's own limit off, the refusal for size can come only from the loader.
    QImageReader::setAllocationLimit(0);
    const picture::PictureLoadResult result = picture::loadClipboardPng(bytes);
    QCOMPARE(picture::refusalMessage(result.refusal), error);
    QVERIFY(result.document == nullptr);
}

void TestFaultsDecoding::clipboardImageLoads() {
    QImage picture(30, 20, QImage::Format_Indexed8);
    // Every pixel below is index 0, so this one table entry decides the colour that must survive
    // the conversion to RGB32.
    picture.setColorTable({qRgb(0, 128, 0)});
    picture.fill(0);
    const picture::PictureLoadResult result = picture::loadClipboardImage(picture);
    QVERIFY2(result.ok(), qPrintable(picture::refusalMessage(result.refusal)));
    QCOMPARE(result.image.format(), QImage::Format_RGB32);
    QCOMPARE(result.document->image().pixel(10, 10), qRgb(0, 128, 0));
    QCOMPARE(picture::refusalMessage(picture::loadClipboardImage(QImage()).refusal),
             pictureLoadErrorText());
}

void TestFaultsDecoding::generatedHostileBytes_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("error"); // empty: the picture loads, at `size`
    QTest::addColumn<QSize>("size");

    QImage chart(60, 40, QImage::Format_RGB32);
    chart.fill(Qt::darkGreen);
    // libjpeg would work through every scan, for minutes; the scan limit refuses it at once.
    QTest::addRow("jpeg of 32000 empty scans")
        << testing::jpegOfEmptyScans(32000) << pictureLoadErrorText() << QSize();
    // Each entry's own header is read, but the shared PNG's chunks are walked once.
    QTest::addRow("icon of 65535 entries sharing a png of 100000 chunks")
        << testing::iconSharingOnePng(65535, testing::pngWithManyChunks(chart, 100000)) << QString()
        << QSize(60, 40);
    // A PNG's end chunk is 12 bytes: length, type and checksum of 4 each, and no data. Walking the
    // chunks anew for each entry would take 65535 x 100000, about 6.6 billion steps.
    QTest::addRow("icon of 65535 entries sharing a png of 100000 chunks, cut before its end")
        << testing::iconSharingOnePng(65535, testing::pngWithManyChunks(chart, 100000)).chopped(12)
        << pictureLoadErrorText() << QSize();
}

// Read from a file, from memory and from the clipboard's bytes alike.
void TestFaultsDecoding::generatedHostileBytes() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, error);
    QFETCH(QSize, size);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // No suffix, so the kind has to be recognised from the bytes.
    QFile file(dir.filePath(QStringLiteral("hostile")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    // Writes out what QFile still buffers; the loader opens the path itself and could otherwise
    // find the file cut short.
    file.close();

    const QList<std::pair<const char *, picture::PictureLoadResult>> results = {
        {"file", picture::loadPictureFile(file.fileName())},
        {"bytes", picture::loadPictureBytes(bytes)},
        {"pasted", picture::loadClipboardRaster(bytes)}};
    for (const auto &[source, result] : results) {
        if (error.isEmpty()) {
            // The source is put into the message because the row's name does not say which of the
            // three loads failed.
            QVERIFY2(result.ok(), qPrintable(QString::fromLatin1(source) + QStringLiteral(": ") +
                                             picture::refusalMessage(result.refusal)));
            QCOMPARE(result.image.size(), size);
        } else {
            QVERIFY2(!result.ok(), source);
            QCOMPARE(picture::refusalMessage(result.refusal), error);
        }
    }
}

void TestFaultsDecoding::readThatNeverReturnsIsAbandoned_data() {
    using BlockIn = testing::BlockingFileReader::BlockIn;
    QTest::addColumn<BlockIn>("blockIn");
    QTest::addColumn<bool>("stopWhileBlocked"); // else the stall limit gives it up
    QTest::addRow("read never returns, past the stall limit") << BlockIn::Read << false;
    QTest::addRow("open never returns, past the stall limit") << BlockIn::Open << false;
    QTest::addRow("read never returns, load stopped") << BlockIn::Read << true;
    QTest::addRow("open never returns, load stopped") << BlockIn::Open << true;
}

// The load fails with its message and the thread that ran it is free for the next load, while
// the read stays blocked until the file system lets it go.
void TestFaultsDecoding::readThatNeverReturnsIsAbandoned() {
    using BlockIn = testing::BlockingFileReader::BlockIn;
    QFETCH(BlockIn, blockIn);
    QFETCH(bool, stopWhileBlocked);
    // Shared ownership, because the abandoned read is still blocked inside the reader when
    // loadPictureFile returns.
    const auto stalled = std::make_shared<testing::BlockingFileReader>(blockIn);
    std::atomic_bool stop = false;
    // Stopped loads never give up on their own here: only the stop ends them.
    const int stallMs = stopWhileBlocked ? 24 * 3600 * 1000 : 50;
    std::thread stopper;
    if (stopWhileBlocked) {
        stopper = std::thread([&] {
            // The stop waits until the reader is blocked; set earlier, it could end the load
            // before the read or open began, and the row would test something else.
            while (!stalled->blocked()) {
                std::this_thread::yield();
            }
            stop = true;
        });
    }
    const picture::PictureLoadResult result = picture::loadPictureFile(
        QStringLiteral("/stalled/mount/chart.png"), &stop, stalled, stallMs);
    // Joined before any check, since a failing check returns from the function and destroying a
    // thread that is still joinable ends the process.
    if (stopper.joinable()) {
        stopper.join();
    }
    QVERIFY(!result.ok());
    QCOMPARE(picture::refusalMessage(result.refusal), pictureLoadErrorText());
    // Polled, because a load that gives up after 50 ms may return before the reader has reached
    // its blocking call.
    QTRY_VERIFY(stalled->blocked());

    // The next load, from a regular file on the same thread, is not held up.
    const picture::PictureLoadResult next = picture::loadPictureFile(seed("chart.png"));
    QVERIFY2(next.ok(), qPrintable(picture::refusalMessage(next.refusal)));
    QCOMPARE(next.image.size(), QSize(60, 40));
    // Released only now, so that the load above ran while the first read was still blocked.
    stalled->release();
}

QTEST_MAIN(TestFaultsDecoding)
#include "tst_faults_decoding.moc"
