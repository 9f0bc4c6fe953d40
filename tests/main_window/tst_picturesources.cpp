// SPDX-License-Identifier: GPL-3.0-or-later
// Where pictures come from: the open dialog, dropped files, the clipboard, the command line,
// and Close; which names are taken, how files are decoded and what a bad file does.
#include "MainWindowFixture.h"
#include "PictureLoading.h"
#include "main_window/PictureSources.h"
#include "main_window/StatusPanels.h"
#include "model/PictureFileName.h"
#include "model/Workspace.h"
#include "picture/PictureLoader.h"
#include "platform/CommandLine.h"
#include "support/FakeServices.h"

#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QUrl>
#include <QtEndian>

namespace {

// The default fill of bmpBytes, and the colour the tests expect of a picture made without naming
// one. cancelledOrEmptyAnswerChangesNothing also compares it with testing::testPicture called with
// a size alone, so both defaults have to stay equal.
const QColor kFill(40, 120, 200);

QByteArray bmpBytes(const QSize &size, const QColor &fill = kFill) {
    return testing::encoded(testing::testPicture(size, fill), "BMP");
}

// The smallest GIF there is: one red pixel.
QByteArray gifBytes() {
    static const unsigned char bytes[] = {'G',  'I',  'F',  '8',  '9',  'a',  0x01, 0x00, 0x01,
                                          0x00, 0x80, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0x00,
                                          0x00, ',',  0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01,
                                          0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, ';'};
    // The length is passed because the data holds zero bytes; without it QByteArray would stop at
    // the first zero. The constructor copies, so the result does not depend on the static array.
    return QByteArray(reinterpret_cast<const char *>(bytes), sizeof bytes);
}

// A placeable metafile one inch by half an inch (96 x 48 pixels) that fills its whole window
// with a red brush.
QByteArray wmfBytes() {
    QByteArray out;
    // Metafile words are stored low byte first whatever machine runs the test: 0x9AC6 goes out as
    // C6, then 9A. Doing it with shifts keeps the bytes independent of the host's byte order.
    const auto word = [&out](quint16 v) {
        out.append(char(v & 0xFF));
        out.append(char(v >> 8));
    };
    // The low word goes first as well, so 40 becomes the words 40 and 0.
    const auto dword = [&](quint32 v) {
        word(quint16(v & 0xFFFF));
        word(quint16(v >> 16));
    };
    // Placeable header: key, handle, bounding box, units per inch, reserved, checksum.
    const quint16 header[] = {0xCDD7, 0x9AC6, 0, 0, 0, 1440, 720, 1440, 0, 0};
    // The checksum is the exclusive or of the ten header words before it. The two 1440s cancel
    // each other out, which leaves 0xCDD7 ^ 0x9AC6 ^ 720 = 0x55C1. Any change to the box or to the
    // units per inch is picked up by the loop.
    quint16 checksum = 0;
    for (const quint16 w : header) {
        word(w);
        checksum ^= w;
    }
    word(checksum);

    // The records are gathered apart from the output because the header that precedes them states
    // their total length.
    QByteArray records;
    // A record starts with its own size in words, low word first, then the function number. Those
    // three words count too, hence the 3: Rectangle with four parameters has size 7.
    const auto record = [&records](quint16 function, std::initializer_list<quint16> params) {
        const quint32 size = 3 + quint32(params.size());
        for (const quint16 v : {quint16(size & 0xFFFF), quint16(size >> 16), function}) {
            records.append(char(v & 0xFF));
            records.append(char(v >> 8));
        }
        for (const quint16 v : params) {
            records.append(char(v & 0xFF));
            records.append(char(v >> 8));
        }
    };
    // Order matters from here on: the window has to be set before anything is drawn in its units,
    // and the brush has to be created and selected before the rectangle that it fills. Parameters
    // are stored in reverse of the call's order, so y comes before x.
    record(0x020B, {0, 0});                 // SetWindowOrg y, x
    record(0x020C, {720, 1440});            // SetWindowExt y, x
    record(0x02FC, {0, 0x00FF, 0x0000, 0}); // CreateBrushIndirect solid, red
    // Objects are numbered in the order they are created, so 0 is the brush from the record above.
    record(0x012D, {0});                    // SelectObject 0
    record(0x041B, {720, 1440, 0, 0});      // Rectangle bottom, right, top, left
    record(0x0000, {});                     // end of file

    // Counted in 16-bit words: the 18 bytes of the header written below plus the records. The six
    // records take 5 + 5 + 7 + 4 + 7 + 3 = 31 words, or 62 bytes, so the total is (18 + 62) / 2 =
    // 40. The placeable header is not part of it.
    const quint32 totalWords = (18 + quint32(records.size())) / 2;
    word(1);      // memory metafile
    word(9);      // header size in words
    word(0x0300); // version
    dword(totalWords);
    word(1);  // objects
    // Both the brush and the rectangle record are 7 words long. A longer record added above needs
    // a larger number here, and a second created object needs a higher count in the line before.
    dword(7); // largest record in words
    word(0);
    out.append(records);
    return out;
}

// Returns the full path, or an empty string when writing fails, so callers check for an empty
// result before they use it. A file of the same name left by an earlier row is written anew.
QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &bytes) {
    const QString path = dir.filePath(name);
    return testing::writeFile(path, bytes) ? path : QString();
}

