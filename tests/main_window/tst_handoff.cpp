// SPDX-License-Identifier: GPL-3.0-or-later
// A second copy hands its command-line picture to the running copy: the running window loads
// it as it loads its own command line (names in any letter case, a bad file reported, a name
// that is no picture's ignored) and comes to the front, restored if it was minimised.
#include "MainWindowFixture.h"
#include "PictureLoading.h"
#include "model/ProjectFormat.h"
#include "platform/InstanceLock.h"
#include "platform/SingleInstance.h"
#include "support/FakeServices.h"

#include <QPointer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <memory>

namespace {

const QColor kHandedFill(200, 90, 20);

// The running copy: a main window under a lock of the test's own, so the test can play the
// second copy.
class RunningCopy {
public:
    explicit RunningCopy(testing::FakeServices &fakes) : m_lockName(testing::privateLockName()) {
        mainwindow::StartFacts facts;
        facts.instanceLockName = m_lockName;
        m_window = mainwindow::MainWindow::start(m_workspace, fakes.services, facts);
    }
    ~RunningCopy() {
        if (m_window) {
            m_window->exitProgram();
        }
        testing::flushDeletes();
    }
    RunningCopy(const RunningCopy &) = delete;
    RunningCopy &operator=(const RunningCopy &) = delete;

    mainwindow::MainWindow *window() const { return m_window.data(); }
    QWidget *surface() const {
        return m_window->findChild<QWidget *>(QStringLiteral("pictureSurface"));
    }

    // Plays a second copy started with path: it finds this copy running and hands path over
    // from a thread of its own, as another process would. True when this copy took it.
    bool secondCopyHands(const QString &path) const {
        platform::SingleInstance second(m_lockName);
        if (!second.anotherInstanceRunning()) {
            return false;
        }
        bool accepted = false;
        std::unique_ptr<QThread> sender(
            QThread::create([&] { accepted = second.sendToRunningCopy(path, 10000); }));
        sender->start();
        const bool ended = QTest::qWaitFor([&] { return sender->isFinished(); }, 10000);
        return ended && accepted;
    }

private:
    QString m_lockName;
    model::Workspace m_workspace;
    QPointer<mainwindow::MainWindow> m_window;
};

bool loadSettles(const RunningCopy &copy) {
    return QTest::qWaitFor([&copy] { return !copy.window()->pictureSources().isLoading(); }, 5000);
}

} // namespace

class HandoffTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        testing::initMainWindowSuite();
        QVERIFY(m_dir.isValid());
    }
    void cleanup() { testing::flushDeletes(); }

    void handedPictureLoadsAsTheCommandLine_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("shown"); // empty: the picture stays as it was
        QTest::addColumn<QString>("message");

        const QByteArray png =
            testing::encoded(testing::testPicture(QSize(120, 80), kHandedFill), "PNG");
        QTest::addRow("picture") << QStringLiteral("handed.png") << png << QSize(120, 80)
                                 << QString();
        QTest::addRow("upper-case name")
            << QStringLiteral("HANDED.PNG") << png << QSize(120, 80) << QString();
        QTest::addRow("mixed-case name")
            << QStringLiteral("Handed.Png") << png << QSize(120, 80) << QString();
        QTest::addRow("not a picture name")
            << QStringLiteral("handed.txt") << png << QSize() << QString();
        model::Project project;
        project.picture = model::ProjectPicture{png, QStringLiteral("handed.png"), 0};
        project.calibration.xSlope = project.calibration.ySlope = 1;
        project.pointList = QStringLiteral("X,Y\r\n");
        QTest::addRow("project") << QStringLiteral("handed.qvproj") << model::writeProject(project)
                                 << QSize(120, 80) << QString();
        QTest::addRow("damaged project")
            << QStringLiteral("damaged.qvproj") << model::writeProject(project).left(200) << QSize()
            << model::projectRefusalText(model::ProjectRefusal::Damaged);
        QTest::addRow("damaged picture")
            << QStringLiteral("damaged.png") << png.left(png.size() / 2) << QSize()
            << QStringLiteral("ピクチャを読み込めません");
    }

    void handedPictureLoadsAsTheCommandLine() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, shown);
        QFETCH(QString, message);
        const QString path = m_dir.filePath(name);
        QVERIFY(testing::writeFile(path, bytes));

        testing::FakeServices fakes;
        RunningCopy running(fakes);
        QVERIFY(QTest::qWaitForWindowExposed(running.window()));
        fakes.clipboard->picture = testing::testPicture(QSize(64, 48));
        running.window()->pastePicture();

        QVERIFY(running.secondCopyHands(path));
        QVERIFY(loadSettles(running));
        if (!message.isEmpty()) {
            QTRY_COMPARE(fakes.messages->shown.size(), 1);
            QCOMPARE(fakes.messages->shown.first().text, message);
        } else {
            QVERIFY(fakes.messages->shown.isEmpty());
        }
        if (shown.isEmpty()) {
            QCOMPARE(running.surface()->size(), QSize(64, 48));
            return;
        }
        QTRY_COMPARE(running.surface()->size(), shown);
        QCOMPARE(testing::seenAt(running.surface(), QPoint(5, 5)), kHandedFill);
    }

    void minimisedWindowComesBack() {
        const QString path = m_dir.filePath(QStringLiteral("back.png"));
        QVERIFY(testing::writeFile(
            path, testing::encoded(testing::testPicture(QSize(70, 50), kHandedFill), "PNG")));
        testing::FakeServices fakes;
        RunningCopy running(fakes);
        QVERIFY(QTest::qWaitForWindowExposed(running.window()));
        running.window()->showMinimized();
        QTRY_VERIFY(running.window()->isMinimized());

        QVERIFY(running.secondCopyHands(path));
        QTRY_VERIFY(!running.window()->isMinimized());
        QVERIFY(running.window()->isVisible());
        QVERIFY(loadSettles(running));
        QCOMPARE(running.surface()->size(), QSize(70, 50));
    }

    // A running copy that holds the lock but takes nothing (it has not opened its socket, or
    // is stuck): the second copy opens its picture itself instead of losing it.
    void aPictureNobodyTakesOpensInTheStartingCopy() {
        const QString path = m_dir.filePath(QStringLiteral("untaken.png"));
        QVERIFY(testing::writeFile(
            path, testing::encoded(testing::testPicture(QSize(90, 40), kHandedFill), "PNG")));
        const QString lockName = testing::privateLockName();
        platform::InstanceLock holder(platform::SingleInstance::lockFilePath(lockName));
        QString problem;
        QCOMPARE(holder.tryTake(&problem), platform::InstanceLock::Outcome::Taken);

        testing::FakeServices fakes;
        model::Workspace workspace;
        mainwindow::StartFacts facts;
        facts.instanceLockName = lockName;
        facts.commandLine = path;
        facts.handoverMilliseconds = 300;
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("did not take the picture")));
        QPointer<mainwindow::MainWindow> window =
            mainwindow::MainWindow::start(workspace, fakes.services, facts);
        testing::flushDeletes();
        QVERIFY(!window.isNull());
        QVERIFY(QTest::qWaitForWindowExposed(window.data()));
        QVERIFY(QTest::qWaitFor([&] { return !window->pictureSources().isLoading(); }, 5000));
        auto *surface = window->findChild<QWidget *>(QStringLiteral("pictureSurface"));
        QCOMPARE(surface->size(), QSize(90, 40));
        QCOMPARE(testing::seenAt(surface, QPoint(5, 5)), kHandedFill);
        window->exitProgram();
        testing::flushDeletes();
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(HandoffTest)
#include "tst_handoff.moc"
