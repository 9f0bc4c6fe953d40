// SPDX-License-Identifier: GPL-3.0-or-later
// The fault table for pictures: every way a picture file can fail to arrive (empty, cut short,
// claiming an absurd size, not a file at all, unreadable, gone before the drop, or reached
// through an unusual name) gets the user a clear message or the picture itself, and a failed
// load leaves the previous picture, the viewport and the calibration exactly as they were.
#include "MainWindowFixture.h"
#include "PictureLoading.h"
#include "ViewTestSupport.h"
#include "dialogs/LoupeWindow.h"
#include "dialogs/SeriesExtractionWindow.h"
#include "model/Workspace.h"
#include "platform/CommandLine.h"
#include "support/BlockingFileReader.h"
#include "support/FakeServices.h"
#include "support/HostileBytes.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <array>
#include <cstdio>
#include <fstream>

namespace {

enum class Fault {
    ZeroBytes,
    TruncatedBmp,
    TruncatedIco,
    TruncatedJpeg,
    TruncatedGif,
    TruncatedWmfRecord,
    BmpClaimsHugeSize,
    WmfClaimsHugeSize,
    FolderNamedLikeAPicture,
    NoReadPermission,
    ReadFailsWithIoError,
};

enum class Route { OpenDialog, Drop, CommandLine };

} // namespace

Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Route)

namespace {

QString loadErrorText() {
    return QStringLiteral("ピクチャを読み込めません");
}
QString tooLargeText() {
    return QStringLiteral("ピクチャが大きすぎて読み込めません");
}

// The picture shown before each fault: larger than the viewport, so both scroll bars show.
const QSize kPreviousSize(900, 700);
// Pictures made for a fault are smaller and green, so taking one would show at once.
const QSize kFaultSize(64, 48);
const QColor kFaultFill(30, 160, 60);

void appendLe16(QByteArray &bytes, int value) {
    bytes.append(char(value & 0xff));
    bytes.append(char((value >> 8) & 0xff));
}

void appendLe32(QByteArray &bytes, qint64 value) {
    appendLe16(bytes, int(value & 0xffff));
    appendLe16(bytes, int((value >> 16) & 0xffff));
}

QByteArray faultPictureBytes(const char *format) {
    return testing::encoded(testing::testPicture(kFaultSize, kFaultFill), format);
}

// Qt writes no GIF, so the test codes one itself: four colours, and a clear code after every
// two pixels so that no LZW code ever needs more than three bits.
QByteArray gifBytes(const QSize &size) {
    QByteArray bytes("GIF89a");
    appendLe16(bytes, size.width());
    appendLe16(bytes, size.height());
    bytes.append(char(0x81)); // a global colour table of four entries
    bytes.append(char(0));    // background colour index
    bytes.append(char(0));    // square pixels
    const std::array<QColor, 4> palette{QColor(250, 10, 10), kFaultFill, Qt::white, Qt::black};
    for (const QColor &colour : palette) {
        bytes.append(char(colour.red()));
        bytes.append(char(colour.green()));
        bytes.append(char(colour.blue()));
    }
    bytes.append(',');
    appendLe16(bytes, 0);
    appendLe16(bytes, 0);
    appendLe16(bytes, size.width());
    appendLe16(bytes, size.height());
    bytes.append(char(0)); // no local colour table, not interlaced

    constexpr int minimumCodeSize = 2;
    constexpr int clearCode = 4;
    constexpr int endCode = 5;
    constexpr int codeBits = 3;
    QByteArray codes;
    quint32 pending = 0;
    int pendingBits = 0;
    const auto emitCode = [&](int code) {
        pending |= quint32(code) << pendingBits;
        pendingBits += codeBits;
        while (pendingBits >= 8) {
            codes.append(char(pending & 0xff));
            pending >>= 8;
            pendingBits -= 8;
        }
    };
    emitCode(clearCode);
    const int pixels = size.width() * size.height();
    for (int i = 0; i < pixels; ++i) {
        if (i > 0 && i % 2 == 0) {
            emitCode(clearCode);
        }
        emitCode(i == 0 ? 0 : 1);
    }
    emitCode(endCode);
    if (pendingBits > 0) {
        codes.append(char(pending & 0xff));
    }

    bytes.append(char(minimumCodeSize));
    for (qsizetype at = 0; at < codes.size(); at += 255) {
        const QByteArray block = codes.mid(at, 255);
        bytes.append(char(block.size()));
        bytes.append(block);
    }
    bytes.append(char(0)); // end of the image data
    bytes.append(';');     // trailer
    return bytes;
}

struct Metafile {
    QByteArray bytes;
    qsizetype secondRecordAt = 0;
};

// A placeable metafile of the given box at unitsPerInch, drawing three rectangles.
Metafile wmfBytes(int right, int bottom, int unitsPerInch) {
    Metafile wmf;
    QByteArray &bytes = wmf.bytes;
    appendLe32(bytes, 0x9AC6CDD7);
    appendLe16(bytes, 0); // handle
    appendLe16(bytes, 0);
    appendLe16(bytes, 0);
    appendLe16(bytes, right);
    appendLe16(bytes, bottom);
    appendLe16(bytes, unitsPerInch);
    appendLe32(bytes, 0);
    int checksum = 0;
    for (int i = 0; i < 20; i += 2) {
        checksum ^= quint8(bytes[i]) | (quint8(bytes[i + 1]) << 8);
    }
    appendLe16(bytes, checksum);

    constexpr int rectangleWords = 7;
    constexpr int endWords = 3;
    constexpr int rectangles = 3;
    constexpr int headerWords = 9;
    appendLe16(bytes, 1); // in memory
    appendLe16(bytes, headerWords);
    appendLe16(bytes, 0x0300);
    appendLe32(bytes, headerWords + rectangles * rectangleWords + endWords);
    appendLe16(bytes, 0); // objects
    appendLe32(bytes, rectangleWords);
    appendLe16(bytes, 0);

    for (int i = 0; i < rectangles; ++i) {
        if (i == 1) {
            wmf.secondRecordAt = bytes.size();
        }
        appendLe32(bytes, rectangleWords);
        appendLe16(bytes, 0x041B); // META_RECTANGLE: bottom, right, top, left
        appendLe16(bytes, bottom / (i + 2));
        appendLe16(bytes, right / (i + 2));
        appendLe16(bytes, 10 * i);
        appendLe16(bytes, 10 * i);
    }
    appendLe32(bytes, endWords);
    appendLe16(bytes, 0);
    return wmf;
}

// A BITMAPFILEHEADER and BITMAPINFOHEADER for a 24-bit picture of width x height, followed by
// one row of pixels only.
QByteArray bmpHeaderBytes(qint64 width, qint64 height) {
    const qint64 rowBytes = (width * 3 + 3) / 4 * 4;
    QByteArray bytes("BM");
    appendLe32(bytes, 54 + rowBytes * height);
    appendLe32(bytes, 0);
    appendLe32(bytes, 54);
    appendLe32(bytes, 40);
    appendLe32(bytes, width);
    appendLe32(bytes, height);
    appendLe16(bytes, 1);
    appendLe16(bytes, 24);
    appendLe32(bytes, 0);
    appendLe32(bytes, 0);
    appendLe32(bytes, 2835);
    appendLe32(bytes, 2835);
    appendLe32(bytes, 0);
    appendLe32(bytes, 0);
    bytes.append(QByteArray(int(rowBytes), char(0x7f)));
    return bytes;
}

QByteArray firstHalf(const QByteArray &bytes) {
    return bytes.left(bytes.size() / 2);
}

// A JPEG cut inside its coded pixels, after the start of scan: the decoder has every table and
// runs out of data part way through the picture, which it takes for a warning only.
QByteArray cutInsideScan(const QByteArray &jpeg) {
    const qsizetype scan = jpeg.indexOf(QByteArray("\xff\xda", 2));
    if (scan < 0) {
        return QByteArray();
    }
    return jpeg.left(scan + (jpeg.size() - scan) / 2);
}

// Everything a failed load must leave alone, taken from what the user sees and has.
struct Unchanged {
    QSize pictureSize;
    QColor cornerPixel;
    QColor innerPixel;
    QPoint picturePosition;
    bool hVisible = false;
    bool vVisible = false;
    int hValue = 0;
    int vValue = 0;
    int hMaximum = 0;
    int vMaximum = 0;
    model::Calibration state;
    QStringList calibrationRows;

