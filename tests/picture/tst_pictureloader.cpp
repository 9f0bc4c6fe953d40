// SPDX-License-Identifier: GPL-3.0-or-later
// Picture loading: each kind by its content, the largest icon, the first GIF frame and TIFF
// page, the size limit, and damaged files refused with the fixed message.
#include "picture/PictureLoader.h"
#include "picture/StoppableDevice.h"
#include "tst_wmfbuilder.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QImageWriter>
#include <QTemporaryDir>
#include <QtTest>
#include <atomic>

using picture::loadPictureBytes;
using picture::loadPictureFile;
using picture::pictureLoadErrorText;
using picture::pictureTooLargeErrorText;

namespace {

// The metafile builder's little-endian writers serve the other formats' headers too.
constexpr auto appendLe16 = testing::WmfBuilder::appendWord;
// Appends four bytes, lowest first: 40 becomes 28 00 00 00 in hex. The ICO and BMP headers below
// need this order; JPEG stores its sizes the other way round.
constexpr auto appendLe32 = testing::WmfBuilder::appendDword;

// A picture with a red left half and a blue right half.
QImage halves(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    for (int y = 0; y < height; ++y) {
        // With an odd width the middle column is blue: 5 wide gives two red columns and three
        // blue. At 40 wide the change is at column 20, far from columns 5 and 35 where the tests
        // look.
        for (int x = width / 2; x < width; ++x) {
            image.setPixel(x, y, qRgb(0, 0, 255));
        }
    }
    return image;
}

// Writing depends on Qt having a writer for the format. Without one the bytes stay empty and the
// warning is the only hint why.
QByteArray encode(const QImage &image, const char *format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(image)) {
        qWarning("cannot write %s: %s", format, qPrintable(writer.errorString()));
    }
    return bytes;
}

// Qt writes no GIF, so the tests make their own: a four-colour palette and LZW codes of three
// bits with a clear code every two pixels, so the code table never grows.
QByteArray gif(int width, int height, const std::vector<int> &frameColours) {
    QByteArray out("GIF89a");
    appendLe16(out, width);
    appendLe16(out, height);
    out.append(char(0x91)); // global colour table of four entries
    out.append(char(0));
    out.append(char(0));
    // Entries 0 to 3 are red, blue, green and white, three bytes each. The length is given because
    // the zeros would end the string early.
    out.append(QByteArray("\xff\x00\x00\x00\x00\xff\x00\xff\x00\xff\xff\xff", 12));
    for (const int colour : frameColours) {
        out.append(QByteArray("\x21\xf9\x04\x00\x0a\x00\x00\x00", 8)); // frame delay
        out.append(char(0x2C));
        // The frame starts at (0, 0) and has the size of the whole screen, so the loaded size does
        // not depend on which of the two a decoder uses.
        appendLe16(out, 0);
        appendLe16(out, 0);
        appendLe16(out, width);
        appendLe16(out, height);
        out.append(char(0));
        out.append(char(2)); // minimum code size
        QByteArray data;
        quint32 bits = 0;
        int bitCount = 0;
        // GIF packs codes from the lowest bit up. Codes 4, 0, 0 make nine bits: byte 0x04 goes out
        // and one bit waits for the next code. At most seven bits wait, so three more give one
        // byte at the most.
        const auto put = [&](int code) {
            bits |= quint32(code) << bitCount;
            bitCount += 3;
            while (bitCount >= 8) {
                data.append(char(bits & 0xFF));
                bits >>= 8;
                bitCount -= 8;
            }
        };
        const int pixels = width * height;
        for (int i = 0; i < pixels; ++i) {
            // Code 4 clears the table. The second colour after it adds entry 6; a third would add
            // entry 7 and make the decoder expect codes of four bits, while put() writes three.
            if (i % 2 == 0) {
                put(4);
            }
            put(colour);
        }
        // Code 5 ends the data; the bits left over then go out as a last byte filled up with
        // zeros.
        put(5);
        if (bitCount > 0) {
            data.append(char(bits & 0xFF));
        }
        // Data goes in blocks of at most 255 bytes because one byte holds the length. A 40 x 30
        // frame has 1801 codes, 676 bytes, in blocks of 255, 255 and 166.
        for (int i = 0; i < data.size(); i += 255) {
            const QByteArray block = data.mid(i, 255);
            out.append(char(block.size()));
            out.append(block);
        }
        // A block of length zero ends the frame's data; the byte after the loop ends the file.
        out.append(char(0));
    }
    out.append(char(0x3B));
    return out;
}

