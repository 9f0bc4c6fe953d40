// SPDX-License-Identifier: GPL-3.0-or-later
// Pasting from a real X11 clipboard: an X server of the suite's own and owners written with raw
// xcb that answer at once, in increments, past the byte limit, refusing or never. The reader
// asks for the list of types first and takes the most wanted one; a silent owner leaves the
// window answering until the paste gives up after its limit, or Esc stops it; pasted bytes get
// every check a file gets; with no owner a paste does nothing.
#include "ClipboardOwner.h"
#include "PrivateDisplay.h"
#include "main_window/MainWindowFixture.h"
#include "main_window/PictureLoading.h"
#include "main_window/PictureSources.h"
#include "main_window/StatusPanels.h"
#include "picture/PictureRefusal.h"
#include "platform/XcbClipboard.h"
#include "support/FakeServices.h"

#include <QFile>
#include <QFuture>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>
#include <xcb/xcb.h>

using testing::ClipboardOwner;
using testing::OfferedType;
using Kind = platform::PastedData::Kind;

// Checks pasting at two levels, both against a ClipboardOwner on the suite's Xvfb display. The
// reader tests call XcbClipboardService::read() directly and compare the kind, the bytes and the
// types asked for. The window tests put the same reader behind a main window, paste by shortcut or
// action, and look at the picture, the messages and the loading state. Where a paste must change
// nothing, showPrevious() sets up a state and Kept compares it before and after. The metatypes
// declared here let data tables carry scripts and kinds as columns.
Q_DECLARE_METATYPE(ClipboardOwner::Script)
Q_DECLARE_METATYPE(Kind)

namespace {

// The byte limit of the reader the tests of limits use.
constexpr qint64 kSmallLimit = qint64(64) << 10;
// A limit for the owner's answers that no test reaches, so only a stop ends the wait.
constexpr int kNoLimitMs = 10 * 60 * 1000;
// Longer than the limit of the owner's answers, for waits that end with it.
constexpr int kPastTheAnswerLimitMs = 4 * platform::kClipboardAnswerMs;

// Differs from the size of each picture the tests paste, so the surface's size tells whether the
// earlier picture is still there.
const QSize kPreviousSize(900, 700);

QString dataPath(const QString &relative) {
    return QStringLiteral(QUORVANE_TEST_DATA "/") + relative;
}

// Gives empty bytes when the file cannot be opened; pastedBytesGetTheFileChecks() fails on those
// first, so a missing test file cannot pass for a refused picture.
QByteArray fileBytes(const QString &relative) {
    QFile file(dataPath(relative));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A PNG of pixels that do not compress, so its bytes take many pieces to send.
QByteArray noisyPng(const QSize &size) {
    QImage image(size, QImage::Format_RGB32);
    // A fixed seed gives the same picture, and so the same bytes to compare, on each run.
    quint32 state = 12345;
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            // Unsigned arithmetic wraps at 32 bits, which is the generator's modulus. The low bits
            // of such a generator repeat soonest, so the shift drops eight of them and leaves 24
            // bits, one byte for each colour channel.
            state = state * 1664525u + 1013904223u;
            image.setPixel(x, y, state >> 8);
        }
    }
    return testing::encoded(image, "PNG");
}

QByteArray svgDrawing() {
    return QByteArrayLiteral("<svg xmlns='http://www.w3.org/2000/svg' width='60' height='40'>"
                             "<rect width='60' height='40' fill='#208040'/></svg>");
}

// Leaves the piece size and the announced size at their defaults. A test that needs others sets
// them before it makes the owner, which keeps a script of its own.
ClipboardOwner::Script offering(QList<OfferedType> types,
                                ClipboardOwner::Answer answer = ClipboardOwner::Answer::AtOnce) {
    ClipboardOwner::Script script;
    script.types = std::move(types);
    script.answer = answer;
    return script;
}