    static Unchanged take(const testing::StartedMainWindow &window) {
        Unchanged u;
        QWidget *picture = window.surface();
        u.pictureSize = picture->size();
        u.cornerPixel = testing::seenAt(picture, QPoint(0, 0));
        u.innerPixel = testing::seenAt(picture, QPoint(40, 30));
        u.picturePosition = picture->pos();
        u.hVisible = window.hScroll()->isVisible();
        u.vVisible = window.vScroll()->isVisible();
        u.hValue = window.hScroll()->value();
        u.vValue = window.vScroll()->value();
        u.hMaximum = window.hScroll()->maximum();
        u.vMaximum = window.vScroll()->maximum();
        u.state = window.workspace().calibration();
        for (const model::ReferenceRow &row : window.workspace().referenceRows()) {
            u.calibrationRows << row.valueText << row.positionText
                              << QString::number(row.exponentValue);
        }
        return u;
    }
};

void compareUnchanged(const Unchanged &before, const Unchanged &after) {
    QCOMPARE(after.pictureSize, before.pictureSize);
    QCOMPARE(after.cornerPixel, before.cornerPixel);
    QCOMPARE(after.innerPixel, before.innerPixel);
    QCOMPARE(after.picturePosition, before.picturePosition);
    QCOMPARE(after.hVisible, before.hVisible);
    QCOMPARE(after.vVisible, before.vVisible);
    QCOMPARE(after.hValue, before.hValue);
    QCOMPARE(after.vValue, before.vValue);
    QCOMPARE(after.hMaximum, before.hMaximum);
    QCOMPARE(after.vMaximum, before.vMaximum);
    QCOMPARE(after.state.xSlope, before.state.xSlope);
    QCOMPARE(after.state.xIntercept, before.state.xIntercept);
    QCOMPARE(after.state.ySlope, before.state.ySlope);
    QCOMPARE(after.state.yIntercept, before.state.yIntercept);
    QCOMPARE(after.state.xLog, before.state.xLog);
    QCOMPARE(after.state.yLog, before.state.yLog);
    QCOMPARE(after.calibrationRows, before.calibrationRows);
}

// Opens path as the user does and waits for the load to end; false when it never ended.
[[nodiscard]] bool openThroughDialog(const testing::StartedMainWindow &window,
                                     testing::FakeServices &fakes, const QString &path) {
    fakes.files->openAnswers.push_back(path);
    window.action(QStringLiteral("openAction"))->trigger();
    return testing::loadSettles(window);
}

// Drags urls over the picture as a file manager would and drops them; between the two,
// beforeDrop runs. Returns whether the surface offered to take the drop.
template <class BeforeDrop>
bool dragAndDrop(QWidget *picture, const QList<QUrl> &urls, BeforeDrop beforeDrop) {
    QMimeData data;
    data.setUrls(urls);
    const QPoint at(30, 30);
    const Qt::DropActions offered = Qt::CopyAction | Qt::MoveAction | Qt::LinkAction;
    QDragEnterEvent enter(at, offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(picture, &enter);
    QDragMoveEvent move(at + QPoint(1, 1), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(picture, &move);
    const bool offeredToTake =
        enter.isAccepted() && move.isAccepted() && move.dropAction() == Qt::CopyAction;
    beforeDrop();
    QDropEvent drop(at + QPoint(1, 1), offered, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(picture, &drop);
    return offeredToTake;
}

// A calibration that is not the start one, so that a load that touched it would show.
void calibrateSomething(model::Workspace &workspace) {
    testing::calibrateEarlier(workspace, true);
}

// A file QTemporaryDir cannot remove, since no QString names it; removed before the folder.
struct RemovedByBytes {
    QByteArray path;
    RemovedByBytes() = default;
    RemovedByBytes(const RemovedByBytes &) = delete;
    RemovedByBytes &operator=(const RemovedByBytes &) = delete;
    ~RemovedByBytes() {
        if (!path.isEmpty()) {
            std::remove(path.constData());
        }
    }
};

#if defined(Q_OS_UNIX)
// A file name that is not valid UTF-8, written by bytes since no QString stands for it.
const char kNonUtf8Name[] = "\xff\xfe.bmp";
#endif

// Files under /stalled/ sit on a file system whose reads never return; every other path is
// read as the program reads it.
class StalledMountFiles final : public picture::PictureFileService {
public:
    picture::PictureLoadResult load(const QString &path,
                                    const std::atomic_bool &stop) const override {
        if (path.startsWith(u"/stalled/")) {
            return picture::loadPictureFile(path, &stop, reader, picture::kPictureReadStallMs);
        }
        return picture::loadPictureFile(path, &stop);
    }
    std::shared_ptr<testing::BlockingFileReader> reader =
        std::make_shared<testing::BlockingFileReader>(testing::BlockingFileReader::BlockIn::Read);
};

enum class AfterStall { NextPictureOpened, ExitChosen };

// The program's own loader, noting the memory each load was told the shown picture holds; once
// armed, a load told that nothing is held (one that had the shown picture let go of its memory)
// waits until the test opens the gate or the load is stopped.
class RoomWatchingFiles final : public picture::PictureFileService {
public:
    picture::PictureLoadResult load(const QString &path,
                                    const std::atomic_bool &stop) const override {
        return loadBeside(path, stop, 0);
    }
    picture::PictureLoadResult loadBeside(const QString &path, const std::atomic_bool &stop,
                                          qint64 heldBytes) const override {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_held.push_back(heldBytes);
            while (m_armed && heldBytes == 0 && !m_open && !stop.load()) {
                m_opened.wait_for(lock, std::chrono::milliseconds(5));
            }
        }
        return picture::loadPictureFile(path, &stop, heldBytes);
    }
    void arm() {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_armed = true;
        m_held.clear();
    }
    void open() {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_open = true;
        }
        m_opened.notify_all();
    }
    std::vector<qint64> held() const {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_held;
    }

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_opened;
    mutable std::vector<qint64> m_held;
    bool m_armed = false;
    bool m_open = false;
};

enum class NewerPicture { Shows, FailsToDecode, Cancelled, MetafileShows, MetafileFails };

// The rows of a newer picture that gives none, for a table with a NewerPicture column "newer".
void addNewerGivesNoPictureRows() {
    QTest::addRow("the newer picture fails to decode") << NewerPicture::FailsToDecode;
    QTest::addRow("the newer picture's load is stopped with Esc") << NewerPicture::Cancelled;
}

// Gives the program a RoomWatchingFiles loader, which the services own.
RoomWatchingFiles *watchRoom(testing::FakeServices &fakes) {
    auto watching = std::make_unique<RoomWatchingFiles>();
    RoomWatchingFiles *files = watching.get();
    fakes.services.setPictureFiles(std::move(watching));
    return files;
}

// Arms the loader and opens next as the user does; false when the shown picture never let go of
// its memory for it.
[[nodiscard]] bool openNewerWhileShown(const testing::StartedMainWindow &window,
                                       testing::FakeServices &fakes, RoomWatchingFiles *files,
                                       const QString &next) {
    files->arm();
    fakes.files->openAnswers.push_back(next);
    window.action(QStringLiteral("openAction"))->trigger();
    return QTest::qWaitFor([&] { return window.view()->pictureReleased(); });
}

// Stops the newer load with Esc, or lets it read on; false when the load never ended or the shown
// picture's memory was not given back.
[[nodiscard]] bool settleNewer(const testing::StartedMainWindow &window, RoomWatchingFiles *files,
                               NewerPicture newer) {
    if (newer == NewerPicture::Cancelled) {
        QTest::keyClick(window.window(), Qt::Key_Escape);
    } else {
        files->open();
    }
    return testing::loadSettles(window) && !window.view()->pictureReleased();
}

} // namespace

Q_DECLARE_METATYPE(AfterStall)
Q_DECLARE_METATYPE(NewerPicture)

class FaultsPicturesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testing::initMainWindowSuite(); }
    void cleanup() { testing::flushDeletes(); }

    void badPictureFileChangesNothing_data();
    void badPictureFileChangesNothing();
    void fileDeletedBetweenDragAndDrop();
    void unusualFileNames_data();
    void unusualFileNames();
    void commandLineOpensTheNameByItsBytes_data();
    void commandLineOpensTheNameByItsBytes();
    void stalledReadBlocksNothing_data();
    void stalledReadBlocksNothing();
    void newerPictureDecodesInTheShownOnesMemory_data();
    void newerPictureDecodesInTheShownOnesMemory();
    void oldPictureComesBackWithTheWorkOnIt_data();
    void oldPictureComesBackWithTheWorkOnIt();
    void readingGoesOnWhileThePictureIsLetGo();