// What a drag of the named files of dir carries; with no names, a drag of words, which is no
// file list.
void fillDrag(QMimeData &data, const QTemporaryDir &dir, const QStringList &names) {
    if (names.isEmpty()) {
        data.setText(u"dragged words"_qs);
        return;
    }
    QList<QUrl> urls;
    for (const QString &name : names) {
        // Only the name is turned into a URL; the file need not exist. The order of the names is
        // kept, which the rows about the first file rely on.
        urls.append(QUrl::fromLocalFile(dir.filePath(name)));
    }
    data.setUrls(urls);
}

// What the user sees of the picture: its size and the colour at a point.
struct Seen {
    QSize size;
    QColor colour;
};

// The default point lies away from the corner because testing::testPicture gives pixel (0, 0) a
// colour of its own, QColor(250, 10, 10), which other tests look for. A picture smaller than 6 x 6
// needs its own point, as the one-pixel GIF does.
Seen seenPicture(const testing::StartedMainWindow &window, const QPoint &at = QPoint(5, 5)) {
    return {window.surface()->size(), testing::seenAt(window.surface(), at)};
}

// Hands a drag event to the surface as a drag from another program arrives. QApplication's
// own dispatch of drag events expects a drag that Qt itself runs, so the widget gets it
// directly.
void deliverDrag(QWidget *surface, QEvent *event) {
    // QWidget::event is protected while QObject::event is public and virtual, so the cast makes
    // the call possible and it still reaches the widget's own override. Event filters do not see
    // the event, since the application object is what runs them.
    static_cast<QObject *>(surface)->event(event);
}

// Allows 8 steps in each channel, because JPEG does not give back the exact colour that was
// stored. For a red of 40 anything from 32 to 48 passes.
bool near(const QColor &a, const QColor &b) {
    return qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8 &&
           qAbs(a.blue() - b.blue()) <= 8;
}

} // namespace

// Each test builds its own window and, where it needs to steer dialogs or the clipboard, its own
// fake services. What the tests share is the temporary folder, so a file written by one row is
// still there for later ones.
class PictureSourcesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        testing::initMainWindowSuite();
        // A failure here makes QtTest skip the tests, so they can take the folder for granted.
        QVERIFY(m_dir.isValid());
    }
    // QtTest runs this after each test function and after each data row, so objects waiting for
    // deferred deletion do not linger into the next window.
    void cleanup() { testing::flushDeletes(); }

    void openDialogAsksWithItsFilter();
    void eachKindLoads_data();
    void eachKindLoads();
    void namesThatAreNotPicturesAreRefused_data();
    void namesThatAreNotPicturesAreRefused();
    void cancelledOrEmptyAnswerChangesNothing_data();
    void cancelledOrEmptyAnswerChangesNothing();
    void unreadableFileIsReportedAndChangesNothing_data();
    void unreadableFileIsReportedAndChangesNothing();

    void dragOverShowsWhetherADropIsTaken_data();
    void dragOverShowsWhetherADropIsTaken();
    void dropTakesTheFirstFile_data();
    void dropTakesTheFirstFile();

    void pasteTakesTheClipboardPicture();
    void pasteWithoutPictureKeepsThePicture();
    void closeEmptiesThePictureWithoutLayout();
    void newPictureKeepsTheCalibration();
    void dialogsStartInThePicturesFolder();
    void replacingAPictureSaysWhatIsKept_data();
    void replacingAPictureSaysWhatIsKept();

    void commandLineAtStart_data();
    void commandLineAtStart();
    void commandLinePictureLoadsBeforeAnyWindow_data();
    void commandLinePictureLoadsBeforeAnyWindow();

private:
    // Lives as long as the test object and is removed with it. Names are shared by all tests here,
    // so nothing may write gone.bmp, which one row needs to be missing.
    QTemporaryDir m_dir;
};

// No answer is queued for the dialog, as only the request it was asked with is examined. The
// filter is a flat list split by bars: label, patterns, label, patterns.
void PictureSourcesTest::openDialogAsksWithItsFilter() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    window.action(u"openAction"_qs)->trigger();
    QCOMPARE(fakes.files->openRequests.size(), 1);
    const platform::FileDialogRequest &asked = fakes.files->openRequests.first();
    QCOMPARE(asked.filter,
             u"ピクチャーファイル( bmp, ico, jpg, jpeg, jpe, gif, wmf, emf, png, tif, tiff, webp, "
             u"svg, pdf )|"
             u"*.bmp;*.ico;*.jpg;*.jpeg;*.jpe;*.gif;*.wmf;*.emf;*.png;*.tif;*.tiff;*.webp;*.svg;"
             u"*.pdf|すべてのピクチャーファイル(*.*)|*.*"_qs);
    // Every kind the first entry lists is a name the program takes.
    const QStringList patterns = asked.filter.section(u'|', 1, 1).split(u';');
    for (const QString &pattern : patterns) {
        // Dropping the star leaves a bare ending: "*.bmp" is tested as ".bmp". isPictureFile
        // therefore has to accept a name that is nothing but its ending.
        QVERIFY2(model::isPictureFile(pattern.mid(1)), qPrintable(pattern));
    }
    QCOMPARE(platform::toQtNameFilters(asked.filter).size(), 2);
    // Every entry has a label, not only its patterns in parentheses.
    const QStringList parts = asked.filter.split(u'|');
    // Labels sit at the even positions, hence the step of two. What is checked is the text before
    // the first parenthesis, so a label made only of "(*.*)" would fail.
    for (qsizetype i = 0; i < parts.size(); i += 2) {
        QVERIFY2(!parts.at(i).section(u'(', 0, 0).trimmed().isEmpty(), qPrintable(parts.at(i)));
    }
    QCOMPARE(asked.filterIndex, 1);
    QVERIFY(asked.title.isEmpty());
    QVERIFY(asked.fileName.isEmpty());
}

