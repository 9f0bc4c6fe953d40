// SPDX-License-Identifier: GPL-3.0-or-later
// Project files as the user meets them: a piece of work saved from the window opens again in a
// fresh window with its picture (of every kind, pasted ones included), calibration, format,
// points and zoom; a file that is no whole project is refused and changes nothing; the quit
// question counts changes made since; and a saved calibration is taken onto another picture.
#include "MainWindowFixture.h"
#include "PictureLoading.h"
#include "main_window/PictureSurface.h"
#include "model/ProjectFormat.h"
#include "model/Workspace.h"
#include "picture/PictureLoader.h"
#include "picture/tst_emfbuilder.h"
#include "picture/tst_wmfbuilder.h"
#include "support/FakeServices.h"

#include <QDropEvent>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

namespace {

// How the picture gets into the window, which decides what the project can store: a file has bytes
// and a name, a pasted PNG has bytes but no name, and a pasted bitmap has neither.
enum class Source { File, PastedBitmap, PastedPng };

// The macro is a string literal that the compiler joins with the slash. A file that cannot be read
// gives an empty array, which projectOpensAsItWasSaved checks for before it uses a file's bytes.
QByteArray dataFile(const QString &relative) {
    QFile file(QStringLiteral(QUORVANE_TEST_DATA "/") + relative);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Empty when the file cannot be opened, so a caller that finds the bytes it expects also knows
// that the file was there.
QByteArray readBytes(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A factor, not a percentage: makeWork's one step of zooming in has to bring it above 1.
double zoomOf(const testing::StartedMainWindow &window) {
    return qobject_cast<mainwindow::PictureSurface *>(window.surface())->zoom();
}

// Two points clicked on the picture with the point list open, as a user collects them.
void collectTwoPoints(testing::StartedMainWindow &window) {
    window.action(QStringLiteral("pointListAction"))->trigger();
    // A failing QVERIFY returns from this helper alone. The test is marked as failed, but its
    // caller runs on.
    QTRY_VERIFY(testing::isShown(window.pointList()));
    // Both places lie within 50 x 40 pixels, the smallest picture the tests here make themselves,
    // so the clicks land on the picture while it is at 100 %.
    for (const QPoint &at : {QPoint(10, 12), QPoint(31, 25)}) {
        QTest::mouseMove(window.surface(), at);
        QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::NoModifier, at);
    }
}

void dropFile(const testing::StartedMainWindow &window, const QString &path) {
    // The events keep a pointer to the data and do not own it, so it has to live until both have
    // been sent.
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.surface(), &enter);
    // Qt offers a drop to a widget that accepted the drag's entry. sendEvent goes past that rule,
    // so the acceptance is checked here.
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.surface(), &drop);
    QVERIFY(drop.isAccepted());
}

// The workspace's state as the readout and the windows use it.
struct WorkState {
    model::Calibration calibration;
    model::ReferenceRows rows;
    model::DisplayFormat format;
    QString points;

    // Takes copies, so the state can be compared after the window it came from has gone. The
    // picture and the zoom are not part of it and are compared separately.
    static WorkState of(const model::Workspace &workspace) {
        // The live format is taken, not the applied one; a test that cares about the applied
        // format has to ask the workspace for it.
        return {workspace.calibration(), workspace.referenceRows(), workspace.liveFormat(),
                workspace.pointList()};
    }
    bool operator==(const WorkState &o) const {
        const model::Calibration &a = calibration;
        const model::Calibration &b = o.calibration;
        // The slopes and intercepts are compared exactly: a project must bring back the very same
        // doubles, not rounded ones.
        bool same = a.xSlope == b.xSlope && a.xIntercept == b.xIntercept && a.ySlope == b.ySlope &&
                    a.yIntercept == b.yIntercept && a.xLog == b.xLog && a.yLog == b.yLog &&
                    format.x == o.format.x && format.y == o.format.y && points == o.points;
        // The reference rows are compared by their texts too, since these are what the user typed
        // and a value alone would not bring them back.
        for (std::size_t i = 0; i < rows.size(); ++i) {
            same = same && rows[i].valueText == o.rows[i].valueText &&
                   rows[i].exponentText == o.rows[i].exponentText &&
                   rows[i].exponentValue == o.rows[i].exponentValue &&
                   rows[i].positionText == o.rows[i].positionText;
        }
        return same;
    }
};