private:
    // Writes the fault's file (or folder) into dir; an empty path with skipReason set when the
    // fault cannot be made here.
    QString makeFault(Fault fault, const QTemporaryDir &dir, QString &skipReason);
};

QString FaultsPicturesTest::makeFault(Fault fault, const QTemporaryDir &dir, QString &skipReason) {
    switch (fault) {
    case Fault::ZeroBytes: {
        const QString path = dir.filePath(QStringLiteral("empty.bmp"));
        return testing::writeFile(path, QByteArray()) ? path : QString();
    }
    case Fault::TruncatedBmp: {
        const QString path = dir.filePath(QStringLiteral("cut.bmp"));
        return testing::writeFile(path, firstHalf(faultPictureBytes("BMP"))) ? path : QString();
    }
    case Fault::TruncatedIco: {
        const QString path = dir.filePath(QStringLiteral("cut.ico"));
        return testing::writeFile(path, firstHalf(faultPictureBytes("ICO"))) ? path : QString();
    }
    case Fault::TruncatedJpeg: {
        const QString path = dir.filePath(QStringLiteral("cut.jpg"));
        const QByteArray cut = cutInsideScan(faultPictureBytes("JPEG"));
        return !cut.isEmpty() && testing::writeFile(path, cut) ? path : QString();
    }
    case Fault::TruncatedGif: {
        const QString path = dir.filePath(QStringLiteral("cut.gif"));
        return testing::writeFile(path, firstHalf(gifBytes(kFaultSize))) ? path : QString();
    }
    case Fault::TruncatedWmfRecord: {
        // Cut inside the second record: its size says seven words, four are there, and the
        // end-of-file record is missing.
        const Metafile wmf = wmfBytes(1440, 1080, 1440);
        const QString path = dir.filePath(QStringLiteral("cut.wmf"));
        return testing::writeFile(path, wmf.bytes.left(wmf.secondRecordAt + 8)) ? path : QString();
    }
    case Fault::BmpClaimsHugeSize: {
        const QString path = dir.filePath(QStringLiteral("huge.bmp"));
        return testing::writeFile(path, bmpHeaderBytes(30000, 30000)) ? path : QString();
    }
    case Fault::WmfClaimsHugeSize: {
        // 32767 units at 96 to the inch: 32767 pixels a side.
        const QString path = dir.filePath(QStringLiteral("huge.wmf"));
        return testing::writeFile(path, wmfBytes(32767, 32767, 96).bytes) ? path : QString();
    }
    case Fault::FolderNamedLikeAPicture: {
        const QString path = dir.filePath(QStringLiteral("plot.bmp"));
        return QDir().mkdir(path) ? path : QString();
    }
    case Fault::NoReadPermission: {
        const QString path = dir.filePath(QStringLiteral("locked.bmp"));
        if (!testing::writeFile(path, faultPictureBytes("BMP")) ||
            !QFile::setPermissions(path, QFileDevice::WriteOwner)) {
            return QString();
        }
        // Permissions do not stop a process that may override them (root).
        QFile probe(path);
        if (probe.open(QIODevice::ReadOnly)) {
            skipReason = QStringLiteral("this process reads files without read permission "
                                        "(running as root); the I/O error row covers root");
            return QString();
        }
        return path;
    }
    case Fault::ReadFailsWithIoError: {
#if defined(Q_OS_LINUX)
        // /proc/self/mem opens for anyone, root included, and fails every read at offset 0,
        // which no process has mapped.
        const QString path = dir.filePath(QStringLiteral("broken.bmp"));
        if (!QFile::exists(QStringLiteral("/proc/self/mem")) ||
            !QFile::link(QStringLiteral("/proc/self/mem"), path)) {
            skipReason = QStringLiteral("no /proc/self/mem to make a failing read from");
            return QString();
        }
        return path;
#else
        skipReason = QStringLiteral("a failing read is made from /proc/self/mem, Linux only");
        return QString();
#endif
    }
    }
    return QString();
}