// The column "at" is the point whose colour is compared, chosen inside each picture and away from
// its corner where the size allows it.
void PictureSourcesTest::eachKindLoads_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QPoint>("at");
    QTest::addColumn<QColor>("colour");

    QTest::addRow("bmp") << u"plot.bmp"_qs << bmpBytes(QSize(30, 20)) << QSize(30, 20)
                         << QPoint(10, 10) << kFill;
    // One flat colour instead of testPicture, whose odd corner pixel would give JPEG an edge to
    // smear. The same image serves the PNG row and the other JPEG rows.
    QImage solid(40, 24, QImage::Format_RGB32);
    solid.fill(kFill);
    QTest::addRow("jpg") << u"plot.jpg"_qs << testing::encoded(solid, "JPEG") << QSize(40, 24)
                         << QPoint(20, 12) << kFill;
    QImage icon(32, 32, QImage::Format_ARGB32);
    icon.fill(kFill);
    QTest::addRow("ico") << u"plot.ico"_qs << testing::encoded(icon, "ICO") << QSize(32, 32)
                         << QPoint(16, 16) << kFill;
    QTest::addRow("gif") << u"plot.gif"_qs << gifBytes() << QSize(1, 1) << QPoint(0, 0)
                         << QColor(255, 0, 0);
    // The box is 1440 by 720 units at 1440 units to the inch, so at 96 pixels to the inch it
    // becomes 96 x 48. The point is its centre.
    QTest::addRow("wmf") << u"plot.wmf"_qs << wmfBytes() << QSize(96, 48) << QPoint(48, 24)
                         << QColor(255, 0, 0);
    // The name only decides whether a file is taken; the decoder goes by the content. A loader
    // that picked its format from the ending would fail here.
    QTest::addRow("bmp content under a jpg name")
        << u"mislabelled.jpg"_qs << bmpBytes(QSize(33, 22)) << QSize(33, 22) << QPoint(10, 10)
        << kFill;
    // The ending is recognised without a dot before it, so a name that merely finishes with these
    // letters counts as a picture.
    QTest::addRow("no dot, last three characters bmp")
        << u"photo_bmp"_qs << bmpBytes(QSize(31, 21)) << QSize(31, 21) << QPoint(10, 10) << kFill;
    QTest::addRow("png") << u"plot.png"_qs << testing::encoded(solid, "PNG") << QSize(40, 24)
                         << QPoint(20, 12) << kFill;
    QTest::addRow("upper-case GIF")
        << u"PLOT.GIF"_qs << gifBytes() << QSize(1, 1) << QPoint(0, 0) << QColor(255, 0, 0);
    QTest::addRow("camera's IMG_0001.JPG") << u"IMG_0001.JPG"_qs << testing::encoded(solid, "JPEG")
                                           << QSize(40, 24) << QPoint(20, 12) << kFill;
    QTest::addRow("mixed-case .Jpeg") << u"scan.Jpeg"_qs << testing::encoded(solid, "JPEG")
                                      << QSize(40, 24) << QPoint(20, 12) << kFill;
    QTest::addRow("upper-case name with a space") << u"LIN UPPER.BMP"_qs << bmpBytes(QSize(35, 25))
                                                  << QSize(35, 25) << QPoint(10, 10) << kFill;
}

void PictureSourcesTest::eachKindLoads() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QSize, size);
    QFETCH(QPoint, at);
    QFETCH(QColor, colour);

    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    const QString path = writeFile(m_dir, name, bytes);
    QVERIFY(!path.isEmpty());
    // The spy has to be in place before the action is triggered, or a quick load could be missed.
    // The answer is queued first for the same reason: the dialog is asked during the trigger.
    QSignalSpy shown(&window->pictureSources(), &mainwindow::PictureSources::pictureShown);
    fakes.files->openAnswers.push_back(path);
    window.action(u"openAction"_qs)->trigger();
    // Loading goes on after the action returns, so nothing about the result may be checked before
    // it has settled.
    QVERIFY(testing::loadSettles(window));

    // The failure text is built from value(0), which gives a default entry when the list is empty,
    // so evaluating it cannot run past the end.
    QVERIFY2(fakes.messages->shown.isEmpty(), qPrintable(fakes.messages->shown.value(0).text));
    QCOMPARE(shown.count(), 1);
    const Seen seen = seenPicture(window, at);
    QCOMPARE(seen.size, size);
    QVERIFY2(near(seen.colour, colour), qPrintable(seen.colour.name()));
}

// Names are taken literally: quotation marks are not stripped, blanks are not trimmed, and only
// the very end counts, so "plot.bmp.bak" is no picture.
void PictureSourcesTest::namesThatAreNotPicturesAreRefused_data() {
    QTest::addColumn<QString>("name");
    QTest::addRow("txt") << u"plot.txt"_qs;
    QTest::addRow("compressed svg ending") << u"plot.svgz"_qs;
    QTest::addRow("ending before another") << u"plot.bmp.bak"_qs;
    QTest::addRow("quoted") << u"\"plot.bmp\""_qs;
    QTest::addRow("trailing space") << u"plot.bmp "_qs;
}

