// SPDX-License-Identifier: GPL-3.0-or-later
// The recovery copy as the window keeps it: written after a change, removed by a save or a
// normal end with nothing unsaved, kept by an end with unsaved work, offered at the next start
// (Yes, the default, brings everything back; No keeps the copy until the next change), and one
// file per running copy.
#include "MainWindowFixture.h"
#include "PictureLoading.h"
#include "main_window/PictureSurface.h"
#include "main_window/WorkRecovery.h"
#include "model/ProjectFormat.h"
#include "model/Workspace.h"
#include "platform/RecoveryFile.h"
#include "support/FakeServices.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <variant>

namespace {

const QString kQuestion = QStringLiteral("前回の作業が保存されずに終了しました。復元しますか？");

// A running copy that keeps its recovery copy in folder, under its own lock name.
class RecoveringCopy {
public:
    RecoveringCopy(testing::FakeServices &fakes, const QString &folder, const QString &lockName,
                   const QString &commandLine = QString())
        : m_folder(folder), m_lockName(lockName) {
        mainwindow::StartFacts facts;
        facts.commandLine = commandLine;
        facts.instanceLockName = lockName;
        facts.recoveryFolder = folder;
        m_window = mainwindow::MainWindow::start(m_workspace, fakes.services, facts);
    }
    ~RecoveringCopy() { end(); }
    RecoveringCopy(const RecoveringCopy &) = delete;
    RecoveringCopy &operator=(const RecoveringCopy &) = delete;

    mainwindow::MainWindow *window() const { return m_window.data(); }
    model::Workspace &workspace() { return m_workspace; }
    QWidget *surface() const { return m_window->findChild<QWidget *>(u"pictureSurface"_qs); }
    QAction *action(const QString &name) const { return m_window->findChild<QAction *>(name); }
    QString recoveryPath() const {
        return platform::RecoveryFile(m_folder, m_lockName, false).path();
    }
    // Ends as a crash would for the copy: nothing more is written, the window goes.
    void end() {
        if (m_window) {
            m_window->exitProgram();
        }
        testing::flushDeletes();
    }

private:
    QString m_folder;
    QString m_lockName;
    model::Workspace m_workspace;
    QPointer<mainwindow::MainWindow> m_window;
};

std::optional<model::Project> projectAt(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    auto read = model::readProject(file.readAll());
    if (auto *project = std::get_if<model::Project>(&read)) {
        return *project;
    }
    return std::nullopt;
}

// Whether the file at path holds a project whose point list is points.
bool holdsPoints(const QString &path, const QString &points) {
    const std::optional<model::Project> project = projectAt(path);
    return project && project->pointList == points;
}

bool loadSettles(const RecoveringCopy &copy) {
    return QTest::qWaitFor([&copy] { return !copy.window()->pictureSources().isLoading(); }, 5000);
}

double zoomOf(const RecoveringCopy &copy) {
    return qobject_cast<mainwindow::PictureSurface *>(copy.surface())->zoom();
}

void collectPoint(RecoveringCopy &copy, QPoint at) {
    copy.action(u"pointListAction"_qs)->trigger();
    QTest::mouseMove(copy.surface(), at);
    QTest::mouseClick(copy.surface(), Qt::LeftButton, Qt::NoModifier, at);
}

} // namespace

class RecoveryTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testing::initMainWindowSuite(); }
    void init() {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_lock = testing::privateLockName();
    }
    void cleanup() { testing::flushDeletes(); }

    // A change is written after the delay, the latest state with it; a start with nothing
    // left asks nothing.
    void changeIsWrittenAfterTheDelay() {
        testing::FakeServices fakes;
        RecoveringCopy copy(fakes, m_dir->path(), m_lock);
        QVERIFY(QTest::qWaitForWindowExposed(copy.window()));
        QVERIFY(fakes.messages->asked.isEmpty());
        QVERIFY(!QFile::exists(copy.recoveryPath()));
        fakes.clipboard->picture = testing::testPicture(QSize(120, 80));
        copy.action(u"pasteAction"_qs)->trigger();
        collectPoint(copy, QPoint(30, 20));
        collectPoint(copy, QPoint(60, 40));
        const QString points = copy.workspace().pointList();
        QTRY_VERIFY_WITH_TIMEOUT(holdsPoints(copy.recoveryPath(), points), 5000);
        const std::optional<model::Project> kept = projectAt(copy.recoveryPath());
        QVERIFY(kept->picture.has_value());
        QCOMPARE(QFileInfo(copy.recoveryPath()).permissions() & 0x0077, QFileDevice::Permissions());
        // Nothing but the picture's name is kept of the user's files.
        QVERIFY(kept->picture->name.isEmpty());
    }

    // What ends the copy decides whether the copy stays.
    void endingDecidesWhetherTheCopyStays_data() {
        QTest::addColumn<QString>("ending");
        QTest::addColumn<bool>("stays");
        QTest::addRow("quit with nothing unsaved") << QStringLiteral("quit clean") << false;
        QTest::addRow("quit with unsaved points, Yes") << QStringLiteral("quit unsaved") << true;
        QTest::addRow("points saved, then quit") << QStringLiteral("csv") << false;
        QTest::addRow("project saved, then quit") << QStringLiteral("project") << false;
        QTest::addRow("project saved, changed, quit with Yes")
            << QStringLiteral("project changed") << true;
        QTest::addRow("ended without a word (a crash)") << QStringLiteral("crash") << true;
        QTest::addRow("ended by a signal") << QStringLiteral("signal") << true;
    }

    void endingDecidesWhetherTheCopyStays() {
        QFETCH(QString, ending);
        QFETCH(bool, stays);
        testing::FakeServices fakes;
        RecoveringCopy copy(fakes, m_dir->path(), m_lock);
        QVERIFY(QTest::qWaitForWindowExposed(copy.window()));
        fakes.clipboard->picture = testing::testPicture(QSize(120, 80));
        copy.action(u"pasteAction"_qs)->trigger();
        if (ending != u"quit clean") {
            collectPoint(copy, QPoint(30, 20));
        }
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(copy.recoveryPath()), 5000);
        if (ending == u"csv" || ending.startsWith(u"project")) {
            fakes.files->saveAnswers.push_back(m_dir->filePath(u"saved"_qs));
            copy.action(ending == u"csv" ? u"savePointListAction"_qs : u"saveProjectAction"_qs)
                ->trigger();
            QVERIFY(fakes.messages->shown.isEmpty());
            QVERIFY(!QFile::exists(copy.recoveryPath()));
        }
        // The last change, not yet written when the copy ends; after a project save there is
        // none, so nothing is unsaved.
        if (ending != u"project") {
            testing::changeCalibration(copy.workspace(),
                                       [](model::Calibration &c) { c.xSlope = 4; });
        }
        if (ending == u"signal") {
            copy.window()->keepWorkForRecovery();
            copy.end();
        } else if (ending == u"crash") {
            copy.end();
        } else {
            fakes.messages->answers.push_back(true);
            copy.action(u"exitAction"_qs)->trigger();
            testing::flushDeletes();
            QVERIFY(copy.window() == nullptr);
        }
        QCOMPARE(QFile::exists(copy.recoveryPath()), stays || ending == u"crash");
        if (stays && ending != u"crash") {
            QCOMPARE(projectAt(copy.recoveryPath())->calibration.xSlope, 4.0);
        }
    }

    // At the next start the copy is offered; Yes (the default) brings everything back, No
    // keeps the copy as it is until the work changes.
    void nextStartOffersTheCopy_data() {
        QTest::addColumn<int>("answer"); // 1 Yes, 0 No, -1 Enter (the default)
        QTest::addRow("Yes restores") << 1;
        QTest::addRow("the default restores") << -1;
        QTest::addRow("No keeps the copy") << 0;
    }

    void nextStartOffersTheCopy() {
        QFETCH(int, answer);
        QString path;
        QString points;
        model::Calibration calibration;
        QImage picture;
        double zoom = 0;
        {
            testing::FakeServices fakes;
            RecoveringCopy copy(fakes, m_dir->path(), m_lock);
            QVERIFY(QTest::qWaitForWindowExposed(copy.window()));
            fakes.clipboard->picture = testing::testPicture(QSize(120, 80));
            copy.action(u"pasteAction"_qs)->trigger();
            testing::calibrateEarlier(copy.workspace(), true);
            copy.workspace().setLiveFormat(model::Axis::Y, {4, true});
            collectPoint(copy, QPoint(30, 20));
            copy.action(u"zoomInAction"_qs)->trigger();
            points = copy.workspace().pointList();
            calibration = copy.workspace().calibration();
            picture = copy.window()->pictureSources().document()->image();
            zoom = zoomOf(copy);
            path = copy.recoveryPath();
            copy.window()->keepWorkForRecovery();
        }
        const QByteArray left = [&] {
            QFile file(path);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        }();
        QVERIFY(!left.isEmpty());

        testing::FakeServices fakes;
        if (answer >= 0) {
            fakes.messages->answers.push_back(answer == 1);
        }
        RecoveringCopy copy(fakes, m_dir->path(), m_lock);
        QVERIFY(loadSettles(copy));
        QCOMPARE(fakes.messages->asked.size(), 1);
        QCOMPARE(fakes.messages->asked.first().text, kQuestion);
        QCOMPARE(fakes.messages->asked.first().defaultAnswer, platform::DefaultAnswer::Yes);
        if (answer != 0) {
            QVERIFY(copy.window()->pictureSources().document() != nullptr);
            QCOMPARE(copy.window()->pictureSources().document()->image(), picture);
            QCOMPARE(copy.workspace().pointList(), points);
            QCOMPARE(copy.workspace().calibration().ySlope, calibration.ySlope);
            QCOMPARE(copy.workspace().calibration().yLog, true);
            QCOMPARE(copy.workspace().liveFormat().y, (model::AxisFormat{4, true}));
            QCOMPARE(zoomOf(copy), zoom);
            // Brought back, still never saved: quitting asks about the points.
            QVERIFY(copy.workspace().hasUnsavedPoints());
            return;
        }
        QVERIFY(copy.window()->pictureSources().document() == nullptr);
        QCOMPARE(copy.workspace().pointList(), u"X,Y\r\n"_qs);
        // A normal end without a change keeps the copy as it was.
        copy.action(u"exitAction"_qs)->trigger();
        testing::flushDeletes();
        QVERIFY(copy.window() == nullptr);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), left);
    }

    // A start with a picture on the command line and work left over: the question comes first,
    // while the picture still decodes; Yes brings the work back (its own picture, the command
    // line's is dropped), No shows the command line's picture or says why it cannot.
    void startWithAPictureAsksFirst_data() {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("broken"); // the command line's picture cannot be read
        QTest::addRow("Yes restores the work") << true << false;
        QTest::addRow("No shows the picture") << false << false;
        QTest::addRow("No, and the picture is broken") << false << true;
    }

    void startWithAPictureAsksFirst() {
        QFETCH(bool, yes);
        QFETCH(bool, broken);
        QImage recovered;
        {
            testing::FakeServices fakes;
            RecoveringCopy copy(fakes, m_dir->path(), m_lock);
            QVERIFY(QTest::qWaitForWindowExposed(copy.window()));
            fakes.clipboard->picture = testing::testPicture(QSize(120, 80));
            copy.action(u"pasteAction"_qs)->trigger();
            QVERIFY(loadSettles(copy));
            collectPoint(copy, QPoint(30, 20));
            recovered = copy.window()->pictureSources().document()->image();
            copy.window()->keepWorkForRecovery();
        }
        const QImage named = testing::testPicture(QSize(90, 60), QColor(0, 160, 0));
        const QString path = broken ? m_dir->filePath(u"named.bmp"_qs)
                                    : testing::savePicture(*m_dir, u"named.bmp"_qs, named);
        if (broken) {
            QVERIFY(testing::writeFile(path, QByteArray("BM not a picture")));
        }

        testing::FakeServices fakes;
        fakes.messages->answers.push_back(yes);
        bool pictureShownBeforeTheQuestion = true;
        qsizetype messagesBeforeTheQuestion = -1;
        fakes.messages->onMessage = [&] {
            if (fakes.messages->asked.size() != 1 || messagesBeforeTheQuestion >= 0) {
                return;
            }
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *window = qobject_cast<mainwindow::MainWindow *>(top)) {
                    pictureShownBeforeTheQuestion = window->pictureSources().document() != nullptr;
                }
            }
            messagesBeforeTheQuestion = fakes.messages->shown.size();
        };
        RecoveringCopy copy(fakes, m_dir->path(), m_lock, path);
        QVERIFY(loadSettles(copy));
        QCOMPARE(fakes.messages->asked.size(), 1);
        QCOMPARE(fakes.messages->asked.first().text, kQuestion);
        QVERIFY(!pictureShownBeforeTheQuestion);
        QCOMPARE(messagesBeforeTheQuestion, 0);
        const picture::PictureDocumentPtr &shown = copy.window()->pictureSources().document();
        if (yes) {
            QVERIFY(shown != nullptr);
            QCOMPARE(shown->image(), recovered);
            QVERIFY(fakes.messages->shown.isEmpty());
        } else if (broken) {
            QVERIFY(shown == nullptr);
            QCOMPARE(fakes.messages->shown.size(), 1);
            QCOMPARE(fakes.messages->shown.first().icon, platform::MsgIcon::Critical);
        } else {
            QVERIFY(shown != nullptr);
            QCOMPARE(shown->size(), named.size());
            QVERIFY(fakes.messages->shown.isEmpty());
        }
        QVERIFY(copy.window()->isVisible());
    }

    // After No, the next change replaces the copy with the work of this start.
    void noKeepsTheCopyUntilTheNextChange() {
        {
            testing::FakeServices fakes;
            RecoveringCopy copy(fakes, m_dir->path(), m_lock);
            collectPoint(copy, QPoint(5, 5));
            copy.window()->keepWorkForRecovery();
        }
        testing::FakeServices fakes;
        fakes.messages->answers.push_back(false);
        RecoveringCopy copy(fakes, m_dir->path(), m_lock);
        QCOMPARE(fakes.messages->asked.size(), 1);
        QVERIFY(projectAt(copy.recoveryPath())->pointList != u"X,Y\r\n"_qs);
        copy.workspace().setLiveFormat(model::Axis::X, {2, false});
        QTRY_VERIFY_WITH_TIMEOUT(projectAt(copy.recoveryPath()) &&
                                     projectAt(copy.recoveryPath())->pointList == u"X,Y\r\n"_qs,
                                 5000);
    }

    // Two running copies (on two displays, or under two lock names) keep a file each and are
    // offered only their own.
    void twoCopiesKeepAFileEach() {
        const QString otherLock = testing::privateLockName();
        testing::FakeServices firstFakes;
        testing::FakeServices secondFakes;
        RecoveringCopy first(firstFakes, m_dir->path(), m_lock);
        RecoveringCopy second(secondFakes, m_dir->path(), otherLock);
        QVERIFY(first.recoveryPath() != second.recoveryPath());
        collectPoint(first, QPoint(5, 5));
        collectPoint(second, QPoint(9, 9));
        collectPoint(second, QPoint(19, 9));
        const QString firstPoints = first.workspace().pointList();
        const QString secondPoints = second.workspace().pointList();
        QTRY_VERIFY_WITH_TIMEOUT(holdsPoints(first.recoveryPath(), firstPoints), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(holdsPoints(second.recoveryPath(), secondPoints), 5000);
        second.end();
        first.end();

        // The second starts again: only its own work comes back.
        testing::FakeServices again;
        again.messages->answers.push_back(true);
        RecoveringCopy restarted(again, m_dir->path(), otherLock);
        QVERIFY(loadSettles(restarted));
        QCOMPARE(again.messages->asked.size(), 1);
        QCOMPARE(restarted.workspace().pointList(), secondPoints);
        QVERIFY(holdsPoints(first.recoveryPath(), firstPoints));
    }

    // A copy that is no project is not offered and not removed.
    void damagedCopyIsLeftAlone() {
        const QString path = platform::RecoveryFile(m_dir->path(), m_lock, false).path();
        QVERIFY(testing::writeFile(path, "{ \"format\": \"quorvane-project\", \"vers"));
        testing::FakeServices fakes;
        RecoveringCopy copy(fakes, m_dir->path(), m_lock);
        QVERIFY(fakes.messages->asked.isEmpty());
        QVERIFY(QFile::exists(path));
    }

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_lock;
};

QTEST_MAIN(RecoveryTest)
#include "tst_recovery.moc"