void FaultsPicturesTest::badPictureFileChangesNothing_data() {
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<QString>("message");
    QTest::addRow("zero-byte file") << Fault::ZeroBytes << loadErrorText();
    QTest::addRow("truncated BMP") << Fault::TruncatedBmp << loadErrorText();
    QTest::addRow("truncated ICO") << Fault::TruncatedIco << loadErrorText();
    QTest::addRow("truncated JPEG") << Fault::TruncatedJpeg << loadErrorText();
    QTest::addRow("truncated GIF") << Fault::TruncatedGif << loadErrorText();
    QTest::addRow("WMF with a truncated record") << Fault::TruncatedWmfRecord << loadErrorText();
    QTest::addRow("BMP header claiming 30000 x 30000")
        << Fault::BmpClaimsHugeSize << tooLargeText();
    QTest::addRow("WMF header claiming 32767 x 32767")
        << Fault::WmfClaimsHugeSize << tooLargeText();
    QTest::addRow("folder named plot.bmp") << Fault::FolderNamedLikeAPicture << loadErrorText();
    QTest::addRow("file without read permission") << Fault::NoReadPermission << loadErrorText();
    QTest::addRow("file whose read fails (I/O error)")
        << Fault::ReadFailsWithIoError << loadErrorText();
}

void FaultsPicturesTest::badPictureFileChangesNothing() {
    QFETCH(Fault, fault);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QString skipReason;
    const QString path = makeFault(fault, dir, skipReason);
    if (!skipReason.isEmpty()) {
        QSKIP(qPrintable(skipReason));
    }
    QVERIFY2(!path.isEmpty(), "the fault could not be made");

    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    const QString previous = testing::savePicture(dir, QStringLiteral("previous.bmp"),
                                                  testing::testPicture(kPreviousSize));
    QVERIFY(!previous.isEmpty());
    QVERIFY(openThroughDialog(window, fakes, previous));
    QCOMPARE(window.surface()->size(), kPreviousSize);
    QVERIFY(fakes.messages->shown.isEmpty());
    // The user has scrolled and calibrated; a failed load must not undo either.
    window.hScroll()->setValue(300);
    window.vScroll()->setValue(450);
    calibrateSomething(window.workspace());
    const Unchanged before = Unchanged::take(window);
    QCOMPARE(before.picturePosition, QPoint(-20, -30));

    QVERIFY(openThroughDialog(window, fakes, path));

    QCOMPARE(fakes.messages->shown.size(), 1);
    const testing::ShownMessage shown = fakes.messages->shown.first();
    QCOMPARE(shown.text, message);
    QCOMPARE(shown.icon, platform::MsgIcon::Critical);
    // No caption given is the application title.
    QVERIFY2(shown.caption.isEmpty() || shown.caption == QStringLiteral("Quorvane"),
             qPrintable(shown.caption));
    QVERIFY(window.window() != nullptr);
    QVERIFY(window->isVisible());
    compareUnchanged(before, Unchanged::take(window));
}