// The open dialog says so, since nothing happening would look like success; a drop is
// refused by the no-drop pointer already, so it only changes nothing.
void PictureSourcesTest::namesThatAreNotPicturesAreRefused() {
    QFETCH(QString, name);
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    const Seen before = seenPicture(window);
    // The file itself would load: only its name keeps it out.
    const QString path = writeFile(m_dir, name, bmpBytes(QSize(30, 20)));
    QVERIFY(!path.isEmpty());

    fakes.files->openAnswers.push_back(path);
    window.action(u"openAction"_qs)->trigger();
    // Checked without waiting: the name is judged before any load starts, so the message is there
    // when the action returns and isLoading stays false.
    QCOMPARE(fakes.messages->shown.size(), 1);
    QCOMPARE(fakes.messages->shown.first().text, u"ピクチャファイルではありません"_qs);
    QCOMPARE(fakes.messages->shown.first().icon, platform::MsgIcon::Information);
    QCOMPARE(fakes.messages->shown.first().caption, u"Quorvane"_qs);
    QVERIFY(!window->pictureSources().isLoading());

    // The event keeps only a pointer to the data and does not own it, so the data is declared
    // first and outlives the event.
    QMimeData dropped;
    fillDrag(dropped, m_dir, {name});
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &dropped, Qt::LeftButton, Qt::NoModifier);
    deliverDrag(window.surface(), &drop);
    QVERIFY(!drop.isAccepted());
    QVERIFY(!window->pictureSources().isLoading());

    // Still the one message from the open dialog; the drop added none.
    QCOMPARE(fakes.messages->shown.size(), 1);
    const Seen after = seenPicture(window);
    QCOMPARE(after.size, before.size);
    QCOMPARE(after.colour, before.colour);
}

void PictureSourcesTest::cancelledOrEmptyAnswerChangesNothing_data() {
    QTest::addColumn<bool>("cancelled");
    QTest::addRow("cancelled") << true;
    QTest::addRow("empty name") << false;
}

// The fake dialog answers with nothing at all when cancelled, or with an empty name. Both have to
// end the action quietly. A picture is shown beforehand so that a lost or replaced picture would
// be noticed.
void PictureSourcesTest::cancelledOrEmptyAnswerChangesNothing() {
    QFETCH(bool, cancelled);
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    testing::pastePicture(fakes, window, testing::testPicture(QSize(64, 48)));

    fakes.files->openAnswers.push_back(cancelled ? std::nullopt : std::optional(QString()));
    window.action(u"openAction"_qs)->trigger();
    QCOMPARE(fakes.files->openRequests.size(), 1);
    QVERIFY(fakes.messages->shown.isEmpty());
    QCOMPARE(seenPicture(window).size, QSize(64, 48));
    QCOMPARE(seenPicture(window).colour, kFill);
}

void PictureSourcesTest::unreadableFileIsReportedAndChangesNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("make"); // "file", "folder" or "none"

    QByteArray damaged = bmpBytes(QSize(50, 50));
    // A BMP starts with 14 bytes of file header and 40 of picture header. Cutting at 40 bytes
    // keeps the signature but ends inside the second header, so the file looks like a bitmap and
    // still cannot be decoded.
    damaged.truncate(40);
    QTest::addRow("damaged bmp") << u"damaged.bmp"_qs << damaged << u"file"_qs;
    QTest::addRow("text under a gif name")
        << u"notes.gif"_qs << QByteArray("just some words\r\n") << u"file"_qs;
    QTest::addRow("empty file") << u"empty.jpg"_qs << QByteArray() << u"file"_qs;
    QTest::addRow("garbage metafile") << u"noise.wmf"_qs << QByteArray(300, '\x5A') << u"file"_qs;
    // The name passes the check on endings, so this row and the next get as far as opening the
    // file and fail there.
    QTest::addRow("a folder") << u"folder.ico"_qs << QByteArray() << u"folder"_qs;
    QTest::addRow("gone") << u"gone.bmp"_qs << QByteArray() << u"none"_qs;
}