// An owner that answers no request, the list of its types included.
ClipboardOwner::Script silent() {
    return offering({{"image/png", noisyPng(QSize(9, 9))}}, ClipboardOwner::Answer::Never);
}

// What a paste must leave alone when it brings nothing: the picture, where it is scrolled to,
// the calibration and the points.
struct Kept {
    QSize size;
    QColor corner;
    int hValue = 0;
    double xSlope = 0;
    QString points;
    // Has to be taken once showPrevious() is done and before the paste starts; a later snapshot
    // could already hold what the paste changed.
    static Kept take(const testing::StartedMainWindow &window) {
        return {window.surface()->size(), testing::seenAt(window.surface(), QPoint(0, 0)),
                window.hScroll()->value(), window.workspace().calibration().xSlope,
                window.workspace().pointList()};
    }
    // The slope is compared exactly: it is only read back, not computed again, so an untouched
    // calibration gives the very same double.
    bool operator==(const Kept &other) const {
        return size == other.size && corner == other.corner && hValue == other.hValue &&
               xSlope == other.xSlope && points == other.points;
    }
};

} // namespace

// Qt Test runs initTestCase() once, init() before each test, and a function ending in _data to
// fill the table of the test it is named after. The display and the directory last for the whole
// suite, while windows, fakes and owners belong to one test.
class ClipboardTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        if (!testing::PrivateDisplay::serverInstalled()) {
            // A skip in initTestCase() skips all the tests, so a machine without Xvfb reports no
            // failure.
            QSKIP("Xvfb is not installed: no X server to hold a clipboard");
        }
        QString error;
        QVERIFY2(m_display.start(&error), qPrintable(error));
        QVERIFY(m_dir.isValid());
        testing::initMainWindowSuite();
    }

    void init() {
        // Each test starts with nobody owning the clipboard, the last test's owner gone.
        QTRY_VERIFY(!ClipboardOwner::anyOwner(m_display.name()));
    }

    void readerTakesTheMostWantedType_data() {
        QTest::addColumn<ClipboardOwner::Script>("script");
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("bitmapSize");
        QTest::addColumn<QStringList>("asked");

        // 100 by 60 pixels of three noisy bytes each make some 18000 bytes: well under the limit
        // of 65536, yet many pieces of 1000.
        const QByteArray png = noisyPng(QSize(100, 60));
        const QByteArray jpeg = testing::encoded(testing::testPicture(QSize(20, 10)), "JPEG");
        const QByteArray bmp = testing::encoded(testing::testPicture(QSize(20, 10)), "BMP");
        const QByteArray tiff = testing::encoded(testing::testPicture(QSize(20, 10)), "TIFF");
        const QByteArray ppm = testing::encoded(testing::testPicture(QSize(31, 17)), "PPM");
        // 65537 bytes, one more than the limit. They are no real picture, which does not matter to
        // the reader rows that use them: these compare bytes and sizes and decode nothing.
        const QByteArray pastTheLimit(kSmallLimit + 1, 'x');
        const QStringList targetsAndPng{QStringLiteral("TARGETS"), QStringLiteral("image/png")};
        using Answer = ClipboardOwner::Answer;

        QTest::addRow("png at once")
            << offering({{"image/png", png}}) << Kind::Raster << png << QSize() << targetsAndPng;
        // The PNG is offered first, so taking the SVG shows that the order of the offer does not
        // decide. The list of types asked for also shows that the PNG was not fetched as well.
        QTest::addRow("svg before the png beside it")
            << offering({{"image/png", png}, {"image/svg+xml", svgDrawing()}}) << Kind::Svg
            << svgDrawing() << QSize()
            << QStringList{QStringLiteral("TARGETS"), QStringLiteral("image/svg+xml")};
        QTest::addRow("jpeg before bmp and tiff, in the program's order")
            << offering({{"image/tiff", tiff}, {"image/bmp", bmp}, {"image/jpeg", jpeg}})
            << Kind::Raster << jpeg << QSize()
            << QStringList{QStringLiteral("TARGETS"), QStringLiteral("image/jpeg")};
        ClipboardOwner::Script pieces = offering({{"image/png", png}}, Answer::InIncrements);
        pieces.pieceBytes = 1000;
        QTest::addRow("png in pieces of 1000 bytes")
            << pieces << Kind::Raster << png << QSize() << targetsAndPng;
        // 65536 bytes go out as 30000, 30000, 5536 and the empty end. Reaching the limit is still
        // allowed; the rows further down go one byte past it.
        ClipboardOwner::Script atTheLimit =
            offering({{"image/png", pastTheLimit.left(kSmallLimit)}}, Answer::InIncrements);
        atTheLimit.pieceBytes = 30000;
        QTest::addRow("pieces up to the limit exactly")
            << atTheLimit << Kind::Raster << pastTheLimit.left(kSmallLimit) << QSize()
            << targetsAndPng;
        // Only TARGETS may be asked for: with no picture type in the list, the reader has to leave
        // the text alone.
        QTest::addRow("text only")
            << offering({{"UTF8_STRING", "abc"}, {"text/plain;charset=utf-8", "abc"}})
            << Kind::Nothing << QByteArray() << QSize() << QStringList{QStringLiteral("TARGETS")};
        // This kind comes back as a decoded bitmap, so the bytes are expected empty and the size
        // is checked instead.
        QTest::addRow("a type only Qt reads, decoded as Qt's clipboard would")
            << offering({{"image/x-portable-pixmap", ppm}}) << Kind::Bitmap << QByteArray()
            << QSize(31, 17)
            << QStringList{QStringLiteral("TARGETS"), QStringLiteral("image/x-portable-pixmap")};
        // The owner lists the PNG and then refuses it. That has to come back as Broken, unlike a
        // clipboard that holds no picture, which is Nothing.
        QTest::addRow("owner refusing the type it offers")
            << offering({{"image/png", png}}, Answer::Refusing) << Kind::Broken << QByteArray()
            << QSize() << targetsAndPng;
        QTest::addRow("at once past the limit")
            << offering({{"image/png", pastTheLimit}}) << Kind::TooLarge << QByteArray() << QSize()
            << targetsAndPng;
        // The PNG itself would fit, so only the announced 65537 can bring the refusal.
        ClipboardOwner::Script announced = offering({{"image/png", png}}, Answer::InIncrements);
        announced.announcedBytes = kSmallLimit + 1;
        QTest::addRow("increments announced past the limit")
            << announced << Kind::TooLarge << QByteArray() << QSize() << targetsAndPng;
        ClipboardOwner::Script understated =
            offering({{"image/png", pastTheLimit}}, Answer::InIncrements);
        // The announced 16 bytes pass, so the reader has to count what arrives: 30000, then 60000,
        // then 65537, which is past the limit with the third piece.
        understated.announcedBytes = 16;
        understated.pieceBytes = 30000;
        QTest::addRow("increments past the limit they announced within")
            << understated << Kind::TooLarge << QByteArray() << QSize() << targetsAndPng;
    }

    void readerTakesTheMostWantedType() {
        QFETCH(ClipboardOwner::Script, script);
        QFETCH(Kind, kind);
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, bitmapSize);
        QFETCH(QStringList, asked);

        ClipboardOwner owner(m_display.name(), script);
        QVERIFY2(owner.started(), qPrintable(owner.error()));
        const platform::XcbClipboardService reader(m_display.name(), platform::kClipboardAnswerMs,
                                                   kSmallLimit);
        // Stays false, so each read ends through the owner's answer or the time limit.
        const std::atomic_bool stop{false};
        const platform::PastedData pasted = reader.read(stop);
        QCOMPARE(pasted.kind, kind);
        QCOMPARE(pasted.bytes, bytes);
        // A default QSize is -1 by -1, while a null Qt image measures 0 by 0, so a missing bitmap
        // is mapped to the value the table uses.
        QCOMPARE(pasted.bitmap.isNull() ? QSize() : pasted.bitmap.size(), bitmapSize);
        QCOMPARE(owner.asked(), asked);
        // More than one piece shows that the bytes really came in increments. Rows that end as
        // TooLarge are left out, since the reader may stop before a second piece.
        if (script.answer == ClipboardOwner::Answer::InIncrements && kind == Kind::Raster) {
            QVERIFY(owner.piecesSent() > 1);
        }
    }

    void readerGivesUpOnASilentOwner() {
        ClipboardOwner owner(m_display.name(), silent());
        QVERIFY2(owner.started(), qPrintable(owner.error()));
        const platform::XcbClipboardService reader(m_display.name());
        const std::atomic_bool stop{false};
        // The owner holds the clipboard but says nothing, so the result is NoAnswer and not
        // Nothing. With no list of types to choose from, the reader must not ask for any data
        // either.
        QCOMPARE(reader.read(stop).kind, Kind::NoAnswer);
        QCOMPARE(owner.asked(), QStringList{QStringLiteral("TARGETS")});
    }

    void stopEndsTheReadersWait() {
        ClipboardOwner owner(m_display.name(), silent());
        QVERIFY2(owner.started(), qPrintable(owner.error()));
        const platform::XcbClipboardService reader(m_display.name(), kNoLimitMs);
        std::atomic_bool stop{false};
        // Runs on a pool thread so that this one can set the flag while the read waits. The reader
        // and the flag are captured by reference and have to outlive the read.
        QFuture<platform::PastedData> read =
            QtConcurrent::run([&reader, &stop] { return reader.read(stop); });
        // Once the owner has noted the request, the read is known to be waiting, so the stop below
        // ends a wait and does not merely prevent one.
        QTRY_COMPARE(owner.asked(), QStringList{QStringLiteral("TARGETS")});
        QVERIFY(!read.isFinished());
        stop = true;
        QTRY_VERIFY(read.isFinished());
        // A stopped read gives Nothing, not NoAnswer, so a stop can be told from an owner that let
        // the time run out.
        QCOMPARE(read.result().kind, Kind::Nothing);
    }

    void readerFindsNothingWithoutAnOwner() {
        const platform::XcbClipboardService reader(m_display.name());
        const std::atomic_bool stop{false};
        // init() has made sure that nobody owns the clipboard, so this is the plain empty case,
        // with no owner to wait for.
        QCOMPARE(reader.read(stop).kind, Kind::Nothing);
    }

    void silentOwnerLeavesTheWindowAnswering() {
        testing::FakeServices fakes;
        testing::StartedMainWindow window(fakes);
        QVERIFY(showPrevious(fakes, window));
        // Taken before the owner exists and before the key press, so it describes the window
        // untouched by the paste.
        const Kept before = Kept::take(window);
        readThroughX(fakes);
        ClipboardOwner owner(m_display.name(), silent());
        QVERIFY2(owner.started(), qPrintable(owner.error()));

        // Key clicks reach the shortcuts only in an active window.
        QVERIFY(window.active());
        QTest::keyClick(window.window(), Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(owner.asked(), QStringList{QStringLiteral("TARGETS")});
        // While the paste waits for the owner, a shortcut opens its window.
        QVERIFY(window->pictureSources().isLoading());
        QTest::keyClick(window.window(), Qt::Key_I, Qt::ControlModifier);
        QTRY_VERIFY(testing::isShown(window.pointList()));
        // Still loading after the other window has opened: the shortcut was answered during the
        // wait and not after it.
        QVERIFY(window->pictureSources().isLoading());

        QTRY_VERIFY_WITH_TIMEOUT(!window->pictureSources().isLoading(), kPastTheAnswerLimitMs);
        // showPrevious() succeeds only with no message shown, so the single one here comes from
        // the paste.
        QCOMPARE(fakes.messages->shown.size(), 1);
        QCOMPARE(fakes.messages->shown.first().text, platform::pasteNotAnsweredText());
        QCOMPARE(fakes.messages->shown.first().icon, platform::MsgIcon::Critical);
        QVERIFY(Kept::take(window) == before);
    }

    void escapeStopsAWaitingPaste() {
        testing::FakeServices fakes;
        testing::StartedMainWindow window(fakes);
        QVERIFY(showPrevious(fakes, window));
        const Kept before = Kept::take(window);
        // With ten minutes for the owner's answer, only Esc can end the paste within the test.
        readThroughX(fakes, kNoLimitMs);
        ClipboardOwner owner(m_display.name(), silent());
        QVERIFY2(owner.started(), qPrintable(owner.error()));

        QVERIFY(window.active());
        QTest::keyClick(window.window(), Qt::Key_V, Qt::ControlModifier);
        QTRY_COMPARE(owner.asked(), QStringList{QStringLiteral("TARGETS")});
        // Waits until the window says it is loading, so that the later check for a changed status
        // text means something.
        QTRY_COMPARE(statusText(window), mainwindow::PictureSources::loadingText());
        QTest::keyClick(window.window(), Qt::Key_Escape);
        // Checked without retrying: the loading state has to be over as soon as the key press has
        // been handled.
        QVERIFY(!window->pictureSources().isLoading());
        QVERIFY(statusText(window) != mainwindow::PictureSources::loadingText());
        // The user stopped the paste, so unlike the silent owner's time limit it must bring no
        // message.
        QVERIFY(fakes.messages->shown.isEmpty());
        QVERIFY(Kept::take(window) == before);
    }

    void closingTheWindowStopsAWaitingPaste() {
        testing::FakeServices fakes;
        // Made outside the inner block, so the owner is still there and silent while the window is
        // destroyed; its going away cannot be what ends the read.
        ClipboardOwner owner(m_display.name(), silent());
        QVERIFY2(owner.started(), qPrintable(owner.error()));
        QPointer<mainwindow::MainWindow> gone;
        {
            testing::StartedMainWindow window(fakes);
            QVERIFY(window.exposed());
            readThroughX(fakes, kNoLimitMs);
            // A QPointer turns null when its object is deleted, which lets the test see after the
            // block that the window is gone.
            gone = window.window();
            window.action(QStringLiteral("pasteAction"))->trigger();
            QTRY_COMPARE(owner.asked(), QStringList{QStringLiteral("TARGETS")});
        }
        // The window waited for the read, which its stop ended long before the owner's limit.
        QVERIFY(gone.isNull());
        QVERIFY(fakes.messages->shown.isEmpty());
    }

    void newerPictureReplacesAWaitingPaste() {
        testing::FakeServices fakes;
        testing::StartedMainWindow window(fakes);
        QVERIFY(window.exposed());
        readThroughX(fakes, kNoLimitMs);
        ClipboardOwner owner(m_display.name(), silent());
        QVERIFY2(owner.started(), qPrintable(owner.error()));

        window.action(QStringLiteral("pasteAction"))->trigger();
        QTRY_COMPARE(owner.asked(), QStringList{QStringLiteral("TARGETS")});
        // Opens a file while the paste is still waiting. The picture has to appear at its own
        // size, and the paste it replaces must not report anything.
        open(fakes, window, QSize(70, 50));
        QVERIFY(testing::loadSettles(window));
        QCOMPARE(window.surface()->size(), QSize(70, 50));
        QVERIFY(fakes.messages->shown.isEmpty());
    }

    void pictureInIncrementsIsShown() {
        testing::FakeServices fakes;
        testing::StartedMainWindow window(fakes);
        QVERIFY(window.exposed());
        readThroughX(fakes);
        // 300 by 200 noisy pixels make about 180000 bytes, so the transfer takes more than forty
        // pieces of 4096 bytes.
        const QByteArray png = noisyPng(QSize(300, 200));
        ClipboardOwner::Script script =
            offering({{"image/png", png}}, ClipboardOwner::Answer::InIncrements);
        script.pieceBytes = 4096;
        ClipboardOwner owner(m_display.name(), script);
        QVERIFY2(owner.started(), qPrintable(owner.error()));

        window.action(QStringLiteral("pasteAction"))->trigger();
        QVERIFY(testing::loadSettles(window));
        QVERIFY(fakes.messages->shown.isEmpty());
        QCOMPARE(window.surface()->size(), QSize(300, 200));
        // The division counts full pieces, and the empty end always adds one more. For 180000
        // bytes that is 43 full pieces against 45 sent: the 43, a shorter one and the end.
        QVERIFY(owner.piecesSent() > png.size() / 4096);
        // A project keeps the pasted bytes as they came.
        const std::optional<model::ProjectPicture> shown = window->pictureSources().shownPicture();
        QVERIFY(shown);
        QCOMPARE(shown->bytes, png);
    }

    void incrementsPastTheLimitAreRefused() {
        testing::FakeServices fakes;
        testing::StartedMainWindow window(fakes);
        QVERIFY(showPrevious(fakes, window));
        const Kept before = Kept::take(window);
        readThroughX(fakes, platform::kClipboardAnswerMs, kSmallLimit);
        ClipboardOwner::Script script = offering({{"image/png", noisyPng(QSize(300, 200))}},
                                                 ClipboardOwner::Answer::InIncrements);
        // An announcement of 1 byte hides the real size, so the refusal has to come while pieces
        // arrive: sixteen of 4096 bytes make exactly 65536, and the seventeenth goes past the
        // limit.
        script.announcedBytes = 1;
        ClipboardOwner owner(m_display.name(), script);
        QVERIFY2(owner.started(), qPrintable(owner.error()));

        window.action(QStringLiteral("pasteAction"))->trigger();
        QVERIFY(testing::loadSettles(window));
        QCOMPARE(fakes.messages->shown.size(), 1);
        QCOMPARE(fakes.messages->shown.first().text, picture::pictureTooLargeErrorText());
        QVERIFY(Kept::take(window) == before);
    }

    void pastedBytesGetTheFileChecks_data() {
        QTest::addColumn<QByteArray>("type");
        QTest::addColumn<QByteArray>("bytes");
        // The size on the surface after the paste: the pasted picture's own where it is accepted,
        // kPreviousSize where it is refused. An empty message marks the accepted rows.
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QString>("message");

        const QByteArray png = testing::encoded(testing::testPicture(QSize(45, 35)), "PNG");
        QTest::addRow("png") << QByteArray("image/png") << png << QSize(45, 35) << QString();
        QTest::addRow("svg drawing")
            << QByteArray("image/svg+xml") << svgDrawing() << QSize(60, 40) << QString();
        QTest::addRow("png claiming 100000 pixels a side")
            << QByteArray("image/png")
            << fileBytes(QStringLiteral("pictures/faults/png-claims-100000-square.png"))
            << kPreviousSize << picture::pictureTooLargeErrorText();
        // Half of the bytes that the first row shows without complaint, so the cut alone makes the
        // difference.
        QTest::addRow("png cut short") << QByteArray("image/png") << png.left(png.size() / 2)
                                       << kPreviousSize << picture::pictureLoadErrorText();
        QTest::addRow("jpeg of 2000 scans")
            << QByteArray("image/jpeg")
            << fileBytes(QStringLiteral("pictures/faults/jpeg-progressive-2000-scans.jpg"))
            << kPreviousSize << picture::pictureLoadErrorText();
    }

    void pastedBytesGetTheFileChecks() {
        QFETCH(QByteArray, type);
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, shown);
        QFETCH(QString, message);
        // Stops the row here if its test file could not be read.
        QVERIFY(!bytes.isEmpty());

        testing::FakeServices fakes;
        testing::StartedMainWindow window(fakes);
        QVERIFY(showPrevious(fakes, window));
        const Kept before = Kept::take(window);
        readThroughX(fakes);
        ClipboardOwner owner(m_display.name(), offering({{type, bytes}}));
        QVERIFY2(owner.started(), qPrintable(owner.error()));

        window.action(QStringLiteral("pasteAction"))->trigger();
        QVERIFY(testing::loadSettles(window));
        QCOMPARE(window.surface()->size(), shown);
        // Accepted pictures end here; the comparison with the earlier state below holds only for
        // refused ones.
        if (message.isEmpty()) {
            QVERIFY(fakes.messages->shown.isEmpty());
            return;
        }
        QCOMPARE(fakes.messages->shown.size(), 1);
        QCOMPARE(fakes.messages->shown.first().text, message);
        QVERIFY(Kept::take(window) == before);
    }

    void pasteWithoutAnOwnerDoesNothing() {
        testing::FakeServices fakes;
        testing::StartedMainWindow window(fakes);
        QVERIFY(showPrevious(fakes, window));
        const Kept before = Kept::take(window);
        readThroughX(fakes);

        window.action(QStringLiteral("pasteAction"))->trigger();
        // The paste still has to settle, so the checks below see the window after the read has
        // ended and not while it runs.
        QVERIFY(testing::loadSettles(window));
        QVERIFY(fakes.messages->shown.isEmpty());
        QVERIFY(Kept::take(window) == before);
    }

