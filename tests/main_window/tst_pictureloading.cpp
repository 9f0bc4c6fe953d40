// SPDX-License-Identifier: GPL-3.0-or-later
// Loading never freezes the window: a load that takes a while shows in the status bar and Esc
// cancels it with everything left as it was; a newer load or Close replaces a running one; the
// command-line picture loads once the window shows; closing the window stops a load. Also the
// page choice of a many-page PDF, and pictures the clipboard holds as PNG or SVG.
#include "MainWindowFixture.h"
#include "PictureLoading.h"
#include "main_window/PictureSources.h"
#include "main_window/StatusPanels.h"
#include "model/Workspace.h"
#include "picture/PictureLoader.h"
#include "support/FakeServices.h"
#include "support/HostileBytes.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPdfWriter>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QSize kPreviousSize(900, 700);
// The fill of the pictures writePicture() makes. Kept samples the corner of the surface, so a new
// picture that slipped in after a cancel can show by its colour as well as by its size.
const QColor kNewFill(30, 160, 60);

QString dataPath(const QString &relative) {
    return QStringLiteral(QUORVANE_TEST_DATA "/") + relative;
}

// Asks StatusPanels for the text and does not read the label on screen;
// noticeEndsWhateverCameBetween() compares the label too.
QString statusText(const testing::StartedMainWindow &window) {
    return window.window()->findChild<mainwindow::StatusPanels *>()->panelText(
        mainwindow::StatusPanel::Status);
}

// What a load that was cancelled or refused must leave alone.
struct Kept {
    QSize size;
    QColor corner;
    int hValue = 0;
    double xSlope = 0;
    // The braces fill the members by position, so their order must follow the declarations above.
    // A snapshot is worth taking only after showPrevious(), which gives the size, the scroll
    // position and the slope values that a reset would change.
    static Kept take(const testing::StartedMainWindow &window) {
        return {window.surface()->size(), testing::seenAt(window.surface(), QPoint(0, 0)),
                window.hScroll()->value(), window.workspace().calibration().xSlope};
    }
    // Comparing the doubles exactly is right here: the slope is only copied, not computed, so an
    // untouched calibration gives the same value again.
    bool operator==(const Kept &other) const {
        return size == other.size && corner == other.corner && hValue == other.hValue &&
               xSlope == other.xSlope;
    }
};

// A window showing a large picture, scrolled and calibrated, so any change would show.
void showPrevious(testing::FakeServices &fakes, testing::StartedMainWindow &window) {
    testing::pastePicture(fakes, window, testing::testPicture(kPreviousSize));
    // This has to follow the paste: the scroll range comes from the picture, and QScrollBar would
    // clamp 300 to the smaller range of an empty view.
    window.hScroll()->setValue(300);
    testing::changeCalibration(window.workspace(), [](model::Calibration &c) { c.xSlope = 4; });
}

QString writePicture(const QTemporaryDir &dir, const QString &name, const QSize &size) {
    return testing::savePicture(dir, name, testing::testPicture(size, kNewFill), "PNG");
}

void open(testing::FakeServices &fakes, const testing::StartedMainWindow &window,
          const QString &path) {
    // The answer is queued before the action runs, as the file dialog is asked during trigger().
    // The load may still be running when this returns, so callers either look at isLoading() or
    // wait with loadSettles().
    fakes.files->openAnswers.push_back(path);
    window.action(QStringLiteral("openAction"))->trigger();
}

void clickButton(QWidget &dialog, const QString &name) {
    QTest::mouseClick(dialog.findChild<QPushButton *>(name), Qt::LeftButton);
}

} // namespace

class PictureLoadingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        testing::initMainWindowSuite();
        QVERIFY(m_dir.isValid());
    }
    void cleanup() { testing::flushDeletes(); }

    void slowLoadShowsAndEscCancelsIt() {
        testing::FakeServices fakes;
        // The gate goes into the services before the window is built from them. Loads then stay
        // under way until gate->open(), which gives the test time to look at the window in the
        // middle of one.
        testing::GatedPictureFiles *gate = testing::gatePictureLoads(fakes);
        testing::StartedMainWindow window(fakes);
        QVERIFY(window.active());
        showPrevious(fakes, window);
        const Kept before = Kept::take(window);
        const QString idleStatus = statusText(window);

        open(fakes, window, writePicture(m_dir, QStringLiteral("slow.png"), QSize(40, 30)));
        QVERIFY(window->pictureSources().isLoading());
        QTRY_COMPARE(statusText(window), mainwindow::PictureSources::loadingText());
        // The window answers while the picture loads.
        QVERIFY(window.active());

        QTest::keyClick(window.window(), Qt::Key_Escape);
        // Checked at once, without waiting: to the window the load is over as soon as Esc is
        // handled, even though the worker may take longer to notice. Only the worker's side,
        // stopped(), is polled.
        QVERIFY(!window->pictureSources().isLoading());
        QCOMPARE(statusText(window), idleStatus);
        // The worker was told to stop, and what it read is never shown.
        QTRY_COMPARE(gate->stopped(), 1);
        // Opened only after the cancel has reached the worker. Whatever the worker still handed
        // over from here on would show as a message or as a change in Kept.
        gate->open();
        QVERIFY(testing::loadSettles(window));
        QVERIFY(fakes.messages->shown.isEmpty());
        QVERIFY(Kept::take(window) == before);
    }

    // What comes between the notice and the load's end (a zoom step, an S with nothing near)
    // never leaves the notice behind: panel 1 says what is in force once the load is over.
    void noticeEndsWhateverCameBetween_data() {
        // The after column is what the panel must say once the notice is gone, not what it said
        // before the load. One zoom step leaves 141%, while stepping back or pressing S ends at
        // the idle text.
        QTest::addColumn<QString>("between");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<QString>("after");
        QTest::addRow("a zoom step, the load cancelled")
            << QStringLiteral("zoom in") << true << QStringLiteral("141%");
        QTest::addRow("a zoom step and back, the load cancelled")
            << QStringLiteral("zoom in and back") << true << QStringLiteral("ｽﾃｰﾀｽ");
        QTest::addRow("S with nothing near, the load cancelled")
            << QStringLiteral("S") << true << QStringLiteral("ｽﾃｰﾀｽ");
        QTest::addRow("S with nothing near, the load done")
            << QStringLiteral("S") << false << QStringLiteral("ｽﾃｰﾀｽ");
    }

    void noticeEndsWhateverCameBetween() {
        QFETCH(QString, between);
        QFETCH(bool, cancel);
        QFETCH(QString, after);
        testing::FakeServices fakes;
        testing::GatedPictureFiles *gate = testing::gatePictureLoads(fakes);
        testing::StartedMainWindow window(fakes);
        QVERIFY(window.active());
        showPrevious(fakes, window);
        // The click gives the surface the keyboard focus before S is sent to it, and the next line
        // makes sure it has done so.
        QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QVERIFY(window.surface()->hasFocus());
        open(fakes, window, writePicture(m_dir, QStringLiteral("slow.png"), QSize(40, 30)));
        QTRY_COMPARE(statusText(window), mainwindow::PictureSources::loadingText());
        // S differs from the zoom steps in what it does to the panel: its own message takes the
        // place of the notice while the load still runs. In those rows neither text may be left
        // when the load ends.
        if (between == u"S") {
            // A plain colour all round: nothing to snap to.
            QTest::keyClick(window.surface(), Qt::Key_S);
            QCOMPARE(statusText(window), QStringLiteral("近くに吸着先がありません"));
        } else {
            window.action(QStringLiteral("zoomInAction"))->trigger();
            if (between == u"zoom in and back") {
                window.action(QStringLiteral("zoomOutAction"))->trigger();
            }
            // The notice stays in sight while the load runs.
            QCOMPARE(statusText(window), mainwindow::PictureSources::loadingText());
        }
        if (cancel) {
            QTest::keyClick(window.window(), Qt::Key_Escape);
        } else {
            gate->open();
        }
        QVERIFY(testing::loadSettles(window));
        // Given 10 seconds, where QTRY_COMPARE stops after 5 by default, since the text in force
        // may come back only some time after the load has settled.
        QTRY_COMPARE_WITH_TIMEOUT(statusText(window), after, 10000);
        QCOMPARE(window.child<QLabel>(QStringLiteral("statusPanel"))->text(), after);
        // The rows that cancel come here with the gate still closed. It is opened before the
        // window and the services go, so that nothing is left held at it.
        gate->open();
    }

    void escWithoutALoadChangesNothing() {
        testing::FakeServices fakes;
        testing::StartedMainWindow window(fakes);
        QVERIFY(window.active());
        showPrevious(fakes, window);
        const Kept before = Kept::take(window);
        QTest::keyClick(window.window(), Qt::Key_Escape);
        QVERIFY(window->isVisible());
        QVERIFY(Kept::take(window) == before);
    }

    void newerLoadReplacesTheRunningOne() {
        testing::FakeServices fakes;
        testing::GatedPictureFiles *gate = testing::gatePictureLoads(fakes);
        testing::StartedMainWindow window(fakes);
        QVERIFY(window.exposed());
        // Neither load can finish while the gate is closed, so the second request surely meets a
        // running one. The sizes differ, which tells the pictures apart at the end: 50 x 20 must
        // win over 40 x 30.
        open(fakes, window, writePicture(m_dir, QStringLiteral("first.png"), QSize(40, 30)));
        open(fakes, window, writePicture(m_dir, QStringLiteral("second.png"), QSize(50, 20)));
        // The first load has to be stopped before the gate opens; otherwise it might simply
        // finish, and the test would not show that it was replaced.
        QTRY_COMPARE(gate->stopped(), 1);
        gate->open();
        QVERIFY(testing::loadSettles(window));
        QCOMPARE(window.surface()->size(), QSize(50, 20));
        QCOMPARE(gate->started(), 2);
    }

    // A decode under way when a newer picture is asked for ends at its next read: the newer
    // picture does not wait for a picture nobody wants, and the abandoned one gives none.
    void anAbandonedDecodeGivesWayAtOnce() {
        testing::FakeServices fakes;
        auto service = std::make_unique<testing::AbandonedFirstLoad>();
        // The services take ownership with the move below, so a plain pointer is kept for the
        // questions at the end. It stays valid because fakes outlives the window.
        testing::AbandonedFirstLoad *files = service.get();
        fakes.services.setPictureFiles(std::move(service));
        testing::StartedMainWindow window(fakes);
        QVERIFY(window.exposed());
        const QString large = testing::savePicture(m_dir, QStringLiteral("large.bmp"),
                                                   testing::testPicture(QSize(3000, 2000)), "BMP");
        open(fakes, window, large);
        // Waiting for the start matters: a second request made earlier might replace a load that
        // had not begun to decode, and giving way in the middle of a decode would go untested. The
        // 3000 x 2000 picture gives that decode plenty to read.
        QTRY_COMPARE(files->started(), 1);
        open(fakes, window, writePicture(m_dir, QStringLiteral("wanted.png"), QSize(60, 40)));
        QVERIFY(testing::loadSettles(window));
        QCOMPARE(window.surface()->size(), QSize(60, 40));
        QVERIFY(files->abandonedEnded());
        QVERIFY(!files->abandonedGavePicture());
        QCOMPARE(files->started(), 2);
    }

    void closeAndPasteReplaceARunningLoad_data() {
        QTest::addColumn<bool>("paste");
        QTest::addRow("close") << false;
        QTest::addRow("paste") << true;
    }

    void closeAndPasteReplaceARunningLoad() {
        QFETCH(bool, paste);
        testing::FakeServices fakes;
        testing::GatedPictureFiles *gate = testing::gatePictureLoads(fakes);
        testing::StartedMainWindow window(fakes);
        QVERIFY(window.exposed());
        showPrevious(fakes, window);
        open(fakes, window, writePicture(m_dir, QStringLiteral("late.png"), QSize(40, 30)));
        QVERIFY(window->pictureSources().isLoading());
        if (paste) {
            testing::pastePicture(fakes, window, testing::testPicture(QSize(77, 55)));
        } else {
            window.action(QStringLiteral("closeAction"))->trigger();
        }
        // Both Close and a paste end the load before trigger() or the paste returns, so this is
        // not polled. The worker itself is waited for on the next line.
        QVERIFY(!window->pictureSources().isLoading());
        QTRY_COMPARE(gate->stopped(), 1);
        gate->open();
        QVERIFY(testing::loadSettles(window));
        if (paste) {
            QCOMPARE(window.surface()->size(), QSize(77, 55));
            QVERIFY(window->pictureSources().document() != nullptr);
        } else {
            // After Close there is neither the late picture nor the previous one: no document, and
            // the surface shows the palette's button colour where a picture would be.
            QVERIFY(window->pictureSources().document() == nullptr);
            QCOMPARE(testing::seenAt(window.surface(), QPoint(5, 5)),
                     window.surface()->palette().color(QPalette::Button));
        }
    }

    // The latest request wins, as with a second file opened during a load; a refused one
    // then leaves the picture as it was.
    void refusedPngPasteReplacesARunningLoad() {
        testing::FakeServices fakes;
        testing::GatedPictureFiles *gate = testing::gatePictureLoads(fakes);
        testing::StartedMainWindow window(fakes);
        QVERIFY(window.exposed());
        showPrevious(fakes, window);
        const Kept before = Kept::take(window);
        const QString idleStatus = statusText(window);
        open(fakes, window, writePicture(m_dir, QStringLiteral("wanted.png"), QSize(40, 30)));
        QTRY_COMPARE(statusText(window), mainwindow::PictureSources::loadingText());
        // The bytes are offered as a PNG but hold none, so the paste is refused by its content.
        // The message arrives while the gate is still closed, which shows that the refusal does
        // not wait for the file load it replaced.
        fakes.clipboard->encoded.insert(QStringLiteral("image/png"), QByteArray("no png"));
        window.action(QStringLiteral("pasteAction"))->trigger();
        QTRY_COMPARE(gate->stopped(), 1);
        QVERIFY(testing::loadSettles(window));
        QCOMPARE(fakes.messages->shown.size(), 1);
        QCOMPARE(fakes.messages->shown.first().text, picture::pictureLoadErrorText());
        QVERIFY(Kept::take(window) == before);
        // The finished load takes its notice away again.
        QCOMPARE(statusText(window), idleStatus);
        gate->open();
    }

    void commandLinePictureLoadsOnceTheWindowShows() {
        testing::FakeServices fakes;
        testing::GatedPictureFiles *gate = testing::gatePictureLoads(fakes);
        const QString path = writePicture(m_dir, QStringLiteral("start.png"), QSize(800, 60));
        testing::StartedMainWindow window(fakes, path);
        // The window is on screen before the picture has arrived.
        QVERIFY(window.exposed());
        // The load cannot have finished yet, because the gate is closed until further down;
        // without it a quick decode could end before this check.
        QVERIFY(window->pictureSources().isLoading());
        QTRY_COMPARE(gate->started(), 1);
        gate->open();
        QVERIFY(testing::loadSettles(window));
        QCOMPARE(window.surface()->size(), QSize(800, 60));
        QCOMPARE(testing::seenAt(window.surface(), QPoint(5, 5)), kNewFill);
        // The layout ran for it: the picture is wider than the viewport.
        QVERIFY(window.hScroll()->isVisible());
        QVERIFY(fakes.messages->shown.isEmpty());
    }

    void closingTheWindowStopsTheLoad() {
        testing::FakeServices fakes;
        testing::GatedPictureFiles *gate = testing::gatePictureLoads(fakes);
        // Declared outside the block so that it outlives the window and can tell that the window
        // was destroyed. The gate stays closed throughout: leaving the block must end the load
        // without help from the test.
        QPointer<mainwindow::MainWindow> gone;
        {
            testing::StartedMainWindow window(fakes);
            QVERIFY(window.exposed());
            gone = window.window();
            open(fakes, window, writePicture(m_dir, QStringLiteral("never.png"), QSize(40, 30)));
            QVERIFY(window->pictureSources().isLoading());
        }
        // The window waited for its worker, which had been told to stop.
        QVERIFY(gone.isNull());
        // Compared once and not polled, since destroying the window has to wait for the worker; a
        // stop that came later would fail here.
        QCOMPARE(gate->stopped(), 1);
        QVERIFY(fakes.messages->shown.isEmpty());
    }

    void manyPagePdfAsksForThePage_data() {
        QTest::addColumn<QString>("file");
        // Pages count from 0, so 1 is the second page. The second and third pages differ in size,
        // 96 x 192 against 192 x 192, so opening the wrong one is noticed.
        QTest::addColumn<int>("choose"); // -1: Cancel; none asked for a one-page file
        QTest::addColumn<bool>("asked");
        QTest::addColumn<QSize>("shown");

        QTest::addRow("three pages, the second chosen")
            << QStringLiteral("pdf/three-pages.pdf") << 1 << true << QSize(96, 192);
        QTest::addRow("three pages, the third chosen")
            << QStringLiteral("pdf/three-pages.pdf") << 2 << true << QSize(192, 192);
        QTest::addRow("three pages, cancelled")
            << QStringLiteral("pdf/three-pages.pdf") << -1 << true << kPreviousSize;
        QTest::addRow("one page opens at once")
            << QStringLiteral("pdf/one-page.pdf") << 0 << false << QSize(192, 96);
    }

    void manyPagePdfAsksForThePage() {
        QFETCH(QString, file);
        QFETCH(int, choose);
        QFETCH(bool, asked);
        QFETCH(QSize, shown);

        // Named in capitals, as a paper saved on another system may be.
        const QString path =
            m_dir.filePath(QFileInfo(file).baseName().toUpper() + QStringLiteral(".PDF"));
        // QFile::copy() does not overwrite and returns false when the target exists. The
        // three-page rows all end up as THREE-PAGES.PDF in the same directory, so the file of the
        // row before must go first.
        QFile::remove(path);
        QVERIFY(QFile::copy(dataPath(file), path));
        testing::FakeServices fakes;
        testing::StartedMainWindow window(fakes);
        QVERIFY(window.exposed());
        showPrevious(fakes, window);
        const Kept before = Kept::take(window);

        // Set up before open(), so that it is there when the dialog appears. For the one-page file
        // it must stay unused, which answered() checks below.
        testing::PageChoiceAnswer answer([choose](QWidget &dialog, QListView &pages) {
            if (choose < 0) {
                clickButton(dialog, QStringLiteral("cancelButton"));
                return;
            }
            // visualRect() gives viewport coordinates, so the click goes to the viewport and not
            // to the list view itself, whose frame would shift the point.
            QTest::mouseClick(pages.viewport(), Qt::LeftButton, {},
                              pages.visualRect(pages.model()->index(choose, 0)).center());
            clickButton(dialog, QStringLiteral("okButton"));
        });
        open(fakes, window, path);
        QVERIFY(testing::loadSettles(window));
        QCOMPARE(answer.answered(), asked);
        if (asked) {
            QCOMPARE(answer.title(), QStringLiteral("ページの選択"));
            QCOMPARE(answer.pageCount(), 3);
        }
        QVERIFY(fakes.messages->shown.isEmpty());
        QCOMPARE(window.surface()->size(), shown);
        if (choose < 0) {
            QVERIFY(Kept::take(window) == before);
        } else {
            QVERIFY(window->pictureSources().document()->isVector());
        }
    }

    void aStartWithAPictureEndsAsOpeningItDoes_data() {
        QTest::addColumn<QString>("file"); // under the test data; "broken" or "missing": none
        QTest::addColumn<int>("choose");   // the page chosen; -1: none asked for
        QTest::addColumn<QSize>("shown");  // empty: no picture, one error message

        QTest::addRow("three pages ask for the page")
            << QStringLiteral("pdf/three-pages.pdf") << 1 << QSize(96, 192);
        QTest::addRow("one page opens at once")
            << QStringLiteral("pdf/one-page.pdf") << -1 << QSize(192, 96);
        QTest::addRow("a broken picture") << QStringLiteral("broken") << -1 << QSize();
        QTest::addRow("a missing file") << QStringLiteral("missing") << -1 << QSize();
    }

    // The command line's picture decodes while the window is built; what follows is what
    // opening it in the window gives, with the window on screen first: the page choice over
    // the window, the picture, or one error message and no picture.
    void aStartWithAPictureEndsAsOpeningItDoes() {
        QFETCH(QString, file);
        QFETCH(int, choose);
        QFETCH(QSize, shown);
        // The broken and the missing row both use start.png. The broken row leaves its file
        // behind, so without the removal below the missing row would open that one.
        const QString path = m_dir.filePath(QStringLiteral("start.") +
                                            (file.endsWith(u".pdf") ? u"pdf"_qs : u"png"_qs));
        QFile::remove(path);
        if (file == u"broken") {
            QVERIFY(testing::writeFile(path, QByteArray("\x89PNG not a picture")));
        } else if (file != u"missing") {
            QVERIFY(QFile::copy(dataPath(file), path));
        }
        testing::FakeServices fakes;
        bool windowShownFirst = false;
        // The visibility has to be noted at the moment of the message, since by the end of the
        // test the window is visible in any case. The main window is searched for among the
        // top-level widgets because the window variable is only declared further down and may
        // still be under construction when a message comes.
        fakes.messages->onMessage = [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (qobject_cast<mainwindow::MainWindow *>(top) != nullptr) {
                    windowShownFirst = top->isVisible();
                }
            }
        };
        QWidget *choiceOwner = nullptr;
        testing::PageChoiceAnswer answer([&](QWidget &dialog, QListView &pages) {
            // Noted while the dialog is open, as it may be gone by the time the test compares its
            // parent with the main window.
            choiceOwner = dialog.parentWidget();
            QTest::mouseClick(pages.viewport(), Qt::LeftButton, {},
                              pages.visualRect(pages.model()->index(choose, 0)).center());
            clickButton(dialog, QStringLiteral("okButton"));
        });
        testing::StartedMainWindow window(fakes, path);
        QVERIFY(window.exposed());
        QVERIFY(testing::loadSettles(window));
        // Rows with -1 expect no dialog at all: for the one-page file there is nothing to choose,
        // and the broken and missing ones must end in the message instead.
        QCOMPARE(answer.answered(), choose >= 0);
        if (choose >= 0) {
            QCOMPARE(choiceOwner, window.window());
            QCOMPARE(answer.pageCount(), 3);
        }
        if (shown.isEmpty()) {
            QVERIFY(window->pictureSources().document() == nullptr);
            QCOMPARE(fakes.messages->shown.size(), 1);
            QCOMPARE(fakes.messages->shown.first().icon, platform::MsgIcon::Critical);
            QVERIFY(windowShownFirst);
        } else {
            QVERIFY(fakes.messages->shown.isEmpty());
            QCOMPARE(window.surface()->size(), shown);
        }
        QVERIFY(window->isVisible());
    }

    // A second many-page file opened while the first one's pages are offered replaces that
    // choice: one dialog, the newer file's pages, and the page picked there is the one shown.
    void aNewerPageChoiceReplacesTheOpenOne() {
        const QString first = m_dir.filePath(QStringLiteral("first.pdf"));
        QFile::remove(first);
        QVERIFY(QFile::copy(dataPath(QStringLiteral("pdf/three-pages.pdf")), first));
        const QString second = m_dir.filePath(QStringLiteral("second.pdf"));
        {
            // A new QPdfWriter document begins with one page, and the loop adds four, which makes
            // five against the three of the first file. The painter is destroyed before the
            // writer, and the block ends both so that the PDF is complete before it is opened.
            QPdfWriter writer(second);
            QPainter painter(&writer);
            for (int page = 1; page < 5; ++page) {
                QVERIFY(writer.newPage());
            }
        }
        testing::FakeServices fakes;
        testing::StartedMainWindow window(fakes);
        QVERIFY(window.exposed());
        // Looks through the whole list of widgets and counts hidden dialogs too, so a replaced
        // dialog that was merely hidden would still be counted.
        const auto choices = [] {
            QList<dialogs::PageChoiceDialog *> open;
            for (QWidget *widget : QApplication::allWidgets()) {
                if (auto *dialog = qobject_cast<dialogs::PageChoiceDialog *>(widget)) {
                    open.append(dialog);
                }
            }
            return open;
        };
        open(fakes, window, first);
        QTRY_VERIFY(window->pictureSources().isChoosingPage());
        QTRY_COMPARE(choices().size(), 1);
        QTRY_VERIFY(choices().constFirst()->isVisible());
        const QPointer<dialogs::PageChoiceDialog> replaced = choices().constFirst();
        open(fakes, window, second);
        // Waiting for the first dialog to be destroyed comes before the count, since its deletion
        // may happen only once control returns to the event loop.
        QTRY_VERIFY(replaced.isNull());
        QCOMPARE(choices().size(), 1);
        auto *pages = choices().constFirst()->findChild<QListView *>(QStringLiteral("pagesList"));
        // The row count shows whose pages are offered: 5 for the second file, 3 for the first. End
        // then selects the last row and Return confirms it, so the page shown must be 4, counted
        // from 0.
        QTRY_COMPARE(pages->model()->rowCount(), 5);
        QTRY_VERIFY(choices().constFirst()->isVisible());
        QTest::keyClick(pages, Qt::Key_End);
        QTest::keyClick(pages, Qt::Key_Return);
        QVERIFY(testing::loadSettles(window));
        QTRY_VERIFY(choices().isEmpty());
        QVERIFY(fakes.messages->shown.isEmpty());
        const std::optional<model::ProjectPicture> shown = window->pictureSources().shownPicture();
        QVERIFY(shown);
        QCOMPARE(shown->name, QStringLiteral("second.pdf"));
        QCOMPARE(shown->pdfPage, 4);
    }

    void clipboardPictures_data() {
        QTest::addColumn<QString>("mimeType");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<bool>("withBitmap"); // a bitmap offered beside the data
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<bool>("vector");
        QTest::addColumn<QString>("message");

        QFile svg(dataPath(QStringLiteral("svg/chart.svg")));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        const QByteArray chart = svg.readAll();
        QFile hugePng(dataPath(QStringLiteral("pictures/faults/png-claims-100000-square.png")));
        QVERIFY(hugePng.open(QIODevice::ReadOnly));
        const QByteArray png = testing::encoded(testing::testPicture(QSize(45, 35)), "PNG");
        const QString svgType = QStringLiteral("image/svg+xml");
        const QString pngType = QStringLiteral("image/png");

        QTest::addRow("svg drawing")
            << svgType << chart << false << QSize(200, 100) << true << QString();
        // The bitmap beside the data measures 11 x 11, a size no row expects. Were it taken in
        // place of the encoded bytes, the surface would show that size and the row would fail.
        QTest::addRow("svg before the bitmap beside it")
            << svgType << chart << true << QSize(200, 100) << true << QString();
        QTest::addRow("png") << pngType << png << false << QSize(45, 35) << false << QString();
        QTest::addRow("png before the bitmap beside it")
            << pngType << png << true << QSize(45, 35) << false << QString();
        QTest::addRow("png claiming 100000 pixels a side")
            << pngType << hugePng.readAll() << true << kPreviousSize << false
            << picture::pictureTooLargeErrorText();
        QTest::addRow("png cut short") << pngType << png.left(png.size() / 2) << false
                                       << kPreviousSize << false << picture::pictureLoadErrorText();
        QTest::addRow("svg cut short") << svgType << chart.left(chart.size() / 2) << false
                                       << kPreviousSize << false << picture::pictureLoadErrorText();
        // Every raster kind is taken from its own bytes with a file's checks, never through
        // the bitmap Qt would decode from them unchecked.
        const QString jpegType = QStringLiteral("image/jpeg");
        QTest::addRow("jpeg before the bitmap beside it")
            << jpegType << testing::encoded(testing::testPicture(QSize(52, 31)), "JPEG") << true
            << QSize(52, 31) << false << QString();
        QTest::addRow("jpeg of 32000 empty scans beside a bitmap")
            << jpegType << testing::jpegOfEmptyScans(32000) << true << kPreviousSize << false
            << picture::pictureLoadErrorText();
        QTest::addRow("bmp") << QStringLiteral("image/bmp")
                             << testing::encoded(testing::testPicture(QSize(33, 21)), "BMP") << true
                             << QSize(33, 21) << false << QString();
        QTest::addRow("tiff") << QStringLiteral("image/tiff")
                              << testing::encoded(testing::testPicture(QSize(19, 17)), "TIFF")
                              << false << QSize(19, 17) << false << QString();
        // Unlike the JPEG with empty scans, this one is expected to load, at the size of the
        // shared PNG. 65535 is the largest entry count the 16-bit field of an icon file can hold.
        QTest::addRow("icon of 65535 entries sharing a png of 100000 chunks")
            << QStringLiteral("image/x-icon")
            << testing::iconSharingOnePng(
                   65535, testing::pngWithManyChunks(testing::testPicture(QSize(24, 18)), 100000))
            << true << QSize(24, 18) << false << QString();
        // The type names JPEG and the bytes are a PNG. The row expects the picture to load, so the
        // content must decide and not the type the clipboard gives.
        QTest::addRow("png under the jpeg type, taken by its content")
            << jpegType << png << true << QSize(45, 35) << false << QString();
    }

    void clipboardPictures() {
        QFETCH(QString, mimeType);
        QFETCH(QByteArray, bytes);
        QFETCH(bool, withBitmap);
        QFETCH(QSize, shown);
        QFETCH(bool, vector);
        QFETCH(QString, message);

        testing::FakeServices fakes;
        testing::StartedMainWindow window(fakes);
        QVERIFY(window.exposed());
        showPrevious(fakes, window);
        const Kept before = Kept::take(window);
        fakes.clipboard->encoded.insert(mimeType, bytes);
        // The encoded bytes are put on the clipboard before this call, which triggers the paste. A
        // null QImage stands for no bitmap beside them.
        testing::pastePicture(fakes, window,
                              withBitmap ? testing::testPicture(QSize(11, 11)) : QImage());
        QVERIFY(testing::loadSettles(window));
        // Rows with a message end inside this block, so their shown column is not compared; Kept
        // covers the size there, along with the corner, the scroll position and the slope.
        if (!message.isEmpty()) {
            QCOMPARE(fakes.messages->shown.size(), 1);
            QCOMPARE(fakes.messages->shown.first().text, message);
            QCOMPARE(fakes.messages->shown.first().icon, platform::MsgIcon::Critical);
            QVERIFY(Kept::take(window) == before);
            return;
        }
        QVERIFY(fakes.messages->shown.isEmpty());
        QCOMPARE(window.surface()->size(), shown);
        QCOMPARE(window->pictureSources().document()->isVector(), vector);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(PictureLoadingTest)
#include "tst_pictureloading.moc"
