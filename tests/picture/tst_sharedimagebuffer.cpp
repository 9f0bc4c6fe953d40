// SPDX-License-Identifier: GPL-3.0-or-later
// The shared pixel buffer: an image written on one side of a socket shows the same on the
// other through its descriptor, and goes from memory with its last copy; a received buffer is
// refused when it holds less than announced, is not sealed or is no memory file, and image
// numbers that do not fit the buffer give no image.
#include "picture/FdPassing.h"
#include "picture/SharedImageBuffer.h"

#include <QTest>

#ifdef Q_OS_LINUX
#include <QFile>
#include <QTemporaryFile>
#include <QtEndian>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <unistd.h>

using picture::SharedImageBuffer;
using picture::UniqueFd;

namespace {

// The test picture: every pixel different, alpha included.
QImage sample(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // For the sizes used here no channel passes 255: a 5 × 3 picture reaches 160, 120 and
            // 120, with alpha down to 247. From x = 7 on, x * 40 would, and qRgba() keeps only the
            // low eight bits.
            image.setPixel(x, y, qRgba(x * 40, y * 60, (x + y) * 20, 255 - x * y));
        }
    }
    return image;
}

// A writer's sealed buffer holding image, line by line.
SharedImageBuffer sealedCopy(const QImage &image) {
    std::optional<SharedImageBuffer> buffer = SharedImageBuffer::create(image.sizeInBytes());
    if (!buffer) {
        qFatal("no buffer");
    }
    // The pixels must go in before seal(), because a sealed buffer has no writable data() any
    // more.
    std::memcpy(buffer->data(), image.constBits(), size_t(image.sizeInBytes()));
    if (!buffer->seal()) {
        qFatal("no seal");
    }
    return std::move(*buffer);
}

// How many mappings of the program's pixel buffers the process has.
int pixelMappings() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly)) {
        // A failed read cannot pass for success: the socket test expects one mapping more than
        // before while the image lives, and -1 twice does not give that.
        return -1;
    }
    return int(maps.readAll().count("memfd:quorvane-pixels"));
}

// A memory file of size bytes with the given seals (none: not sealed at all).
UniqueFd memoryFile(qsizetype size, int seals) {
    UniqueFd fd(::memfd_create("test", MFD_CLOEXEC | MFD_ALLOW_SEALING));
    // The size is set before the seals, since F_SEAL_GROW would make ftruncate() fail. Adding
    // seals at all needs MFD_ALLOW_SEALING at creation.
    if (!fd.isValid() || ::ftruncate(fd.get(), size) != 0 ||
        (seals != 0 && ::fcntl(fd.get(), F_ADD_SEALS, seals) != 0)) {
        qFatal("memfd: %s", std::strerror(errno));
    }
    return fd;
}

constexpr int kAllSeals = F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE;

} // namespace