void FaultsPicturesTest::fileDeletedBetweenDragAndDrop() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    const QString previous = testing::savePicture(dir, QStringLiteral("previous.bmp"),
                                                  testing::testPicture(kPreviousSize));
    QVERIFY(openThroughDialog(window, fakes, previous));
    QCOMPARE(window.surface()->size(), kPreviousSize);
    window.hScroll()->setValue(300);
    window.vScroll()->setValue(450);
    calibrateSomething(window.workspace());
    const Unchanged before = Unchanged::take(window);

    const QString dragged = testing::savePicture(dir, QStringLiteral("dragged.bmp"),
                                                 testing::testPicture(kFaultSize, kFaultFill));
    QVERIFY(!dragged.isEmpty());
    const bool offered = dragAndDrop(window.surface(), {QUrl::fromLocalFile(dragged)},
                                     [&dragged] { QFile::remove(dragged); });
    QVERIFY(testing::loadSettles(window));
    // While it was dragged the file was there, so the pointer promised a drop.
    QVERIFY(offered);
    QVERIFY(!QFile::exists(dragged));

    QCOMPARE(fakes.messages->shown.size(), 1);
    QCOMPARE(fakes.messages->shown.first().text, loadErrorText());
    QCOMPARE(fakes.messages->shown.first().icon, platform::MsgIcon::Critical);
    QVERIFY(window.window() != nullptr);
    QVERIFY(window->isVisible());
    compareUnchanged(before, Unchanged::take(window));
}

void FaultsPicturesTest::unusualFileNames_data() {
    QTest::addColumn<bool>("utf8");
    QTest::addColumn<Route>("route");
    QTest::addRow("Japanese name, open dialog") << true << Route::OpenDialog;
    QTest::addRow("Japanese name, dropped") << true << Route::Drop;
    QTest::addRow("Japanese name, command line") << true << Route::CommandLine;
    QTest::addRow("non-UTF-8 name, open dialog") << false << Route::OpenDialog;
    QTest::addRow("non-UTF-8 name, dropped") << false << Route::Drop;
    QTest::addRow("non-UTF-8 name, command line") << false << Route::CommandLine;
}

// A Japanese name must load by every route. A name that is not UTF-8 reaches the program as
// whatever QString Qt decodes it to: when that QString names the file again, the picture must
// load; when the decoding lost bytes (Qt 6 reads names as UTF-8 whatever the locale, and has no
// lossless escape), the file cannot be reached and the user must get the load message with
// nothing changed. Never a silent no-op, never a crash, never another file.
void FaultsPicturesTest::unusualFileNames() {
    QFETCH(bool, utf8);
    QFETCH(Route, route);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    RemovedByBytes removeFirst;
    const QByteArray pictureBytes = faultPictureBytes("BMP");

    QString path;
    QUrl url;
    if (utf8) {
        path = dir.filePath(QStringLiteral("グラフ.bmp"));
        QVERIFY(testing::writeFile(path, pictureBytes));
        url = QUrl::fromLocalFile(path);
    } else {
#if defined(Q_OS_UNIX)
        const QByteArray rawPath = QFile::encodeName(dir.path()) + '/' + kNonUtf8Name;
        removeFirst.path = rawPath;
        {
            std::ofstream out(rawPath.constData(), std::ios::binary);
            out.write(pictureBytes.constData(), std::streamsize(pictureBytes.size()));
            QVERIFY(out.good());
        }
        path = QFile::decodeName(rawPath);
        // A file manager percent-encodes the bytes of the name in the dragged URL.
        url = QUrl::fromEncoded("file://" + rawPath.toPercentEncoding("/"));
#else
        QSKIP("file names are UTF-16 on this system; every name is valid");
#endif
    }
    // What the program receives from the route is all it can open.
    const bool reachable = QFile::exists(route == Route::Drop ? url.toLocalFile() : path);
    QVERIFY2(utf8 ? reachable : true, "the Japanese name does not round-trip through QString");

    testing::FakeServices fakes;
    if (route == Route::CommandLine) {
        testing::StartedMainWindow window(fakes, path);
        QVERIFY(window.exposed());
        QVERIFY(testing::loadSettles(window));
        if (reachable) {
            QVERIFY(fakes.messages->shown.isEmpty());
            QCOMPARE(window.surface()->size(), kFaultSize);
            QCOMPARE(testing::seenAt(window.surface(), QPoint(10, 10)), kFaultFill);
        } else {
            QCOMPARE(fakes.messages->shown.size(), 1);
            QCOMPARE(fakes.messages->shown.first().text, loadErrorText());
            QCOMPARE(fakes.messages->shown.first().icon, platform::MsgIcon::Critical);
            QVERIFY(window.window() != nullptr);
            QVERIFY(window->isVisible());
        }
        return;
    }

    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    const QString previous = testing::savePicture(dir, QStringLiteral("previous.bmp"),
                                                  testing::testPicture(kPreviousSize));
    QVERIFY(openThroughDialog(window, fakes, previous));
    QCOMPARE(window.surface()->size(), kPreviousSize);
    window.hScroll()->setValue(300);
    calibrateSomething(window.workspace());
    const Unchanged before = Unchanged::take(window);

    if (route == Route::OpenDialog) {
        QVERIFY(openThroughDialog(window, fakes, path));
    } else {
        dragAndDrop(window.surface(), {url}, [] {});
        QVERIFY(testing::loadSettles(window));
    }

    QVERIFY(window.window() != nullptr);
    QVERIFY(window->isVisible());
    if (reachable) {
        QVERIFY(fakes.messages->shown.isEmpty());
        QCOMPARE(window.surface()->size(), kFaultSize);
        QCOMPARE(testing::seenAt(window.surface(), QPoint(10, 10)), kFaultFill);
        // A new picture starts at the top-left corner.
        QCOMPARE(window.surface()->pos(), QPoint(0, 0));
    } else {
        QCOMPARE(fakes.messages->shown.size(), 1);
        QCOMPARE(fakes.messages->shown.first().text, loadErrorText());
        QCOMPARE(fakes.messages->shown.first().icon, platform::MsgIcon::Critical);
        compareUnchanged(before, Unchanged::take(window));
    }
}