void PictureSourcesTest::unreadableFileIsReportedAndChangesNothing() {
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, make);

    // For "none" the path stays as it is and nothing is created, so the dialog names a file that
    // is not there.
    QString path = m_dir.filePath(name);
    if (make == u"file") {
        path = writeFile(m_dir, name, bytes);
    } else if (make == u"folder") {
        QVERIFY(QDir().mkpath(path));
    }
    QVERIFY(!path.isEmpty());

    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    // Everything a failed load could disturb is set to a telling value first: a picture larger
    // than the view, both scroll positions and a calibration slope. The horizontal range counts 15
    // units to a pixel, as commandLineAtStart checks, so 3000 is 200 pixels.
    testing::pastePicture(fakes, window, testing::testPicture(QSize(1500, 1200)));
    window.hScroll()->setValue(3000);
    window.vScroll()->setValue(1500);
    const QPoint scrolledTo = window.surface()->pos();
    const QRect container = window.widget(u"viewportFrame"_qs)->geometry();
    testing::changeCalibration(window.workspace(), [](model::Calibration &c) { c.xSlope = 2.5; });

    // Created after the paste, so the showing of the pasted picture is not counted and zero is the
    // right number below.
    QSignalSpy shown(&window->pictureSources(), &mainwindow::PictureSources::pictureShown);
    fakes.files->openAnswers.push_back(path);
    window.action(u"openAction"_qs)->trigger();
    QVERIFY(testing::loadSettles(window));

    QCOMPARE(shown.count(), 0);
    QCOMPARE(fakes.messages->shown.size(), 1);
    QCOMPARE(fakes.messages->shown.first().icon, platform::MsgIcon::Critical);
    // The expected text comes from loading the same path directly, so the test follows the
    // loader's own reason for each kind of failure instead of fixing the wording. The check after
    // it rules out that both are merely empty.
    QCOMPARE(fakes.messages->shown.first().text,
             picture::refusalMessage(picture::loadPictureFile(path).refusal));
    QVERIFY(!fakes.messages->shown.first().text.isEmpty());

    QCOMPARE(window.surface()->size(), QSize(1500, 1200));
    QCOMPARE(window.surface()->pos(), scrolledTo);
    QCOMPARE(window.hScroll()->value(), 3000);
    QCOMPARE(window.vScroll()->value(), 1500);
    QCOMPARE(window.widget(u"viewportFrame"_qs)->geometry(), container);
    // The corner pixel shows that the old pixels are still there, not just a surface of the same
    // size.
    QCOMPARE(testing::seenAt(window.surface(), QPoint(0, 0)), QColor(250, 10, 10));
    QCOMPARE(window.workspace().calibration().xSlope, 2.5);
}

void PictureSourcesTest::dragOverShowsWhetherADropIsTaken_data() {
    QTest::addColumn<QStringList>("files"); // empty: the drag carries text, no file list
    QTest::addColumn<int>("offered");
    QTest::addColumn<bool>("taken");

    const int copyOrMove = int(Qt::CopyAction | Qt::MoveAction);
    QTest::addRow("picture") << QStringList{u"a.bmp"_qs} << copyOrMove << true;
    QTest::addRow("picture, copy only") << QStringList{u"a.gif"_qs} << int(Qt::CopyAction) << true;
    // A drop is only ever taken as a copy, so a drag that offers nothing but a move is refused
    // even when the name is fine.
    QTest::addRow("picture, move only") << QStringList{u"a.bmp"_qs} << int(Qt::MoveAction) << false;
    QTest::addRow("upper-case picture") << QStringList{u"A.PNG"_qs} << copyOrMove << true;
    QTest::addRow("mixed-case picture") << QStringList{u"Chart.Svg"_qs} << copyOrMove << true;
    QTest::addRow("text file") << QStringList{u"notes.txt"_qs} << copyOrMove << false;
    // Only the first name decides. A picture further down the list does not rescue the drag, and a
    // text file after a picture does not spoil it.
    QTest::addRow("first counts: text then picture")
        << QStringList{u"notes.txt"_qs, u"a.bmp"_qs} << copyOrMove << false;
    QTest::addRow("first counts: picture then text")
        << QStringList{u"a.wmf"_qs, u"notes.txt"_qs} << copyOrMove << true;
    QTest::addRow("no file list") << QStringList{} << copyOrMove << false;
}

// None of these files is written, so the answer during a drag has to come from the name alone.
// Enter and move are sent separately because each event carries its own answer, and the pointer
// follows the latest one.
void PictureSourcesTest::dragOverShowsWhetherADropIsTaken() {
    QFETCH(QStringList, files);
    QFETCH(int, offered);
    QFETCH(bool, taken);

    testing::StartedMainWindow window;
    QVERIFY(window.exposed());
    QMimeData data;
    fillDrag(data, m_dir, files);
    const Qt::DropActions actions = Qt::DropActions(offered);

    QDragEnterEvent enter(QPoint(10, 10), actions, &data, Qt::LeftButton, Qt::NoModifier);
    deliverDrag(window.surface(), &enter);
    QCOMPARE(enter.isAccepted(), taken);
    QDragMoveEvent move(QPoint(12, 12), actions, &data, Qt::LeftButton, Qt::NoModifier);
    deliverDrag(window.surface(), &move);
    QCOMPARE(move.isAccepted(), taken);
    // The action matters only when the drag is taken. It has to be a copy even if a move is
    // offered too, since a source told of a move may delete its original.
    if (taken) {
        QCOMPARE(enter.dropAction(), Qt::CopyAction);
        QCOMPARE(move.dropAction(), Qt::CopyAction);
    }
}

void PictureSourcesTest::dropTakesTheFirstFile_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QSize>("shown"); // the picture afterwards

    // Has to equal the size of the picture pasted in dropTakesTheFirstFile. Each file has a size
    // of its own, so the size of the surface alone tells which picture is shown.
    const QSize previous(64, 48);
    QTest::addRow("picture") << QStringList{u"drop_a.bmp"_qs} << QSize(30, 20);
    QTest::addRow("upper-case picture") << QStringList{u"DROP_B.TIF"_qs} << QSize(36, 26);
    QTest::addRow("mixed-case picture") << QStringList{u"Drop_C.WebP"_qs} << QSize(38, 28);
    QTest::addRow("picture, then text")
        << QStringList{u"drop_a.bmp"_qs, u"drop_notes.txt"_qs} << QSize(30, 20);
    QTest::addRow("text, then picture")
        << QStringList{u"drop_notes.txt"_qs, u"drop_a.bmp"_qs} << previous;
    QTest::addRow("no file list") << QStringList{} << previous;
}