class TestSharedImageBuffer : public QObject {
    Q_OBJECT

private slots:
    void imageCrossesSocketThroughItsDescriptor() {
        const QImage original = sample(5, 3);
        int ends[2] = {-1, -1};
        QVERIFY(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0);
        const UniqueFd near(ends[0]);
        const UniqueFd far(ends[1]);
        const int before = pixelMappings();
        {
            // The block ends the writer's buffer before the reader maps anything; from then on the
            // descriptor queued in the socket is what keeps the memory file alive.
            SharedImageBuffer written = sealedCopy(original);
            QVERIFY(written.data() == nullptr);
            QByteArray message(4, '\0');
            // The size travels as four little-endian bytes: 3 lines of 5 pixels at 4 bytes are 60,
            // sent as 3C 00 00 00.
            qToLittleEndian<quint32>(quint32(written.size()), message.data());
            QCOMPARE(picture::sendWithFd(near.get(), message, written.fd(), 1000),
                     picture::TransferStatus::Done);
        }
        picture::ReceivedBytes received = picture::receiveExactly(far.get(), 4, 1000);
        QVERIFY(received.ok());
        const qsizetype size = qFromLittleEndian<quint32>(received.bytes.constData());
        QString error;
        std::optional<SharedImageBuffer> mapped =
            SharedImageBuffer::mapReceived(received.fd.get(), size, &error);
        QVERIFY2(mapped, qPrintable(error));
        // The descriptor is closed before the image is taken, so the mapping has to stand without
        // it.
        received.fd.reset();
        QVERIFY(mapped->data() == nullptr);
        // takeImage() hands the mapping over to the image, which is why constData() is null
        // afterwards and the one mapping counted below belongs to shown.
        QImage shown = mapped->takeImage(5, 3, original.bytesPerLine(), original.format(), &error);
        QVERIFY2(!shown.isNull(), qPrintable(error));
        QVERIFY(mapped->constData() == nullptr);
        QCOMPARE(shown, original);
        QCOMPARE(pixelMappings(), before + 1);
        // A copy shares the mapping; a change to it detaches instead of writing there.
        QImage copy = shown;
        copy.setPixel(0, 0, qRgba(1, 2, 3, 4));
        QCOMPARE(shown, original);
        // copy is still alive here, so the count falling back to its first value also proves that
        // the detached pixels lie outside the shared mapping.
        shown = QImage();
        QCOMPARE(pixelMappings(), before);
    }

    void receivedBufferRefused_data() {
        QTest::addColumn<qsizetype>("fileSize");
        QTest::addColumn<int>("seals");
        QTest::addColumn<qsizetype>("announced");
        // Memory is mapped in whole pages: with 4 KiB pages, byte 4097 would lie on a page past
        // the end of the file, where reading raises SIGBUS.
        QTest::newRow("announced one byte more than the file")
            << qsizetype(4096) << kAllSeals << qsizetype(4097);
        QTest::newRow("announced 1 TiB for a page")
            << qsizetype(4096) << kAllSeals << (qsizetype(1) << 40);
        QTest::newRow("announced nothing") << qsizetype(4096) << kAllSeals << qsizetype(0);
        // In this row and the next the announced size is right, so the missing seals are the only
        // ground for refusal.
        QTest::newRow("not sealed, could shrink under the reader")
            << qsizetype(4096) << 0 << qsizetype(4096);
        QTest::newRow("sealed but writable")
            << qsizetype(4096) << int(F_SEAL_SHRINK | F_SEAL_GROW) << qsizetype(4096);
    }

    void receivedBufferRefused() {
        QFETCH(qsizetype, fileSize);
        QFETCH(int, seals);
        QFETCH(qsizetype, announced);
        const UniqueFd fd = memoryFile(fileSize, seals);
        QString error;
        QVERIFY(!SharedImageBuffer::mapReceived(fd.get(), announced, &error));
        QVERIFY(!error.isEmpty());
    }

    void receivedOtherFilesRefused() {
        QTemporaryFile file;
        QVERIFY(file.open());
        // The file really holds the 4096 bytes announced, flushed to the system, so its size
        // cannot be what gets it refused.
        QVERIFY(file.write(QByteArray(4096, 'x')) == 4096);
        QVERIFY(file.flush());
        QVERIFY(!SharedImageBuffer::mapReceived(file.handle(), 4096));
        int ends[2] = {-1, -1};
        QVERIFY(::pipe(ends) == 0);
        const UniqueFd readEnd(ends[0]);
        const UniqueFd writeEnd(ends[1]);
        QVERIFY(!SharedImageBuffer::mapReceived(readEnd.get(), 1));
    }