// An icon file with one 32-bit image per size, each filled with its own colour.
QByteArray ico(const std::vector<std::pair<int, QRgb>> &images) {
    // The directory has to come first in the file but holds sizes and offsets of the images, so
    // both parts grow side by side and are joined at the end.
    QByteArray directory;
    QByteArray data;
    appendLe16(directory, 0);
    appendLe16(directory, 1);
    appendLe16(directory, int(images.size()));
    // Six bytes of header and 16 per directory entry: with three images the first one starts at
    // byte 54.
    const int dataStart = 6 + 16 * int(images.size());
    for (const auto &[side, colour] : images) {
        QByteArray image;
        appendLe32(image, 40);
        appendLe32(image, quint32(side));
        // An icon's bitmap header counts the colour rows and the mask rows together, so the height
        // is twice the side.
        appendLe32(image, quint32(side * 2));
        appendLe16(image, 1);
        appendLe16(image, 32);
        // Six zero fields bring the header to the 40 bytes it claims: 16 so far and 24 here.
        for (int i = 0; i < 6; ++i) {
            appendLe32(image, 0);
        }
        // Pixels are stored blue, green, red, alpha, with the alpha fully opaque. Rows run from
        // the bottom up, which does not matter for a single colour.
        for (int i = 0; i < side * side; ++i) {
            image.append(char(qBlue(colour)));
            image.append(char(qGreen(colour)));
            image.append(char(qRed(colour)));
            image.append(char(0xFF));
        }
        // The mask has one bit a pixel in rows padded to four bytes: 48 pixels need 6 bytes and
        // take 8. All zeros leave every pixel visible.
        const int maskStride = ((side + 31) / 32) * 4;
        image.append(QByteArray(maskStride * side, '\0'));

        // The side is stored in one byte, where 0 stands for 256.
        directory.append(char(side >= 256 ? 0 : side));
        directory.append(char(side >= 256 ? 0 : side));
        directory.append(char(0));
        directory.append(char(0));
        appendLe16(directory, 1);
        appendLe16(directory, 32);
        appendLe32(directory, quint32(image.size()));
        // Must be worked out before the image is appended, while data.size() is still its start. A
        // 16 pixel image takes 40 + 1024 + 64 = 1128 bytes, so a second one after it in a file of
        // three starts at 54 + 1128 = 1182.
        appendLe32(directory, quint32(dataStart + data.size()));
        data.append(image);
    }
    return directory + data;
}

// The same red and blue halves as a metafile. At 96 units an inch the 40 x 30 box becomes 40 x 30
// pixels. Objects are numbered in the order they are made: pen 0, red brush 1, blue brush 2. The
// empty pen keeps outlines off the colours.
QByteArray wmf() {
    return testing::WmfBuilder()
        .placeable(0, 0, 40, 30, 96)
        .nullPen()
        .select(0)
        .brush(0, testing::colorRef(255, 0, 0))
        .select(1)
        .rectangle(0, 0, 20, 30)
        .brush(0, testing::colorRef(0, 0, 255))
        .select(2)
        .rectangle(20, 0, 40, 30)
        .end()
        .bytes();
}

// Kept apart from encode() because the progressive option has to be set on the writer before it
// writes.
QByteArray progressiveJpeg(const QImage &image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
    return bytes;
}