// A piece of work made in a window: a calibration, a format, two points and a zoom.
void makeWork(testing::StartedMainWindow &window) {
    testing::calibrateEarlier(window.workspace(), true);
    // The two axes get different formats, so a project that mixed them up would not compare equal.
    window.workspace().setLiveFormat(model::Axis::X, {3, false});
    window.workspace().setLiveFormat(model::Axis::Y, {2, true});
    // The workspace keeps a live and an applied format; after this call the work has both.
    window.workspace().applyFormat();
    collectTwoPoints(window);
    // Zooming comes last. Done before the clicks, it would put the same surface pixels on other
    // places of the picture and could move them off what is seen.
    window.action(QStringLiteral("zoomInAction"))->trigger();
}

} // namespace

Q_DECLARE_METATYPE(Source)

class ProjectsTest : public QObject {
    Q_OBJECT

private:
    // Saves the window's work as name in the test's folder and returns the path.
    QString saveProject(testing::FakeServices &fakes, testing::StartedMainWindow &window,
                        const QString &name) {
        // The path is returned whether or not the save went well, so a caller for whom that
        // matters looks at the messages or the file.
        const QString path = m_dir.filePath(name);
        // The faked file dialog answers from this queue, so the path has to be in it before the
        // action runs.
        fakes.files->saveAnswers.push_back(path);
        window.action(QStringLiteral("saveProjectAction"))->trigger();
        return path;
    }
    // A piece of work saved as name from a window of its own, which is then closed; saved gets
    // the work's state. Empty when the window never showed.
    QString savedWork(const QString &name, WorkState &saved) {
        // The services are declared before the window and so outlive it: locals are destroyed in
        // the reverse order.
        testing::FakeServices fakes;
        testing::StartedMainWindow first(fakes);
        if (!testing::exposeAndPaste(fakes, first, testing::testPicture(QSize(50, 40)))) {
            return QString();
        }
        makeWork(first);
        // saved is written once the work is made and stays untouched when the empty path is
        // returned, so callers check the path first.
        saved = WorkState::of(first.workspace());
        return saveProject(fakes, first, name);
    }
    // A window that has a picture, a calibration and points of its own, to see that a refused
    // project changes none of them.
    void makeEarlierWork(testing::FakeServices &fakes, testing::StartedMainWindow &window) {
        QVERIFY(testing::exposeAndPaste(fakes, window, testing::testPicture(QSize(300, 200))));
        testing::calibrateEarlier(window.workspace());
        // These points are never saved, so opening a project over them has to bring up the
        // question about unsaved points.
        collectTwoPoints(window);
    }

private slots:
    void initTestCase() {
        testing::initMainWindowSuite();
        // The tests write into this folder, so the whole run stops here if it could not be made.
        QVERIFY(m_dir.isValid());
    }
    void cleanup() { testing::flushDeletes(); }