void PictureSourcesTest::dropTakesTheFirstFile() {
    QFETCH(QStringList, files);
    QFETCH(QSize, shown);

    QVERIFY(!writeFile(m_dir, u"drop_a.bmp"_qs, bmpBytes(QSize(30, 20))).isEmpty());
    QVERIFY(!writeFile(m_dir, u"drop_notes.txt"_qs, QByteArray("words")).isEmpty());
    QVERIFY(!writeFile(m_dir, u"DROP_B.TIF"_qs,
                       testing::encoded(testing::testPicture(QSize(36, 26)), "TIFF"))
                 .isEmpty());
    QVERIFY(!writeFile(m_dir, u"Drop_C.WebP"_qs,
                       testing::encoded(testing::testPicture(QSize(38, 28)), "WEBP"))
                 .isEmpty());
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    testing::pastePicture(fakes, window, testing::testPicture(QSize(64, 48)));

    QMimeData data;
    fillDrag(data, m_dir, files);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                    Qt::NoModifier);
    deliverDrag(window.surface(), &drop);
    // In the rows that change nothing no load starts, and this has to succeed there too. The size
    // is compared only afterwards, so a load started by mistake would have shown its picture by
    // then.
    QVERIFY(testing::loadSettles(window));
    QCOMPARE(window.surface()->size(), shown);
    // Holds for the refused rows as well: a drop of the wrong kind stays silent.
    QVERIFY(fakes.messages->shown.isEmpty());
}

void PictureSourcesTest::pasteTakesTheClipboardPicture() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    // A fill other than the default, so the colour check can only pass with this very picture. Its
    // width of 900 is more than the view holds, which is what brings up the horizontal bar.
    testing::pastePicture(fakes, window,
                          testing::testPicture(QSize(900, 100), QColor(10, 200, 30)));
    QCOMPARE(seenPicture(window).size, QSize(900, 100));
    QCOMPARE(seenPicture(window).colour, QColor(10, 200, 30));
    // The layout ran for the new picture.
    QVERIFY(window.hScroll()->isVisible());
}

void PictureSourcesTest::pasteWithoutPictureKeepsThePicture() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    testing::pastePicture(fakes, window, testing::testPicture(QSize(900, 100)));
    window.hScroll()->setValue(600);

    // A null image stands for a clipboard without a picture. Pasting it must leave pixels and
    // scroll position alone, so both were set to something recognisable first.
    testing::pastePicture(fakes, window, QImage());
    QCOMPARE(seenPicture(window).size, QSize(900, 100));
    QCOMPARE(testing::seenAt(window.surface(), QPoint(0, 0)), QColor(250, 10, 10));
    QCOMPARE(window.hScroll()->value(), 600);
}

void PictureSourcesTest::closeEmptiesThePictureWithoutLayout() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    testing::pastePicture(fakes, window, testing::testPicture(QSize(900, 700)));
    window.hScroll()->setValue(600);

    // Attached after the paste, so the count covers Close alone. Closing does not announce a
    // picture, and that signal staying away goes together with the layout staying as it was.
    QSignalSpy shown(&window->pictureSources(), &mainwindow::PictureSources::pictureShown);
    window.action(u"closeAction"_qs)->trigger();
    QCOMPARE(shown.count(), 0);
    // Taken from the surface's own palette, so the test holds under any style or colour scheme.
    // Two points are compared because the fill and the odd corner pixel both have to be gone.
    const QColor buttonFace = window.surface()->palette().color(QPalette::Button);
    QCOMPARE(testing::seenAt(window.surface(), QPoint(50, 50)), buttonFace);
    QCOMPARE(testing::seenAt(window.surface(), QPoint(0, 0)), buttonFace);
    // No layout: the surface, the bars and the scroll position stay where they were.
    QCOMPARE(window.surface()->size(), QSize(900, 700));
    QCOMPARE(window.hScroll()->value(), 600);
    QVERIFY(window.hScroll()->isVisible());
}

void PictureSourcesTest::newPictureKeepsTheCalibration() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    // Set before the paste, so that a new picture that reset the calibration would wipe these
    // values and fail the comparisons.
    testing::changeCalibration(window.workspace(), [](model::Calibration &c) {
        c.xSlope = 0.5;
        c.xIntercept = -3;
        c.yLog = true;
    });
    testing::pastePicture(fakes, window, testing::testPicture(QSize(90, 70)));
    const model::Calibration &state = window.workspace().calibration();
    QCOMPARE(state.xSlope, 0.5);
    QCOMPARE(state.xIntercept, -3.0);
    QCOMPARE(state.yLog, true);
}

// The note is due only if a picture is still shown when the next one comes and there is something
// to keep: firstPicture, not closedBetween, and calibrated or points. After Close the calibration
// and points remain, yet no note appears, because nothing is being replaced.
void PictureSourcesTest::replacingAPictureSaysWhatIsKept_data() {
    QTest::addColumn<bool>("firstPicture"); // a picture is shown before the second one comes
    QTest::addColumn<bool>("closedBetween");
    QTest::addColumn<bool>("calibrated");
    QTest::addColumn<bool>("points");
    QTest::addColumn<bool>("noted");
    QTest::addRow("replaced while calibrated") << true << false << true << false << true;
    QTest::addRow("replaced while points are listed") << true << false << false << true << true;
    QTest::addRow("replaced with both") << true << false << true << true << true;
    QTest::addRow("replaced with nothing to keep") << true << false << false << false << false;
    QTest::addRow("first picture, calibrated") << false << false << true << true << false;
    QTest::addRow("after Close, calibrated") << true << true << true << true << false;
}