void FaultsPicturesTest::commandLineOpensTheNameByItsBytes_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addRow("bytes that are no UTF-8") << QByteArray(kNonUtf8Name);
    QTest::addRow("a lone continuation byte") << QByteArray("a\x80"
                                                            "b.bmp");
    QTest::addRow("a sequence cut short") << QByteArray("\xe3\x81.bmp");
}

// A name that is not valid UTF-8 opens exactly that file from argv, and never the file beside
// it whose name has the invalid bytes replaced.
void FaultsPicturesTest::commandLineOpensTheNameByItsBytes() {
#if defined(Q_OS_UNIX)
    QFETCH(QByteArray, name);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    RemovedByBytes removeFirst;
    const QByteArray rawPath = QFile::encodeName(dir.path()) + '/' + name;
    removeFirst.path = rawPath;
    {
        const QByteArray asked = faultPictureBytes("BMP");
        std::ofstream out(rawPath.constData(), std::ios::binary);
        out.write(asked.constData(), std::streamsize(asked.size()));
        QVERIFY(out.good());
    }
    // The decoy: the name as a lossy decoding gives it, holding another picture.
    const QString decoy = QFile::decodeName(rawPath);
    QVERIFY(QFile::encodeName(decoy) != rawPath);
    QVERIFY(
        !testing::savePicture(dir, QFileInfo(decoy).fileName(), testing::testPicture(kPreviousSize))
             .isEmpty());

    const QByteArray program("quorvane");
    const char *argv[] = {program.constData(), rawPath.constData()};
    const QString picture =
        platform::parseCommandLine(platform::nativeArguments(2, argv)).pictureText;
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes, picture);
    QVERIFY(window.exposed());
    QVERIFY(testing::loadSettles(window));
    QVERIFY(fakes.messages->shown.isEmpty());
    QCOMPARE(window.surface()->size(), kFaultSize);
    QCOMPARE(testing::seenAt(window.surface(), QPoint(10, 10)), kFaultFill);
#else
    QSKIP("file names are UTF-16 on this system; every name is valid");
#endif
}

void FaultsPicturesTest::stalledReadBlocksNothing_data() {
    QTest::addColumn<AfterStall>("after");
    QTest::addRow("next picture opened") << AfterStall::NextPictureOpened;
    QTest::addRow("exit chosen") << AfterStall::ExitChosen;
}

// A picture whose read never returns holds up neither the next picture nor the exit.
void FaultsPicturesTest::stalledReadBlocksNothing() {
    QFETCH(AfterStall, after);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString next = dir.filePath(QStringLiteral("next.bmp"));
    QVERIFY(testing::writeFile(next, faultPictureBytes("BMP")));
    testing::FakeServices fakes;
    auto files = std::make_unique<StalledMountFiles>();
    const std::shared_ptr<testing::BlockingFileReader> stalled = files->reader;
    fakes.services.setPictureFiles(std::move(files));
    QPointer<mainwindow::MainWindow> gone;
    {
        testing::StartedMainWindow window(fakes, QStringLiteral("/stalled/chart.bmp"));
        QVERIFY(window.exposed());
        gone = window.window();
        QTRY_VERIFY(stalled->blocked());
        if (after == AfterStall::NextPictureOpened) {
            QVERIFY(openThroughDialog(window, fakes, next));
            QCOMPARE(window.surface()->size(), kFaultSize);
            QCOMPARE(testing::seenAt(window.surface(), QPoint(10, 10)), kFaultFill);
            QVERIFY(fakes.messages->shown.isEmpty());
        } else {
            window.action(QStringLiteral("exitAction"))->trigger();
            QTRY_VERIFY(gone.isNull());
        }
    }
    QVERIFY(gone.isNull());
    // The read is still blocked: nothing waited for it.
    QVERIFY(stalled->blocked());
    stalled->release();
}

void FaultsPicturesTest::newerPictureDecodesInTheShownOnesMemory_data() {
    QTest::addColumn<NewerPicture>("newer");
    QTest::addRow("the newer picture shows") << NewerPicture::Shows;
    addNewerGivesNoPictureRows();
    // A metafile's size is known only once drawn: room is made for the largest picture.
    QTest::addRow("a newer metafile shows") << NewerPicture::MetafileShows;
    QTest::addRow("a newer metafile fails") << NewerPicture::MetafileFails;
}