    void projectOpensAsItWasSaved_data() {
        QTest::addColumn<Source>("source");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("page"); // the PDF page chosen, -1 when none is asked
        // The two metafiles are built in code, each one rectangle filling 60 x 40, instead of
        // being read from the data folder.
        const QByteArray wmf = testing::WmfBuilder()
                                   .placeable(0, 0, 60, 40, 96)
                                   .windowOrg(0, 0)
                                   .windowExt(60, 40)
                                   .brush(0, testing::colorRef(30, 160, 60))
                                   .select(0)
                                   .rectangle(0, 0, 60, 40)
                                   .bytes();
        const QByteArray emf = testing::EmfBuilder(60, 40)
                                   .brush(1, 0, testing::emfColor(30, 160, 60))
                                   .select(1)
                                   .rectangle(0, 0, 60, 40)
                                   .build();
        const struct {
            const char *tag;
            QByteArray bytes;
            const char *name;
            int page;
        } files[] = {
            {"BMP", dataFile(QStringLiteral("pictures/seeds/chart-rle8.bmp")), "chart.bmp", -1},
            {"ICO", dataFile(QStringLiteral("pictures/seeds/chart-png-inside.ico")), "chart.ico",
             -1},
            {"JPEG", dataFile(QStringLiteral("pictures/seeds/chart-baseline.jpg")), "chart.jpg",
             -1},
            {"GIF", dataFile(QStringLiteral("pictures/seeds/chart.gif")), "chart.gif", -1},
            {"PNG", dataFile(QStringLiteral("pictures/seeds/chart.png")), "chart.png", -1},
            {"TIFF", dataFile(QStringLiteral("pictures/seeds/chart.tif")), "chart.tif", -1},
            {"WebP", dataFile(QStringLiteral("pictures/seeds/chart-lossless.webp")), "chart.webp",
             -1},
            {"WMF", wmf, "chart.wmf", -1},
            {"EMF", emf, "chart.emf", -1},
            {"SVG", dataFile(QStringLiteral("svg/chart.svg")), "chart.svg", -1},
            {"PDF, one page", dataFile(QStringLiteral("pdf/one-page.pdf")), "one.pdf", -1},
            {"PDF, page 3 of 3", dataFile(QStringLiteral("pdf/three-pages.pdf")), "three.pdf", 2},
            {"name of spaces and kana", dataFile(QStringLiteral("pictures/seeds/chart.png")),
             "グラフ の 図.png", -1},
        };
        // The names are UTF-8 because one of them has kana. The tag goes through "%s", since
        // addRow reads its first argument as a printf format.
        for (const auto &file : files) {
            QTest::addRow("%s", file.tag)
                << Source::File << file.bytes << QString::fromUtf8(file.name) << file.page;
        }
        // A pasted bitmap has no encoded form to hand on, so there are no bytes to compare the
        // project with.
        QTest::addRow("pasted bitmap") << Source::PastedBitmap << QByteArray() << QString() << -1;
        // Here the clipboard offers a finished PNG, and the project must keep exactly those bytes
        // rather than encode the picture again.
        QTest::addRow("pasted PNG")
            << Source::PastedPng << dataFile(QStringLiteral("pictures/seeds/chart.png"))
            << QString() << -1;
    }