QByteArray seedBytes(const char *name) {
    QFile file(QStringLiteral(QUORVANE_TEST_DATA "/pictures/seeds/") + QLatin1String(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Replaces the width and height of a JPEG's frame header.
QByteArray withJpegSize(QByteArray jpeg, int width, int height) {
    // Starts after the two-byte start marker and takes the first FF C0 (baseline) or FF C2
    // (progressive). The height comes before the width, high byte first, five bytes past the
    // marker's start: 30000 is stored as 75 30. The limit of i + 9 keeps the writes inside the
    // array.
    for (int i = 2; i + 9 < jpeg.size(); ++i) {
        if (quint8(jpeg[i]) == 0xFF &&
            (quint8(jpeg[i + 1]) == 0xC0 || quint8(jpeg[i + 1]) == 0xC2)) {
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height & 0xFF);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width & 0xFF);
            return jpeg;
        }
    }
    // The bytes go back unchanged, so the picture keeps its true size and the test that expects it
    // to be too large fails.
    qWarning("no frame header");
    return jpeg;
}

// Width and height are two four-byte fields at offsets 18 and 22, after the 14-byte file header
// and the field with the info header's own size. Eight bytes replace eight, so the rest of the
// file keeps its place.
QByteArray withBmpSize(QByteArray bmp, int width, int height) {
    QByteArray size;
    appendLe32(size, quint32(width));
    appendLe32(size, quint32(height));
    bmp.replace(18, 8, size);
    return bmp;
}

// Serves bytes as a file would and sets a stop flag once a quarter of them have been read:
// the moment a user cancels in the middle of a decode.
class StopsPartWay final : public QBuffer {
public:
    // The data is set before opening because a QBuffer takes no new data while it is open. The
    // flag is kept by reference and must outlive this device.
    StopsPartWay(const QByteArray &bytes, std::atomic_bool &stop) : m_stop(stop) {
        setData(bytes);
        open(QIODevice::ReadOnly);
    }
    // Bytes handed out in all; a part read twice after a seek counts twice.
    qint64 served = 0;

protected:
    qint64 readData(char *data, qint64 maxSize) override {
        const qint64 got = QBuffer::readData(data, maxSize);
        // A failed read returns -1, which must not lower the count.
        served += std::max<qint64>(got, 0);
        // The flag goes up after the read that passes the mark, so that read is still delivered in
        // full, and it is not lowered again.
        if (served >= size() / 4) {
            m_stop = true;
        }
        return got;
    }

private:
    std::atomic_bool &m_stop;
};

} // namespace

// Bytes are made by the encoders above or read from seed files, spoiled where a test needs it, and
// loaded from memory or through a file in a temporary folder. Where a load must succeed, ok() is
// checked before the image or the document is looked at. Where it must fail, the message tells an
// unreadable picture from one that is too large.
class TestPictureLoader : public QObject {
    Q_OBJECT

private slots:
    void stoppedDecodeEndsAtItsNextRead_data();
    void stoppedDecodeEndsAtItsNextRead();
    void stoppedFileLoadGivesNoPicture_data();
    void stoppedFileLoadGivesNoPicture();
    // Qt Test runs this one before the other tests, wherever it stands in the list.
    void initTestCase();
    void eachKindLoads_data();
    void eachKindLoads();
    void contentDecidesNotTheName_data();
    void contentDecidesNotTheName();
    void iconGivesItsLargestImage();
    void gifGivesItsFirstFrame();
    void tiffGivesItsFirstPage();
    void everySeedLoads_data();
    void everySeedLoads();
    void bmpIsDecodedFromTheFile_data();
    void bmpIsDecodedFromTheFile();
    void damagedPicturesAreRefused_data();
    void damagedPicturesAreRefused();
    void claimedHugePicturesAreRefusedBeforeDecoding_data();
    void claimedHugePicturesAreRefusedBeforeDecoding();
    void sizeLimitDecision_data();
    void sizeLimitDecision();
    void unreadablePathsAreRefused();
    void errorTexts();

private:
    // Shared by the tests that go through a file and deleted with the test object. Some file names
    // are used more than once, so those writers truncate.
    QTemporaryDir m_dir;
};

void TestPictureLoader::initTestCase() {
    // Without a usable folder the file tests would fail for the wrong reason; a failure here stops
    // the run before them.
    QVERIFY(m_dir.isValid());
}