// A picture opened (or handed over) while one is shown that both would not fit the memory limit:
// the shown one lets go of its memory and stays on screen while the newer one decodes; if that
// gives no picture, the shown one comes back as it was. The shown picture is made to hold the whole
// limit (as a 16384 square picture nearly does) by what it keeps beside its pixels.
void FaultsPicturesTest::newerPictureDecodesInTheShownOnesMemory() {
    QFETCH(NewerPicture, newer);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString previous = testing::savePicture(dir, QStringLiteral("previous.png"),
                                                  testing::testPicture(kPreviousSize), "PNG");
    const bool metafile =
        newer == NewerPicture::MetafileShows || newer == NewerPicture::MetafileFails;
    const QString next =
        newer == NewerPicture::FailsToDecode || metafile
            ? dir.filePath(metafile ? QStringLiteral("next.wmf") : QStringLiteral("next.png"))
            : testing::savePicture(dir, QStringLiteral("next.png"),
                                   testing::testPicture(QSize(120, 90), Qt::blue), "PNG");
    if (newer == NewerPicture::FailsToDecode) {
        QVERIFY(testing::writeFile(next, testing::pngClaiming(120, 90)));
    }
    if (metafile) {
        // One inch by three quarters at 96 dpi; a cut one has lost its end.
        const Metafile wmf = wmfBytes(1440, 1080, 1440);
        QVERIFY(testing::writeFile(next, newer == NewerPicture::MetafileShows
                                             ? wmf.bytes
                                             : wmf.bytes.left(wmf.secondRecordAt + 8)));
    }
    QVERIFY(!previous.isEmpty() && !next.isEmpty());
    testing::FakeServices fakes;
    RoomWatchingFiles *files = watchRoom(fakes);
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    QVERIFY(openThroughDialog(window, fakes, previous));
    testing::zoomSteps(window, -1);
    window.hScroll()->setValue(100);
    window.vScroll()->setValue(50);
    calibrateSomething(window.workspace());
    mainwindow::PictureSurface *surface = window.view();
    const picture::PictureDocumentPtr shown = surface->document();
    const std::optional<model::ProjectPicture> kept = window->pictureSources().shownPicture();
    QVERIFY(kept.has_value());
    surface->setBytesHeldBeside(picture::kMaxPictureMemoryBytes);
    const Unchanged before = Unchanged::take(window);

    QVERIFY(openNewerWhileShown(window, fakes, files, next));
    // Let go of, and still on screen as it was; a project saved now keeps it.
    QVERIFY(surface->document() == nullptr);
    QCOMPARE(shown.use_count(), 1);
    QCOMPARE(Unchanged::take(window).innerPixel, before.innerPixel);
    QCOMPARE(window->pictureSources().shownPicture()->bytes, kept->bytes);
    QVERIFY(settleNewer(window, files, newer));
    // Told what the shown picture holds, then nothing once it had let go of it.
    const std::vector<qint64> held = files->held();
    QVERIFY(held.size() >= 2);
    QVERIFY(held.front() >= picture::kMaxPictureMemoryBytes);
    QCOMPARE(held.at(1), qint64(0));
    if (newer == NewerPicture::Shows || newer == NewerPicture::MetafileShows) {
        QCOMPARE(surface->size(), metafile ? QSize(96, 72) : QSize(120, 90));
        if (!metafile) {
            QCOMPARE(testing::seenAt(surface, QPoint(40, 30)), QColor(Qt::blue));
        }
        QVERIFY(fakes.messages->shown.isEmpty());
        return;
    }
    const bool failed = newer != NewerPicture::Cancelled;
    QCOMPARE(fakes.messages->shown.size(), failed ? 1 : 0);
    if (failed) {
        QCOMPARE(fakes.messages->shown.first().text, loadErrorText());
    }
    QVERIFY(surface->document() != nullptr);
    QCOMPARE(surface->zoom(), std::sqrt(0.5));
    compareUnchanged(before, Unchanged::take(window));
    QCOMPARE(window->pictureSources().shownPicture()->bytes, kept->bytes);
}

void FaultsPicturesTest::oldPictureComesBackWithTheWorkOnIt_data() {
    QTest::addColumn<NewerPicture>("newer");
    addNewerGivesNoPictureRows();
}