    void projectOpensAsItWasSaved() {
        QFETCH(Source, source);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(int, page);
        // A folder per row, named after its tag, because several rows use the same picture name or
        // save the same work.qvproj.
        const QString folder = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(QDir().mkpath(folder));
        const QString picturePath = folder + u'/' + name;

        testing::FakeServices fakes;
        // What the first window showed is kept outside its block, to be compared with the second
        // window after the first is gone.
        QImage shownBefore;
        WorkState before;
        double zoomBefore = 0;
        QString path;
        {
            testing::StartedMainWindow window(fakes);
            QVERIFY(window.exposed());
            if (source == Source::File) {
                // A data file that could not be read would otherwise look like a picture that
                // fails to load.
                QVERIFY(!bytes.isEmpty());
                QVERIFY(testing::writeFile(picturePath, bytes));
                // The answer to the page dialog must be in place before the open action runs and
                // must last until the dialog has been answered, so it is held outside the if
                // below.
                std::unique_ptr<testing::PageChoiceAnswer> answer;
                if (page >= 0) {
                    answer = std::make_unique<testing::PageChoiceAnswer>([page](QWidget &dialog,
                                                                                QListView &pages) {
                        // Pages count from 0, so the row with page 2 clicks the third entry. The
                        // click goes to the list's viewport, whose coordinates visualRect uses.
                        QTest::mouseClick(pages.viewport(), Qt::LeftButton, {},
                                          pages.visualRect(pages.model()->index(page, 0)).center());
                        QTest::mouseClick(dialog.findChild<QPushButton *>(u"okButton"_qs),
                                          Qt::LeftButton);
                    });
                }
                fakes.files->openAnswers.push_back(picturePath);
                window.action(QStringLiteral("openAction"))->trigger();
                if (answer) {
                    // Loading cannot settle while the dialog still waits for a page, so its answer
                    // comes first.
                    QTRY_VERIFY(answer->answered());
                }
            } else if (source == Source::PastedBitmap) {
                testing::pastePicture(fakes, window, testing::testPicture(QSize(70, 50)));
            } else {
                fakes.clipboard->encoded.insert(QStringLiteral("image/png"), bytes);
                window.action(QStringLiteral("pasteAction"))->trigger();
            }
            // The picture need not be there when the action returns, so the messages and the
            // document are looked at after loading has settled.
            QVERIFY(testing::loadSettles(window));
            // value(0) gives an empty message when none was shown. The text is an argument of the
            // macro and may be evaluated even when the check passes, where first() on an empty
            // list would not be allowed.
            QVERIFY2(fakes.messages->shown.isEmpty(),
                     qPrintable(fakes.messages->shown.value(0).text));
            QVERIFY(window->pictureSources().document() != nullptr);
            shownBefore = window->pictureSources().document()->image();
            makeWork(window);
            before = WorkState::of(window.workspace());
            zoomBefore = zoomOf(window);
            // Had the zoom stayed at 1, a fresh window would match it without the project having
            // restored anything.
            QVERIFY(zoomBefore > 1);
            path = saveProject(fakes, window, QStringLiteral("work.qvproj"));
            QVERIFY(fakes.messages->shown.isEmpty());
            QVERIFY(QFile::exists(path));
            // Saved: quitting asks nothing.
            window.action(QStringLiteral("exitAction"))->trigger();
            testing::flushDeletes();
            QVERIFY(fakes.messages->asked.isEmpty());
            // The window has really closed and been deleted, so nothing below can come from it.
            QVERIFY(window.window() == nullptr);
        }
        // The picture's own bytes, and of its place only its name.
        const QByteArray saved = readBytes(path);
        // Whoever is given the project must not learn which folder the picture came from, so the
        // folder's path may not appear anywhere in the file.
        QVERIFY(!saved.contains(m_dir.path().toUtf8()));
        const QJsonObject picture =
            QJsonDocument::fromJson(saved).object().value(u"picture").toObject();
        QCOMPARE(picture.value(u"name").toString(), name);
        // The bytes must come back from Base64 as they went in; a picture stored as newly encoded
        // would fail here even if it looked the same.
        if (source != Source::PastedBitmap) {
            QCOMPARE(QByteArray::fromBase64(picture.value(u"data").toString().toLatin1()), bytes);
        }
        // A missing page, -1 in the table, is expected as 0, and the third page as 2.
        QCOMPARE(picture.value(u"pdfPage").toInt(), std::max(page, 0));

        // Tomorrow: a fresh window, the picture's file gone.
        QFile::remove(picturePath);
        // Fresh services, so no answer or message left from the first window can help or disturb
        // the second.
        testing::FakeServices later;
        testing::StartedMainWindow window(later);
        QVERIFY(window.exposed());
        later.files->openAnswers.push_back(path);
        window.action(QStringLiteral("openProjectAction"))->trigger();
        QVERIFY(testing::loadSettles(window));
        QVERIFY2(later.messages->shown.isEmpty(), qPrintable(later.messages->shown.value(0).text));
        QVERIFY(window->pictureSources().document() != nullptr);
        QCOMPARE(window->pictureSources().document()->image(), shownBefore);
        QVERIFY(WorkState::of(window.workspace()) == before);
        // The points that were opened count as kept, otherwise quitting would ask about them.
        QCOMPARE(window.workspace().keptPointList(), before.points);
        QCOMPARE(zoomOf(window), zoomBefore);
        // The readout reads with what was restored.
        QTest::mouseMove(window.surface(), QPoint(12, 9));
        QVERIFY(window.workspace().readoutX().contains(u'.'));
        // Opened as it was saved, so quitting asks nothing.
        window.action(QStringLiteral("exitAction"))->trigger();
        testing::flushDeletes();
        QVERIFY(later.messages->asked.isEmpty());
    }

    // The command line, a drop and the open dialog of pictures take a project too.
    void everyRouteTakesAProject_data() {
        QTest::addColumn<QString>("route");
        QTest::addRow("command line") << QStringLiteral("command line");
        QTest::addRow("drop") << QStringLiteral("drop");
        QTest::addRow("picture open dialog") << QStringLiteral("open");
        // The ending that marks a project is to be recognised in capitals too.
        QTest::addRow("upper-case ending, drop") << QStringLiteral("drop upper");
    }