void TestPictureLoader::eachKindLoads_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    // False for the lossy JPEG and WebP rows, and for the GIF, whose single frame is red all over
    // and has no blue half to check.
    QTest::addColumn<bool>("exactColours");

    const QImage picture = halves(40, 30);
    QTest::addRow("bmp") << encode(picture, "bmp") << QSize(40, 30) << true;
    QTest::addRow("bmp with a palette")
        << encode(picture.convertToFormat(QImage::Format_Indexed8), "bmp") << QSize(40, 30) << true;
    // Qt's own writer makes a 40 x 30 icon, so this row also covers one that is not square.
    QTest::addRow("ico") << encode(picture, "ico") << QSize(40, 30) << true;
    QTest::addRow("jpeg") << encode(picture, "jpeg") << QSize(40, 30) << false;
    QTest::addRow("gif") << gif(40, 30, {0}) << QSize(40, 30) << false;
    QTest::addRow("png") << encode(picture, "png") << QSize(40, 30) << true;
    QTest::addRow("png with an alpha channel")
        << encode(picture.convertToFormat(QImage::Format_ARGB32), "png") << QSize(40, 30) << true;
    QTest::addRow("png with 16-bit channels")
        << encode(picture.convertToFormat(QImage::Format_RGBA64), "png") << QSize(40, 30) << true;
    QTest::addRow("tiff") << encode(picture, "tiff") << QSize(40, 30) << true;
    QTest::addRow("webp") << encode(picture, "webp") << QSize(40, 30) << false;
    QTest::addRow("progressive jpeg") << progressiveJpeg(picture) << QSize(40, 30) << false;
    QTest::addRow("wmf") << wmf() << QSize(40, 30) << true;
}

void TestPictureLoader::eachKindLoads() {
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(bool, exactColours);

    const picture::PictureLoadResult result = loadPictureBytes(bytes);
    QVERIFY2(result.ok(), qPrintable(picture::refusalMessage(result.refusal)));
    QCOMPARE(result.image.size(), size);
    QCOMPARE(result.document->size(), size);
    // A metafile is a vector document that draws itself again at any scale.
    QCOMPARE(result.document->isVector(), QByteArray(QTest::currentDataTag()) == "wmf");
    const QImage::Format format = result.image.format();
    // Whatever the source had, a palette or 16-bit channels, the image must come out in one of
    // these two formats.
    QVERIFY(format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied);
    if (exactColours) {
        // Setting the top byte leaves the alpha out of the comparison, so only the colours count.
        QCOMPARE(result.image.pixel(5, 15) | 0xFF000000, qRgb(255, 0, 0));
        QCOMPARE(result.image.pixel(35, 15) | 0xFF000000, qRgb(0, 0, 255));
    } else {
        QVERIFY(qRed(result.image.pixel(5, 15)) > 200);
    }
}

void TestPictureLoader::contentDecidesNotTheName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");

    QTest::addRow("a bmp named jpg") << QStringLiteral("plot.jpg") << encode(halves(40, 30), "bmp");
    QTest::addRow("a gif named bmp") << QStringLiteral("plot.bmp") << gif(40, 30, {0});
    QTest::addRow("a metafile named gif") << QStringLiteral("plot.gif") << wmf();
    QTest::addRow("a jpeg named wmf")
        << QStringLiteral("plot.wmf") << encode(halves(40, 30), "jpeg");
    QTest::addRow("a png named bmp") << QStringLiteral("plot.bmp") << encode(halves(40, 30), "png");
    QTest::addRow("a tiff named png")
        << QStringLiteral("plot.png") << encode(halves(40, 30), "tiff");
    // The capital letters show that the case of the extension plays no part either.
    QTest::addRow("a webp named JPG")
        << QStringLiteral("PLOT.JPG") << encode(halves(40, 30), "webp");
}

void TestPictureLoader::contentDecidesNotTheName() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // Two rows use plot.bmp; without truncating, the end of a longer earlier file could stay
    // behind the new bytes.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();

    const picture::PictureLoadResult result = loadPictureFile(path);
    QVERIFY2(result.ok(), qPrintable(picture::refusalMessage(result.refusal)));
    QCOMPARE(result.image.size(), QSize(40, 30));
}