private:
    // The window's pastes read the suite's X clipboard, with these limits.
    void readThroughX(testing::FakeServices &fakes, int answerMs = platform::kClipboardAnswerMs,
                      qint64 maxBytes = picture::kMaxClipboardPictureBytes) const {
        // Replaces the fakes' clipboard service, so each test calls this before it triggers its
        // paste.
        fakes.services.setClipboard(
            std::make_unique<platform::XcbClipboardService>(m_display.name(), answerMs, maxBytes));
    }

    static QString statusText(const testing::StartedMainWindow &window) {
        return window.window()->findChild<mainwindow::StatusPanels *>()->panelText(
            mainwindow::StatusPanel::Status);
    }

    void open(testing::FakeServices &fakes, const testing::StartedMainWindow &window,
              const QSize &size) {
        // The name holds only the width, so a second picture of the same width would overwrite the
        // first one's file.
        const QString path =
            testing::savePicture(m_dir, QStringLiteral("picture-%1.png").arg(size.width()),
                                 testing::testPicture(size), "PNG");
        // The answer is queued before the action is triggered, so that the faked file dialog has a
        // path to give. The load is not awaited here; callers use loadSettles().
        fakes.files->openAnswers.push_back(path);
        window.action(QStringLiteral("openAction"))->trigger();
    }

    // A window showing a large picture, scrolled, calibrated and with a point, so any change
    // would show.
    bool showPrevious(testing::FakeServices &fakes, testing::StartedMainWindow &window) {
        if (!window.exposed()) {
            return false;
        }
        open(fakes, window, kPreviousSize);
        if (!testing::loadSettles(window) || window.surface()->size() != kPreviousSize) {
            return false;
        }
        // Comes after the load, since a scroll bar clamps its value to the range it has, and the
        // range depends on the picture shown.
        window.hScroll()->setValue(300);
        testing::changeCalibration(window.workspace(), [](model::Calibration &c) { c.xSlope = 4; });
        window.workspace().appendPoint(QStringLiteral("1.5"), QStringLiteral("2.5"));
        // Requiring no message so far lets the tests count the paste's own messages from zero.
        return fakes.messages->shown.isEmpty();
    }

    // One server serves all the tests, so they share one clipboard; that is why init() waits for
    // the previous owner to go.
    testing::PrivateDisplay m_display;
    QTemporaryDir m_dir;
};

// Makes the application object and runs the class. Its Q_OBJECT stands in a source file, so the
// generated moc code is included after it.
QTEST_MAIN(ClipboardTest)
#include "tst_clipboard.moc"