// The calibration and the list stay when another picture comes; panel 1 says so for a while.
void PictureSourcesTest::replacingAPictureSaysWhatIsKept() {
    QFETCH(bool, firstPicture);
    QFETCH(bool, closedBetween);
    QFETCH(bool, calibrated);
    QFETCH(bool, points);
    QFETCH(bool, noted);
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    auto *bar = window->findChild<mainwindow::StatusPanels *>();
    QVERIFY(bar != nullptr);
    const QString kept = u"座標設定と点を引き継いでいます"_qs;
    if (firstPicture) {
        testing::pastePicture(fakes, window, testing::testPicture(QSize(120, 80)));
        QCOMPARE(window.surface()->size(), QSize(120, 80));
    }
    if (calibrated) {
        testing::changeCalibration(window.workspace(), [](model::Calibration &c) {
            c.xSlope = 0.5;
            c.yIntercept = 7;
        });
    }
    if (points) {
        window.workspace().appendPoint(u"12."_qs, u"7."_qs);
    }
    if (closedBetween) {
        window.action(u"closeAction"_qs)->trigger();
    }
    // Neither the first picture, the calibration, the point nor Close may bring up the note.
    // Without this check a note left from those steps could pass for the one expected below.
    QVERIFY(!bar->noteShown(mainwindow::StatusNote::SettingsKept));
    testing::pastePicture(fakes, window, testing::testPicture(QSize(90, 70)));
    QCOMPARE(window.surface()->size(), QSize(90, 70));
    QCOMPARE(bar->noteShown(mainwindow::StatusNote::SettingsKept), noted);
    // Comparing the equality with the flag covers both kinds of row: the text has to be there when
    // noted is true and absent when it is false.
    QCOMPARE(bar->panelText(mainwindow::StatusPanel::Status) == kept, noted);
    // The 15 seconds are an upper limit; the macro keeps the event loop running and goes on as
    // soon as the note is gone.
    if (noted) {
        // A few seconds later panel 1 shows its own text again.
        QTRY_VERIFY_WITH_TIMEOUT(!bar->noteShown(mainwindow::StatusNote::SettingsKept), 15000);
        QVERIFY(bar->panelText(mainwindow::StatusPanel::Status) != kept);
    }
}

// Both file dialogs start where the picture file shown lies; a pasted or closed picture has no
// folder, so the dialog falls back on the last one used.
void PictureSourcesTest::dialogsStartInThePicturesFolder() {
    // Declared before the window, so it is destroyed after it and the folder still exists while
    // the window is in use.
    QTemporaryDir charts;
    QVERIFY(charts.isValid());
    const QString path = writeFile(charts, u"chart.bmp"_qs, bmpBytes(QSize(30, 20)));
    QVERIFY(!path.isEmpty());
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    fakes.files->openAnswers.push_back(path);
    window.action(u"openAction"_qs)->trigger();
    QVERIFY(testing::loadSettles(window));
    QCOMPARE(window.surface()->size(), QSize(30, 20));
    // The first request was made when no picture was shown, so it names no folder. An empty string
    // is how the request leaves the choice to the dialog.
    QVERIFY(fakes.files->openRequests.first().startFolder.isEmpty());
    const QString folder = QFileInfo(path).absolutePath();

    // The one queued answer is used up; from here on only the folder in each request matters. The
    // save dialog for the point list follows the picture's folder as well.
    window.action(u"openAction"_qs)->trigger();
    QCOMPARE(fakes.files->openRequests.size(), 2);
    QCOMPARE(fakes.files->openRequests.last().startFolder, folder);
    window.action(u"savePointListAction"_qs)->trigger();
    QCOMPARE(fakes.files->saveRequests.size(), 1);
    QCOMPARE(fakes.files->saveRequests.last().startFolder, folder);

    // The pasted picture replaces the one from the file, and with it the folder goes: the next
    // request is empty again and not still the old folder.
    testing::pastePicture(fakes, window, testing::testPicture(QSize(90, 70)));
    window.action(u"openAction"_qs)->trigger();
    QVERIFY(fakes.files->openRequests.last().startFolder.isEmpty());
}

void PictureSourcesTest::commandLineAtStart_data() {
    QTest::addColumn<QStringList>("arguments"); // after the program name; %1 is the folder
    QTest::addColumn<QSize>("shown");           // empty: the surface has no picture

    QTest::addRow("a picture path") << QStringList{u"%1/start.bmp"_qs} << QSize(700, 200);
    // The shell would hand over an unquoted path in three pieces. They have to be joined again
    // with single blanks to give "my start plot.bmp".
    QTest::addRow("unquoted path with spaces")
        << QStringList{u"%1/my"_qs, u"start"_qs, u"plot.bmp"_qs} << QSize(40, 30);
    // The quotation marks stay part of the text, so the name ends in a quotation mark and not in a
    // picture ending. As in the open dialog, it is not taken.
    QTest::addRow("a quoted path") << QStringList{u"\"%1/start.bmp\""_qs} << QSize();
    QTest::addRow("not a picture name") << QStringList{u"%1/start.txt"_qs} << QSize();
    QTest::addRow("upper-case name") << QStringList{u"%1/START.PNG"_qs} << QSize(50, 50);
    QTest::addRow("mixed-case name") << QStringList{u"%1/Start.Bmp"_qs} << QSize(60, 40);
    QTest::addRow("nothing") << QStringList{} << QSize();
}