    void imageNumbersMustFit_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<qsizetype>("bytesPerLine");
        QTest::addColumn<QImage::Format>("format");
        // The buffer holds 4 × 4 ARGB32 pixels: 64 bytes.
        QTest::newRow("one line too many") << 4 << 5 << qsizetype(16) << QImage::Format_ARGB32;
        // Four lines of 20 bytes are 80, more than the 64 there are.
        QTest::newRow("lines longer than the buffer allows")
            << 4 << 4 << qsizetype(20) << QImage::Format_ARGB32;
        // The total of 48 bytes would fit, but four ARGB32 pixels need 16 bytes in each line.
        QTest::newRow("lines shorter than their pixels")
            << 4 << 4 << qsizetype(12) << QImage::Format_ARGB32;
        // Three RGB888 pixels take 9 bytes, and 4 × 15 = 60 fits into 64, so only the line
        // alignment that QImage requires is broken.
        QTest::newRow("lines off a 32-bit boundary")
            << 3 << 4 << qsizetype(15) << QImage::Format_RGB888;
        // 2^30 × 2^33 is 2^63, one more than a 64-bit qsizetype holds. A wrapped product would be
        // negative and slip under a plain comparison with 64.
        QTest::newRow("a height whose product overflows")
            << 4 << (1 << 30) << (qsizetype(1) << 33) << QImage::Format_ARGB32;
        QTest::newRow("no width") << 0 << 4 << qsizetype(16) << QImage::Format_ARGB32;
        // The product is -64, which is also below the buffer's size, so the sign needs a check of
        // its own.
        QTest::newRow("negative height") << 4 << -4 << qsizetype(16) << QImage::Format_ARGB32;
        QTest::newRow("indexed, without its colours")
            << 4 << 4 << qsizetype(4) << QImage::Format_Indexed8;
        QTest::newRow("no format") << 4 << 4 << qsizetype(16) << QImage::Format_Invalid;
        QTest::newRow("beyond the formats")
            << 4 << 4 << qsizetype(16) << QImage::Format(QImage::NImageFormats);
    }

    void imageNumbersMustFit() {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(qsizetype, bytesPerLine);
        QFETCH(QImage::Format, format);
        const QImage original = sample(4, 4);
        // The temporary buffer closes its descriptor at the end of this statement; the duplicate
        // keeps the memory file open for mapReceived().
        const UniqueFd fd(::dup(sealedCopy(original).fd()));
        std::optional<SharedImageBuffer> mapped = SharedImageBuffer::mapReceived(fd.get(), 64);
        QVERIFY(mapped);
        QString error;
        QVERIFY(mapped->takeImage(width, height, bytesPerLine, format, &error).isNull());
        QVERIFY(!error.isEmpty());
        // The buffer is kept after a refusal: the right numbers still show it.
        QCOMPARE(mapped->takeImage(4, 4, 16, QImage::Format_ARGB32), original);
    }

    void movedBufferHasOneOwner() {
        std::optional<SharedImageBuffer> created = SharedImageBuffer::create(100);
        QVERIFY(created);
        const int fd = created->fd();
        SharedImageBuffer moved = std::move(*created);
        QCOMPARE(created->fd(), -1);
        QVERIFY(created->data() == nullptr);
        QCOMPARE(moved.fd(), fd);
        QCOMPARE(moved.size(), qsizetype(100));
        // Writing the last of the 100 bytes through the new owner shows that the writable mapping
        // moved along with the descriptor.
        moved.data()[99] = 7;
        moved = SharedImageBuffer();
        // The descriptor went with its last owner.
        QCOMPARE(::fcntl(fd, F_GETFD), -1);
    }
};

#else

// Where there are no memory files, create() and seal() still work for the writer, while
// mapReceived() refuses whatever descriptor it is given. The class keeps its name so that the main
// macro below serves both branches.
class TestSharedImageBuffer : public QObject {
    Q_OBJECT

private slots:
    void plainMemoryHere() {
        std::optional<picture::SharedImageBuffer> buffer = picture::SharedImageBuffer::create(64);
        QVERIFY(buffer);
        QVERIFY(buffer->data() != nullptr);
        QVERIFY(buffer->seal());
        QVERIFY(!picture::SharedImageBuffer::mapReceived(0, 64));
    }
};

#endif

QTEST_APPLESS_MAIN(TestSharedImageBuffer)
#include "tst_sharedimagebuffer.moc"