    void everyRouteTakesAProject() {
        QFETCH(QString, route);
        testing::FakeServices fakes;
        QString path;
        WorkState before;
        {
            testing::StartedMainWindow window(fakes);
            QVERIFY(testing::exposeAndPaste(fakes, window, testing::testPicture(QSize(90, 60))));
            makeWork(window);
            // The window closes at the end of this block without being asked to quit, so what is
            // opened next depends on the saved file alone.
            before = WorkState::of(window.workspace());
            path = saveProject(fakes, window, QStringLiteral("route.qvproj"));
        }
        if (route == u"drop upper") {
            const QString upper = m_dir.filePath(QStringLiteral("ROUTE.QVPROJ"));
            QFile::remove(upper);
            QVERIFY(QFile::copy(path, upper));
            path = upper;
        }
        testing::FakeServices later;
        // The window is made in two ways, with the path at its start for the command line and
        // without it for the others, so it is created inside the branches.
        std::unique_ptr<testing::StartedMainWindow> window;
        if (route == u"command line") {
            window = std::make_unique<testing::StartedMainWindow>(later, path);
        } else {
            window = std::make_unique<testing::StartedMainWindow>(later);
            // The surface has to be on screen before something can be dropped on it. The command
            // line's window is waited for after the branches.
            QVERIFY(window->exposed());
            if (route == u"open") {
                later.files->openAnswers.push_back(path);
                window->action(QStringLiteral("openAction"))->trigger();
            } else {
                // The path is sent through the picture surface's own drag and drop events, the way
                // a picture would arrive.
                dropFile(*window, path);
            }
        }
        QVERIFY(window->exposed());
        QVERIFY(testing::loadSettles(*window));
        QVERIFY(later.messages->shown.isEmpty());
        // The size tells the restored picture from an empty window, which WorkState does not look
        // at.
        QCOMPARE((*window)->pictureSources().document()->size(), QSize(90, 60));
        QVERIFY(WorkState::of(window->workspace()) == before);
    }