void PictureSourcesTest::commandLineAtStart() {
    QFETCH(QStringList, arguments);
    QFETCH(QSize, shown);
    QVERIFY(!writeFile(m_dir, u"start.bmp"_qs, bmpBytes(QSize(700, 200))).isEmpty());
    QVERIFY(!writeFile(m_dir, u"START.PNG"_qs,
                       testing::encoded(testing::testPicture({50, 50}, kFill), "PNG"))
                 .isEmpty());
    // A valid bitmap under a text name, so the ending alone keeps it out.
    QVERIFY(!writeFile(m_dir, u"start.txt"_qs, bmpBytes(QSize(45, 45))).isEmpty());
    QVERIFY(!writeFile(m_dir, u"Start.Bmp"_qs, bmpBytes(QSize(60, 40))).isEmpty());
    QVERIFY(!writeFile(m_dir, u"my start plot.bmp"_qs, bmpBytes(QSize(40, 30))).isEmpty());

    QStringList processArguments{u"quorvane"_qs};
    for (const QString &argument : arguments) {
        // Puts the temporary folder in place of %1. An argument without the marker, such as
        // "start", comes back unchanged, though Qt logs a warning for it.
        processArguments.append(argument.arg(m_dir.path()));
    }
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes,
                                      platform::parseCommandLine(processArguments).pictureText);
    QVERIFY(window.exposed());
    QVERIFY(testing::loadSettles(window));
    // Unlike the open dialog, a command line whose name is not taken says nothing.
    QVERIFY(fakes.messages->shown.isEmpty());

    const QColor buttonFace = window.surface()->palette().color(QPalette::Button);
    // A default QSize is -1 x -1 and counts as empty. Those rows end here, since there is no
    // picture whose size or bars could be compared.
    if (shown.isEmpty()) {
        QCOMPARE(testing::seenAt(window.surface(), QPoint(3, 3)), buttonFace);
        return;
    }
    QCOMPARE(window.surface()->size(), shown);
    QCOMPARE(testing::seenAt(window.surface(), QPoint(3, 3)), kFill);
    // The bars fit the picture from the first showing on.
    QCOMPARE(window.hScroll()->isVisible(), shown.width() > 496);
    if (window.hScroll()->isVisible()) {
        // The view is 496 pixels wide, and the range is 15 units for each pixel that does not fit:
        // 700 gives (700 - 496) * 15 = 3060. A width of 496 or less shows no bar.
        QCOMPARE(window.hScroll()->maximum(), (shown.width() - 496) * 15);
    }
}

void PictureSourcesTest::commandLinePictureLoadsBeforeAnyWindow_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("loaded"); // empty: no load starts early
    QTest::addRow("a picture file") << u"early.bmp"_qs << QSize(70, 20);
    QTest::addRow("a project file") << u"early.qvproj"_qs << QSize();
    QTest::addRow("not a picture name") << u"early.txt"_qs << QSize();
}

// The load is started with services and a path alone, with no window built. Every row writes the
// same valid bitmap, so whether a load starts depends on the name only.
void PictureSourcesTest::commandLinePictureLoadsBeforeAnyWindow() {
    QFETCH(QString, name);
    QFETCH(QSize, loaded);
    // The spy stores the signal's arguments as QVariants, which requires the result type to be
    // known to Qt's type system by then.
    qRegisterMetaType<picture::PictureLoadResult>();
    const QString path = writeFile(m_dir, name, bmpBytes(QSize(70, 20)));
    QVERIFY(!path.isEmpty());
    testing::FakeServices fakes;
    const std::unique_ptr<mainwindow::PendingPictureLoad> pending =
        mainwindow::PictureSources::startEarly(fakes.services, path);
    // No load is a null pointer and not a pending load that failed, so callers have to test for it
    // before using the job.
    if (loaded.isEmpty()) {
        QVERIFY(pending == nullptr);
        return;
    }
    QVERIFY(pending != nullptr);
    QVERIFY(pending->job->isRunning());
    QCOMPARE(pending->folder, QFileInfo(path).absolutePath());
    // The job is already running when the spy is attached, so the test counts on the signal
    // arriving only once wait() turns the event loop. The job belongs to pending, which is
    // declared earlier and so outlives the spy.
    QSignalSpy finished(pending->job.get(), &picture::PictureLoadJob::finished);
    QVERIFY(finished.wait());
    const auto result = finished.first().first().value<picture::PictureLoadResult>();
    QVERIFY(result.ok());
    QCOMPARE(result.document->size(), loaded);
    // The origin carries the name without its folder, which is kept separately, and the file's raw
    // bytes. It is read only after the job has finished.
    QCOMPARE(pending->origin->name, name);
    QVERIFY(!pending->origin->bytes.isEmpty());
}

// Supplies main() with a QApplication, which the widgets need. The moc file is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(PictureSourcesTest)
#include "tst_picturesources.moc"