// The largest image stands in the middle, so taking the first or the last one fails on the size,
// and the colour shows that the pixels belong to the same image.
void TestPictureLoader::iconGivesItsLargestImage() {
    const QByteArray bytes =
        ico({{16, qRgb(255, 0, 0)}, {48, qRgb(0, 255, 0)}, {32, qRgb(0, 0, 255)}});
    const picture::PictureLoadResult result = loadPictureBytes(bytes);
    QVERIFY2(result.ok(), qPrintable(picture::refusalMessage(result.refusal)));
    QCOMPARE(result.image.size(), QSize(48, 48));
    QCOMPARE(result.image.pixel(24, 24) | 0xFF000000, qRgb(0, 255, 0));
}

void TestPictureLoader::gifGivesItsFirstFrame() {
    // Palette entry 0 is red, entry 1 blue.
    const picture::PictureLoadResult result = loadPictureBytes(gif(8, 6, {0, 1}));
    // The second frame is blue all over, so a loader that goes on to it, or ends on the last
    // frame, fails on the colour below.
    QVERIFY2(result.ok(), qPrintable(picture::refusalMessage(result.refusal)));
    QCOMPARE(result.image.size(), QSize(8, 6));
    QCOMPARE(result.image.pixel(4, 3) | 0xFF000000, qRgb(255, 0, 0));
}

void TestPictureLoader::tiffGivesItsFirstPage() {
    // The first page is red on the left, the second blue on the left.
    const picture::PictureLoadResult result = loadPictureBytes(seedBytes("chart-2pages.tif"));
    QVERIFY2(result.ok(), qPrintable(picture::refusalMessage(result.refusal)));
    QCOMPARE(result.image.size(), QSize(60, 40));
    QCOMPARE(result.image.pixel(5, 20) | 0xFF000000, qRgb(255, 0, 0));
}

// The fixtures made by other encoders (tests/data/pictures/make_pictures.py): each kind in the
// variants real files use, all 60 x 40, red on the left and blue on the right.
void TestPictureLoader::everySeedLoads_data() {
    QTest::addColumn<QString>("path");
    const QDir dir(QStringLiteral(QUORVANE_TEST_DATA "/pictures/seeds"));
    const QStringList files = dir.entryList(QDir::Files, QDir::Name);
    // Guards against a folder that is missing or only partly there, which would otherwise pass
    // with few rows or none.
    QVERIFY(files.size() >= 20);
    for (const QString &file : files) {
        QTest::addRow("%s", qPrintable(file)) << dir.filePath(file);
    }
}

void TestPictureLoader::everySeedLoads() {
    QFETCH(QString, path);
    const picture::PictureLoadResult result = loadPictureFile(path);
    QVERIFY2(result.ok(), qPrintable(picture::refusalMessage(result.refusal)));
    QCOMPARE(result.image.size(), QSize(60, 40));
    // Ten pixels in from the left and right edges, well away from the change of colour at column
    // 30 where lossy kinds blend.
    const QRgb left = result.image.pixel(10, 20);
    const QRgb right = result.image.pixel(50, 20);
    if (path.contains(QLatin1String("gray"))) {
        // Equal red and blue mean the picture really is grey. By qGray()'s weights pure red comes
        // to 11 * 255 / 32 = 87 and pure blue to 39, so the left half stays lighter.
        QCOMPARE(qRed(left), qBlue(left));
        QVERIFY(qGray(left) > qGray(right)); // red is the lighter grey
        return;
    }
    // Wide margins, because the seeds include lossy kinds; on failure the pixel is printed in hex.
    QVERIFY2(qRed(left) > 160 && qBlue(left) < 100, qPrintable(QString::number(left, 16)));
    QVERIFY2(qBlue(right) > 160 && qRed(right) < 100, qPrintable(QString::number(right, 16)));
}

void TestPictureLoader::bmpIsDecodedFromTheFile_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("loads");
    const QByteArray bmp = encode(halves(40, 30), "bmp");
    QTest::addRow("whole") << bmp << true;
    QTest::addRow("one byte short") << bmp.left(bmp.size() - 1) << false;
    // 54 bytes are the 14-byte file header and the 40-byte info header, so the size can be read
    // but not one pixel.
    QTest::addRow("header only") << bmp.left(54) << false;
}