    // Whatever is wrong with the file, the user is told and the work stays as it was.
    void badProjectChangesNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("message");
        // A small whole project that each row spoils in one way, so the message expected can be
        // put down to that one fault.
        model::Project good;
        good.picture = model::ProjectPicture{dataFile(QStringLiteral("pictures/seeds/chart.png")),
                                             QStringLiteral("chart.png"), 0};
        good.pointList = QStringLiteral("X,Y\r\n");
        const QByteArray whole = model::writeProject(good);
        // Changes a copy, so good stays whole for the rows that follow, and writes it again: the
        // file is then well formed and just the changed value is wrong. It refers to good and may
        // not be used after this function ends.
        const auto with = [&good](auto change) {
            model::Project project = good;
            change(project);
            return model::writeProject(project);
        };
        const auto text = [](model::ProjectRefusal refusal) {
            return model::projectRefusalText(refusal);
        };
        QTest::addRow("empty file") << QByteArray() << text(model::ProjectRefusal::NotAProject);
        // The bytes of a PNG under a project's name: refused as no project at all, not as a
        // damaged one.
        QTest::addRow("a picture renamed")
            << good.picture->bytes << text(model::ProjectRefusal::NotAProject);
        // Two thirds of the text still begin like a project but never close, hence Damaged and not
        // NotAProject.
        QTest::addRow("cut short")
            << whole.left(whole.size() * 2 / 3) << text(model::ProjectRefusal::Damaged);
        // replace works in place, so it gets a copy of whole. It looks for the text exactly as
        // writeProject spaces it; if that spacing changed, nothing would be replaced and the row
        // would hold a good project.
        QTest::addRow("newer version")
            << QByteArray(whole).replace("\"version\": 1", "\"version\": 7")
            << text(model::ProjectRefusal::NewerVersion);
        QTest::addRow("decimals out of range")
            << QByteArray(whole).replace("\"decimals\": 0", "\"decimals\": 4096")
            << text(model::ProjectRefusal::OutOfRange);
        QTest::addRow("zoom past the view's levels") << with([](model::Project &p) { p.zoom = 64; })
                                                     << text(model::ProjectRefusal::OutOfRange);
        // From this row on the project itself is in order and its picture is at fault, so the
        // refusal comes from loading the picture, with the loader's own message.
        QTest::addRow("picture cut short")
            << with([](model::Project &p) { p.picture->bytes.chop(p.picture->bytes.size() / 2); })
            << picture::pictureLoadErrorText();
        QTest::addRow("picture of words")
            << with([](model::Project &p) { p.picture->bytes = "a note, not a chart"; })
            << picture::pictureLoadErrorText();
        QTest::addRow("picture claiming more than the limit") << with([](model::Project &p) {
            p.picture->bytes =
                dataFile(QStringLiteral("pictures/faults/png-claims-100000-square.png"));
        }) << picture::pictureTooLargeErrorText();
        // Pages count from 0, so 3 asks for a fourth page of a file that has three.
        QTest::addRow("PDF page past the last") << with([](model::Project &p) {
            p.picture->bytes = dataFile(QStringLiteral("pdf/three-pages.pdf"));
            p.picture->pdfPage = 3;
        }) << picture::pictureLoadErrorText();
        // A PNG has no pages to choose from, so any number but 0 is refused.
        QTest::addRow("a page of a PNG") << with([](model::Project &p) { p.picture->pdfPage = 1; })
                                         << picture::pictureLoadErrorText();
        QTest::addRow("SVG reaching outside") << with([](model::Project &p) {
            p.picture->bytes = dataFile(QStringLiteral("svg/bomb-size.svg"));
        }) << picture::pictureTooLargeErrorText();
    }

    void badProjectChangesNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, message);
        const QString path = m_dir.filePath(QStringLiteral("bad.qvproj"));
        QVERIFY(testing::writeFile(path, bytes));
        testing::FakeServices fakes;
        testing::StartedMainWindow window(fakes);
        makeEarlierWork(fakes, window);
        // Kept to see that the window still shows this same document afterwards, not merely one
        // that looks like it.
        const picture::PictureDocumentPtr shown = window->pictureSources().document();
        const WorkState before = WorkState::of(window.workspace());
        const double zoom = zoomOf(window);

        // Opening comes first and must leave everything as it was. Taking the calibration can
        // succeed when just the picture is bad, which would change the state that before is
        // compared with.
        for (const bool calibrationOnly : {false, true}) {
            // The fakes collect over both rounds, so they are emptied for the counts below to
            // speak of one round.
            fakes.messages->shown.clear();
            fakes.messages->asked.clear();
            // Yes to dropping the unsaved points: the file's fault alone must stop it.
            fakes.messages->answers = {true};
            fakes.files->openAnswers.push_back(path);
            window
                .action(calibrationOnly ? QStringLiteral("calibrationFromProjectAction")
                                        : QStringLiteral("openProjectAction"))
                ->trigger();
            QVERIFY(testing::loadSettles(window));
            // Taking only the calibration never loads the picture, so a fault of the picture
            // alone does not stop it; everything else is refused by both.
            const bool pictureFault = message.startsWith(u"ピクチャ");
            if (calibrationOnly && pictureFault) {
                QVERIFY(fakes.messages->shown.isEmpty());
                // The calibration has been taken here, so the comparisons with the earlier work
                // below would no longer hold.
                continue;
            }
            QCOMPARE(fakes.messages->shown.size(), 1);
            QCOMPARE(fakes.messages->shown.first().text, message);
            QCOMPARE(fakes.messages->shown.first().icon, platform::MsgIcon::Critical);
            QCOMPARE(window->pictureSources().document(), shown);
            QVERIFY(WorkState::of(window.workspace()) == before);
            QCOMPARE(zoomOf(window), zoom);
            // The points are asked about only once the file itself has passed its checks.
            QCOMPARE(fakes.messages->asked.size(), pictureFault && !calibrationOnly ? 1 : 0);
        }
    }

    void unreadableProjectIsReported() {
        testing::FakeServices fakes;
        testing::StartedMainWindow window(fakes);
        QVERIFY(window.exposed());
        // Nothing has been written under this name, so reading the file itself fails, before there
        // is any text to check.
        fakes.files->openAnswers.push_back(m_dir.filePath(QStringLiteral("missing.qvproj")));
        window.action(QStringLiteral("openProjectAction"))->trigger();
        // No waiting for a load here: an unreadable file is reported before the action returns.
        QCOMPARE(fakes.messages->shown.size(), 1);
        QCOMPARE(fakes.messages->shown.first().text,
                 QStringLiteral("プロジェクトファイルを読み込めません"));
    }

    // After a project was saved or opened, any change to it counts on the way out as unsaved
    // points do; a new save clears it.
    void quitAsksAfterAProjectChange_data() {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("question"); // empty: nothing asked
        const QString points = QStringLiteral("保存されていない点があります。終了しますか？");
        const QString project =
            QStringLiteral("プロジェクトに保存されていない変更があります。終了しますか？");
        QTest::addRow("nothing changed") << QStringLiteral("nothing") << QString();
        QTest::addRow("calibration changed") << QStringLiteral("calibration") << project;
        QTest::addRow("format changed") << QStringLiteral("format") << project;
        QTest::addRow("another picture") << QStringLiteral("picture") << project;
        // An added point is asked about with the question on points, not the one on the project.
        QTest::addRow("a point added") << QStringLiteral("point") << points;
        QTest::addRow("changed, then saved again") << QStringLiteral("saved again") << QString();
        QTest::addRow("reopened after a change") << QStringLiteral("reopened") << QString();
    }

    void quitAsksAfterAProjectChange() {
        QFETCH(QString, change);
        QFETCH(QString, question);
        testing::FakeServices fakes;
        testing::StartedMainWindow window(fakes);
        QVERIFY(testing::exposeAndPaste(fakes, window, testing::testPicture(QSize(80, 60))));
        makeWork(window);
        // The save makes all of the work count as stored, points included, so any question at the
        // end comes from the change made below.
        const QString path = saveProject(fakes, window, QStringLiteral("quit.qvproj"));
        // The last two of these make the same change as the first and then clear it, by saving
        // again or by opening the saved file.
        if (change == u"calibration" || change == u"saved again" || change == u"reopened") {
            testing::changeCalibration(window.workspace(),
                                       [](model::Calibration &c) { c.xSlope = 9; });
        } else if (change == u"format") {
            // The format is changed live and not applied, and that already counts as a change.
            window.workspace().setLiveFormat(model::Axis::X, {5, true});
        } else if (change == u"picture") {
            // Another picture leaves the calibration, the format and the points alone, so this row
            // shows that the picture is compared as well.
            testing::pastePicture(fakes, window, testing::testPicture(QSize(40, 30)));
        } else if (change == u"point") {
            QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        }
        if (change == u"saved again") {
            saveProject(fakes, window, QStringLiteral("quit.qvproj"));
        } else if (change == u"reopened") {
            fakes.files->openAnswers.push_back(path);
            window.action(QStringLiteral("openProjectAction"))->trigger();
            QVERIFY(testing::loadSettles(window));
            // 0.002 is the slope the work was saved with, so the 9 set above is gone.
            QCOMPARE(window.workspace().calibration().xSlope, 0.002);
        }
        QVERIFY(fakes.messages->shown.isEmpty());
        // Queued before the window is closed, and answering No, so a window that asks has to stay
        // open.
        fakes.messages->answers.push_back(false);
        // Closes through the native window's handle, the way the title bar's button does, instead
        // of by the exit action used elsewhere.
        window->windowHandle()->close();
        testing::flushDeletes();
        if (question.isEmpty()) {
            QVERIFY(fakes.messages->asked.isEmpty());
            QVERIFY(window.window() == nullptr);
            // The window has been deleted, so the checks below must not touch it.
            return;
        }
        // One question even though a change to the points is also a change to the project.
        QCOMPARE(fakes.messages->asked.size(), 1);
        QCOMPARE(fakes.messages->asked.first().text, question);
        // No: the work stays.
        QVERIFY(window.window() != nullptr);
        QVERIFY(window->isVisible());
    }

    // Opening a project over points no save has written asks first; No keeps them.
    void openingOverUnsavedPointsAsks_data() {
        QTest::addColumn<bool>("answerYes");
        QTest::addRow("No keeps the points") << false;
        QTest::addRow("Yes opens the project") << true;
    }

    void openingOverUnsavedPointsAsks() {
        QFETCH(bool, answerYes);
        WorkState saved;
        // The project comes from a window with its own services, which is gone again, so later
        // starts with empty queues.
        const QString path = savedWork(QStringLiteral("over.qvproj"), saved);
        QVERIFY(!path.isEmpty());
        testing::FakeServices later;
        testing::StartedMainWindow window(later);
        makeEarlierWork(later, window);
        const WorkState before = WorkState::of(window.workspace());
        later.messages->answers.push_back(answerYes);
        later.files->openAnswers.push_back(path);
        window.action(QStringLiteral("openProjectAction"))->trigger();
        // After No there is nothing to load and this just passes; after Yes the project's picture
        // has to arrive before the state is compared.
        QVERIFY(testing::loadSettles(window));
        QCOMPARE(later.messages->asked.size(), 1);
        QCOMPARE(later.messages->asked.first().text,
                 QStringLiteral("保存されていない点があります。プロジェクトを開きますか？"));
        // Yes must bring the whole saved state and No must leave the whole earlier one; a mixture
        // of the two fails in either row.
        QVERIFY(WorkState::of(window.workspace()) == (answerYes ? saved : before));
    }

    // The calibration and format of a saved project onto the current picture: the picture and
    // the points stay as they are.
    void calibrationComesFromAProject() {
        WorkState saved;
        const QString path = savedWork(QStringLiteral("series.qvproj"), saved);
        QVERIFY(!path.isEmpty());
        testing::FakeServices later;
        testing::StartedMainWindow window(later);
        QVERIFY(testing::exposeAndPaste(later, window, testing::testPicture(QSize(120, 90))));
        // These points are unsaved, yet the command asks nothing about them, because they stay in
        // the list.
        collectTwoPoints(window);
        const QString points = window.workspace().pointList();
        const picture::PictureDocumentPtr shown = window->pictureSources().document();
        later.files->openAnswers.push_back(path);
        window.action(QStringLiteral("calibrationFromProjectAction"))->trigger();
        QVERIFY(later.messages->shown.isEmpty());
        QVERIFY(later.messages->asked.isEmpty());
        // The saved work with this window's points put in: calibration, reference rows and format
        // come from the project.
        WorkState expected = saved;
        expected.points = points;
        QVERIFY(WorkState::of(window.workspace()) == expected);
        // WorkState holds the live format, so the applied one is checked here by itself.
        QCOMPARE(window.workspace().appliedFormat().y, saved.format.y);
        QCOMPARE(window->pictureSources().document(), shown);
        QCOMPARE(
            later.files->openRequests.last().filter,
            QStringLiteral("Quorvane プロジェクト(*.qvproj)|*.qvproj|すべてのファイル(*.*)|*.*"));
    }

    // Saving over a file keeps it whole when the save fails, and says so.
    void failedSaveIsReported() {
        testing::FakeServices fakes;
        testing::StartedMainWindow window(fakes);
        QVERIFY(testing::exposeAndPaste(fakes, window, testing::testPicture(QSize(50, 40))));
        // A plain file where the path needs a folder: nothing can be created below it, so the save
        // is sure to fail.
        const QString blocker = m_dir.filePath(QStringLiteral("not-a-folder"));
        QVERIFY(testing::writeFile(blocker, "x"));
        saveProject(fakes, window, QStringLiteral("not-a-folder/work.qvproj"));
        QCOMPARE(fakes.messages->shown.size(), 1);
        QCOMPARE(fakes.messages->shown.first().text,
                 QStringLiteral("プロジェクトを保存できませんでした"));
        // The file in the way is still there with its content, so the failed save did not clear it
        // to make room.
        QCOMPARE(readBytes(blocker), QByteArray("x"));
        // The faked dialog records what it was asked, which is the way to see that the user would
        // be warned before an existing file is replaced.
        const platform::FileDialogRequest &request = fakes.files->saveRequests.first();
        QCOMPARE(request.title, QStringLiteral("プロジェクトを保存"));
        QCOMPARE(request.defaultSuffix, QStringLiteral("qvproj"));
        QVERIFY(request.flags & platform::kOverwritePrompt);
    }

private:
    // One folder for the whole run, removed with its content when the test object goes. The tests
    // share it, so each uses file names of its own, and rows of one test may overwrite the file of
    // the row before.
    QTemporaryDir m_dir;
};

QTEST_MAIN(ProjectsTest)
#include "tst_projects.moc"