// When the newer picture gives none, the shown one comes back with everything the user had on
// it: the series extraction's dragged area, picked colour and where it was picked (the same
// preview again), the crosshair and the loupe.
void FaultsPicturesTest::oldPictureComesBackWithTheWorkOnIt() {
    QFETCH(NewerPicture, newer);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QImage chart(160, 100, QImage::Format_RGB32);
    chart.fill(Qt::white);
    {
        QPainter painter(&chart);
        painter.setPen(QPen(QColor(220, 30, 30), 2));
        painter.drawLine(QPointF(0, 30), QPointF(160, 62));
    }
    const QString previous =
        testing::savePicture(dir, QStringLiteral("previous.png"), chart, "PNG");
    const QString next = dir.filePath(QStringLiteral("next.png"));
    QVERIFY(testing::writeFile(next, testing::pngClaiming(120, 90)));
    testing::FakeServices fakes;
    RoomWatchingFiles *files = watchRoom(fakes);
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    QVERIFY(openThroughDialog(window, fakes, previous));
    testing::calibrateEarlier(window.workspace());
    QWidget *view = window.surface();

    window.action(QStringLiteral("seriesExtractionAction"))->trigger();
    dialogs::SeriesExtractionWindow *series = window->seriesExtractionWindow();
    QVERIFY(testing::isShown(series));
    QTest::mouseClick(series->findChild<QPushButton *>(QStringLiteral("pickColourButton")),
                      Qt::LeftButton);
    QTest::mouseClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(50, 40));
    QTRY_VERIFY(!series->previewTwips().empty());
    QTest::mousePress(view, Qt::LeftButton, Qt::NoModifier, QPoint(30, 20));
    QTest::mouseMove(view, QPoint(60, 50));
    QTest::mouseMove(view, QPoint(120, 70));
    QTest::mouseRelease(view, Qt::LeftButton, Qt::NoModifier, QPoint(120, 70));
    QTest::mouseClick(series->findChild<QPushButton *>(QStringLiteral("previewButton")),
                      Qt::LeftButton);
    QTRY_VERIFY(!series->isExtracting());
    const QRectF area = series->areaTwips();
    const std::vector<QPointF> preview = series->previewTwips();
    QVERIFY(!preview.empty());
    QVERIFY(preview.front().x() >= area.left()); // found in the dragged area
    const QColor colour = series->findChild<QLabel *>(QStringLiteral("colourSwatch"))
                              ->palette()
                              .color(QPalette::Window);
    QCOMPARE(colour, QColor(220, 30, 30));

    window.action(QStringLiteral("crosshairAction"))->trigger();
    window.action(QStringLiteral("loupeAction"))->trigger();
    QTest::mouseMove(view, QPoint(70, 44));
    QTRY_VERIFY(testing::isShown(window->loupeWindow()));
    const QPointF loupeAt = window->loupeWindow()->position();
    QWidget *loupeView = window->loupeWindow()->findChild<QWidget *>(QStringLiteral("loupeView"));
    const QImage loupeSeen = loupeView->grab().toImage();
    const QString readout = testing::readout(window);
    mainwindow::PictureSurface *surface = window.view();
    QVERIFY(surface->crosshairShown());
    surface->setBytesHeldBeside(picture::kMaxPictureMemoryBytes);
    const Unchanged before = Unchanged::take(window);

    QVERIFY(openNewerWhileShown(window, fakes, files, next));
    QVERIFY(settleNewer(window, files, newer));
    QVERIFY(surface->document() != nullptr);
    QCOMPARE(fakes.messages->shown.size(), newer == NewerPicture::Cancelled ? 0 : 1);
    compareUnchanged(before, Unchanged::take(window));

    QCOMPARE(series->areaTwips(), area);
    QCOMPARE(series->findChild<QLabel *>(QStringLiteral("areaLabel"))->text(),
             QStringLiteral("ドラッグした範囲"));
    QCOMPARE(series->findChild<QLabel *>(QStringLiteral("colourSwatch"))
                 ->palette()
                 .color(QPalette::Window),
             colour);
    QCOMPARE(series->previewTwips(), preview);
    // Found again from the same place and colour.
    QTest::mouseClick(series->findChild<QPushButton *>(QStringLiteral("previewButton")),
                      Qt::LeftButton);
    QTRY_VERIFY(!series->isExtracting());
    QCOMPARE(series->previewTwips(), preview);

    QVERIFY(surface->crosshairShown());
    QVERIFY(testing::isShown(window->loupeWindow()));
    QCOMPARE(window->loupeWindow()->position(), loupeAt);
    QCOMPARE(loupeView->grab().toImage(), loupeSeen);
    QCOMPARE(testing::readout(window), readout);
}

// While the shown picture is let go of for a newer one, what is on screen is a still of it: the
// pointer, the arrow keys and Enter read and collect as before (they need only the calibration),
// and a snap, which needs the picture's pixels, says it waits rather than doing nothing or
// collecting the pointer's own position in silence.
void FaultsPicturesTest::readingGoesOnWhileThePictureIsLetGo() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString previous = testing::savePicture(dir, QStringLiteral("previous.png"),
                                                  testing::testPicture(kPreviousSize), "PNG");
    const QString next = dir.filePath(QStringLiteral("next.png"));
    QVERIFY(testing::writeFile(next, testing::pngClaiming(120, 90)));
    testing::FakeServices fakes;
    RoomWatchingFiles *files = watchRoom(fakes);
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    QVERIFY(openThroughDialog(window, fakes, previous));
    calibrateSomething(window.workspace());
    testing::showDecimals(window, 3);
    mainwindow::PictureSurface *surface = window.view();
    const QPoint at(40, 30);
    testing::movePointer(surface, at);
    const QString readAt = testing::readout(window);
    QTest::keyClick(surface, Qt::Key_Right);
    const QString readRight = testing::readout(window);
    QVERIFY(readRight != readAt);
    testing::movePointer(surface, QPoint(70, 60));
    QVERIFY(testing::readout(window) != readAt);
    surface->setBytesHeldBeside(picture::kMaxPictureMemoryBytes);

    QVERIFY(openNewerWhileShown(window, fakes, files, next));
    testing::movePointer(surface, at);
    QCOMPARE(testing::readout(window), readAt);
    QTest::keyClick(surface, Qt::Key_Right);
    QCOMPARE(testing::readout(window), readRight);

    window->showPointList();
    const QString list = window.workspace().pointList();
    QTest::keyClick(surface, Qt::Key_Return);
    const QString collected = window.workspace().pointList();
    QVERIFY(collected.startsWith(list));
    QCOMPARE(collected.count(u"\r\n"_qs), list.count(u"\r\n"_qs) + 1);

    QTest::keyClick(surface, Qt::Key_S);
    QCOMPARE(testing::statusText(window), mainwindow::MainWindow::snapWaitsText());
    testing::movePointer(surface, at);
    QTest::mouseClick(surface, Qt::LeftButton, Qt::ShiftModifier, at);
    QCOMPARE(window.workspace().pointList(), collected);
    QCOMPARE(testing::statusText(window), mainwindow::MainWindow::snapWaitsText());

    QVERIFY(settleNewer(window, files, NewerPicture::FailsToDecode));
    QTest::keyClick(surface, Qt::Key_S);
    QVERIFY(testing::statusText(window) != mainwindow::MainWindow::snapWaitsText());
}

QTEST_MAIN(FaultsPicturesTest)
#include "tst_faults_pictures.moc"