// The file path checks a BMP by seeking to its last byte, the memory path by its length.
void TestPictureLoader::stoppedDecodeEndsAtItsNextRead_data() {
    QTest::addColumn<QByteArray>("format");
    for (const char *format : {"bmp", "png", "jpeg", "tiff"}) {
        QTest::addRow("%s", format) << QByteArray(format);
    }
}

// Stopped once a quarter of its bytes are read, the decoder reads little more: it ends at its
// next read instead of decoding the rest.
void TestPictureLoader::stoppedDecodeEndsAtItsNextRead() {
    QFETCH(QByteArray, format);
    // Noise, so that no kind compresses it to a few bytes.
    QImage picture(1200, 900, QImage::Format_RGB32);
    // A fixed start value gives the same noise, and so the same file, on every run.
    quint32 seed = 12345;
    for (int y = 0; y < picture.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            // Unsigned arithmetic wraps at 32 bits by definition, which this sequence relies on.
            // The next line takes the upper 24 bits as the colour and drops the low ones, which
            // repeat soonest.
            seed = seed * 1664525u + 1013904223u;
            line[x] = 0xFF000000u | (seed >> 8);
        }
    }
    const QByteArray bytes = encode(picture, format.constData());
    // The file has to be much larger than what a decoder reads at one go, or the quarter and the
    // half below could not be told apart.
    QVERIFY(bytes.size() > 100000);
    std::atomic_bool stop{false};
    // The reader pulls through the stoppable device from this source, which raises the flag that
    // the device watches. The flag is declared first because both keep using it.
    StopsPartWay source(bytes, stop);
    picture::StoppableDevice device(source, &stop);
    QImageReader reader(&device, format);
    const QImage decoded = reader.read();
    QVERIFY(device.stopped());
    // The stop comes at a quarter; the second quarter allows for the read that was under way. A
    // decoder that went on would end up near the full size.
    QVERIFY2(
        source.served < bytes.size() / 2,
        qPrintable(QStringLiteral("%1 of %2 bytes read").arg(source.served).arg(bytes.size())));
    // What read() returns after a stop, null or a partly filled image, is left open here.
    Q_UNUSED(decoded);
}

void TestPictureLoader::stoppedFileLoadGivesNoPicture_data() {
    QTest::addColumn<QByteArray>("format");
    for (const char *format : {"bmp", "png", "jpeg", "tiff"}) {
        QTest::addRow("%s", format) << QByteArray(format);
    }
}

// A load told to stop gives no picture, whatever its kind: a BMP, decoded from the file itself,
// too.
void TestPictureLoader::stoppedFileLoadGivesNoPicture() {
    QFETCH(QByteArray, format);
    const QString path = m_dir.filePath(QStringLiteral("stopped.") + QString::fromLatin1(format));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(encode(halves(400, 300), format.constData()));
    file.close();
    // The same file loads without a flag, so the refusal below is due to the stop and not to the
    // file.
    QVERIFY(loadPictureFile(path).ok());
    const std::atomic_bool stop{true};
    const picture::PictureLoadResult stopped = loadPictureFile(path, &stop);
    QVERIFY(!stopped.ok());
    // A stopped load must not hand out a half-decoded picture either.
    QVERIFY(stopped.image.isNull());
}

void TestPictureLoader::bmpIsDecodedFromTheFile() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, loads);
    const QString path = m_dir.filePath(QStringLiteral("chart.bmp"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
    file.close();
    const picture::PictureLoadResult fromFile = loadPictureFile(path);
    // Both ways in have their own check for missing bytes, so they must agree on every row, down
    // to a single byte missing at the end.
    QCOMPARE(fromFile.ok(), loads);
    QCOMPARE(loadPictureBytes(bytes).ok(), loads);
    if (loads) {
        QCOMPARE(fromFile.image.pixel(35, 15) | 0xFF000000, qRgb(0, 0, 255));
    }
}

void TestPictureLoader::damagedPicturesAreRefused_data() {
    QTest::addColumn<QByteArray>("bytes");

    const QImage picture = halves(40, 30);
    QTest::addRow("zero bytes") << QByteArray();
    QTest::addRow("bmp cut in its header") << encode(picture, "bmp").left(30);
    // Six bytes past the 54 of the headers: the size is known and almost all the pixels are
    // missing.
    QTest::addRow("bmp with its pixels cut off") << encode(picture, "bmp").left(60);
    // 22 bytes are the header and one directory entry, which points at an image that is no longer
    // there.
    QTest::addRow("ico cut after its directory") << encode(picture, "ico").left(22);
    QTest::addRow("jpeg cut in its tables") << encode(picture, "jpeg").left(120);
    // A larger picture, so that three quarters of the file reach well into the scan and the cut
    // does not fall in the tables.
    const QByteArray jpeg = encode(halves(200, 150), "jpeg");
    QTest::addRow("jpeg with its scan cut short") << jpeg.left(jpeg.size() * 3 / 4);
    // The 13-byte header and the 12 bytes of palette, with no frame after them.
    QTest::addRow("gif cut after its palette") << gif(40, 30, {0}).left(25);
    const QByteArray oneFrame = gif(40, 30, {0});
    QTest::addRow("gif with its frame cut short") << oneFrame.left(oneFrame.size() / 2);
    // The placeable header takes 22 bytes and the standard one 18, so the cut falls inside the
    // second.
    QTest::addRow("metafile cut in its header") << wmf().left(30);
    QTest::addRow("text") << QByteArray("x,y\r\n1,2\r\n");
    // Qt can write and read this format, so the refusal shows that the loader keeps its own list
    // of kinds.
    QTest::addRow("a kind we do not open (ppm)") << encode(picture, "ppm");
    const QByteArray png = encode(picture, "png");
    // The end chunk is exactly 12 bytes: length, name and checksum with no data. All the pixels
    // are still there, and the file must be refused all the same.
    QTest::addRow("png cut before its end chunk") << png.left(png.size() - 12);
    const QByteArray tiff = encode(picture, "tiff");
    QTest::addRow("tiff cut in its strips") << tiff.left(tiff.size() / 2);
    const QByteArray webp = encode(halves(200, 150), "webp");
    QTest::addRow("webp cut short") << webp.left(webp.size() / 2);
    QTest::addRow("png signature followed by text") << QByteArray("\x89PNG\r\n\x1a\nx,y\r\n1,2");
    // The directory offset is FF FF 00 00, lowest byte first, or 65535 in a file of 72 bytes.
    // These literals need their lengths because they contain zeros.
    QTest::addRow("tiff whose first directory lies past the end")
        << QByteArray("II*\0\xff\xff\0\0", 8) + QByteArray(64, '\0');
    QTest::addRow("riff that holds a sound, not a webp")
        << QByteArray("RIFF\x24\0\0\0WAVEfmt ", 16) + QByteArray(32, '\0');
    QTest::addRow("jpeg markers without a frame")
        << QByteArray("\xff\xd8\xff\xda\0\x08\x01\x01\0\0\x3f\0\0\xff\xd9", 15);
    // BigTIFF has 43, the plus sign, where a classic TIFF has 42, the asterisk.
    QTest::addRow("bigtiff") << QByteArray("II+\0\x08\0\0\0", 8) + QByteArray(64, '\0');
    // A size of nothing counts as damaged, not as too large, although the size check refuses it
    // too.
    QTest::addRow("bmp with a zero width") << withBmpSize(encode(picture, "bmp"), 0, 30);
}

void TestPictureLoader::damagedPicturesAreRefused() {
    QFETCH(QByteArray, bytes);
    const picture::PictureLoadResult result = loadPictureBytes(bytes);
    QVERIFY(!result.ok());
    QVERIFY(result.image.isNull());
    QCOMPARE(picture::refusalMessage(result.refusal), pictureLoadErrorText());
}

void TestPictureLoader::claimedHugePicturesAreRefusedBeforeDecoding_data() {
    QTest::addColumn<QByteArray>("bytes");

    const QImage picture = halves(40, 30);
    // 30000 x 30000 at four bytes a pixel is 3.6 billion bytes. The file still holds the data of a
    // 40 x 30 picture, so a loader that checked the length first would give the unreadable message
    // instead.
    QTest::addRow("bmp claiming 30000 x 30000")
        << withBmpSize(encode(picture, "bmp"), 30000, 30000);
    QTest::addRow("jpeg claiming 30000 x 30000")
        << withJpegSize(encode(picture, "jpeg"), 30000, 30000);
    QByteArray hugeGif = gif(40, 30, {0});
    // Both the logical screen and the frame claim 30000 x 30000.
    hugeGif.replace(6, 4, QByteArray("\x30\x75\x30\x75", 4));
    // The frame's width stands after the 13-byte header, the 12 bytes of palette, the 8 of the
    // delay block, the separator and the 4 of the position. 30000 is 0x7530, stored here as 30 75.
    hugeGif.replace(13 + 12 + 8 + 5, 4, QByteArray("\x30\x75\x30\x75", 4));
    QTest::addRow("gif claiming 30000 x 30000") << hugeGif;
    QTest::addRow("metafile whose box is 30000 pixels wide")
        << testing::WmfBuilder().placeable(0, 0, 30000, 30000, 96).end().bytes();
}

void TestPictureLoader::claimedHugePicturesAreRefusedBeforeDecoding() {
    QFETCH(QByteArray, bytes);
    const picture::PictureLoadResult result = loadPictureBytes(bytes);
    QVERIFY(!result.ok());
    // The message tells the order of the checks: the claimed size has to be judged before the
    // missing data is noticed.
    QCOMPARE(picture::refusalMessage(result.refusal), pictureTooLargeErrorText());
}

void TestPictureLoader::sizeLimitDecision_data() {
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("allowed");

    QTest::addRow("16000 x 16000 is 1,024,000,000 bytes") << QSize(16000, 16000) << true;
    // 2^14 * 2^14 * 4 is 2^30, and the limit itself is allowed. One more row adds 65536 bytes and
    // is refused.
    QTest::addRow("16384 x 16384 is exactly 1 GiB") << QSize(16384, 16384) << true;
    QTest::addRow("one row more than 1 GiB") << QSize(16384, 16385) << false;
    QTest::addRow("30000 x 30000") << QSize(30000, 30000) << false;
    // 800,000,000 bytes: the limit is on the whole picture, not on the length of a side.
    QTest::addRow("a long thin strip within the limit") << QSize(1000000, 200) << true;
    // Four times INT_MAX squared is just under 2^64, which no longer fits a signed 64-bit number
    // and would wrap to a negative one that looks small enough.
    QTest::addRow("the largest size a header can claim") << QSize(INT_MAX, INT_MAX) << false;
    QTest::addRow("no width") << QSize(0, 100) << false;
    // A default QSize is -1 x -1, whose product is a harmless 1, so the sides have to be checked
    // and not just the area.
    QTest::addRow("invalid") << QSize() << false;
}

void TestPictureLoader::sizeLimitDecision() {
    QFETCH(QSize, size);
    QFETCH(bool, allowed);
    QCOMPARE(picture::isDecodedSizeAllowed(size), allowed);
}

void TestPictureLoader::unreadablePathsAreRefused() {
    QCOMPARE(picture::refusalMessage(
                 loadPictureFile(m_dir.filePath(QStringLiteral("gone.bmp"))).refusal),
             pictureLoadErrorText());
    // A folder with a picture's name exists but cannot be read as a file, so testing for existence
    // would not be enough.
    QVERIFY(QDir(m_dir.path()).mkdir(QStringLiteral("folder.bmp")));
    QCOMPARE(picture::refusalMessage(
                 loadPictureFile(m_dir.filePath(QStringLiteral("folder.bmp"))).refusal),
             pictureLoadErrorText());
    const QString empty = m_dir.filePath(QStringLiteral("empty.gif"));
    QFile file(empty);
    // Opening for writing creates the file; closing it at once leaves it with no bytes.
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(picture::refusalMessage(loadPictureFile(empty).refusal), pictureLoadErrorText());
}

void TestPictureLoader::errorTexts() {
    // The other tests here compare with what these functions return, so this is the one place that
    // pins the wording the user sees.
    QCOMPARE(pictureLoadErrorText(), QStringLiteral("ピクチャを読み込めません"));
    QCOMPARE(pictureTooLargeErrorText(), QStringLiteral("ピクチャが大きすぎて読み込めません"));
}

QTEST_MAIN(TestPictureLoader)
#include "tst_pictureloader.moc"
