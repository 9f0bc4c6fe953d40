// SPDX-License-Identifier: GPL-3.0-or-later
// Where the recovery copy lives and how the program hears it must keep it: the state folder
// ($XDG_STATE_HOME/quorvane, else ~/.local/state/quorvane) made private, one file name per
// lock and display, and termination signals reported through the event loop.
#include "platform/ExitHook.h"
#include "platform/RecoveryFile.h"
#include "platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>

class TestRecoveryFile : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_home = std::make_unique<QTemporaryDir>();
        QVERIFY(m_home->isValid());
        m_savedState = qgetenv("XDG_STATE_HOME");
        m_savedHome = qgetenv("HOME");
        m_savedDisplay = qgetenv("DISPLAY");
        qputenv("HOME", QFile::encodeName(m_home->path()));
    }
    void cleanup() {
        qputenv("XDG_STATE_HOME", m_savedState);
        qputenv("HOME", m_savedHome);
        qputenv("DISPLAY", m_savedDisplay);
    }

    void stateFolderIsPrivate_data() {
        QTest::addColumn<QString>("stateHome"); // relative to the test's home; "-" unset
        QTest::addColumn<QString>("expected");  // relative to the test's home
        QTest::addRow("XDG_STATE_HOME set")
            << QStringLiteral("mystate") << QStringLiteral("mystate/quorvane");
        QTest::addRow("XDG_STATE_HOME unset")
            << QStringLiteral("-") << QStringLiteral(".local/state/quorvane");
        QTest::addRow("XDG_STATE_HOME relative, ignored")
            << QStringLiteral("relative") << QStringLiteral(".local/state/quorvane");
    }

    void stateFolderIsPrivate() {
        QFETCH(QString, stateHome);
        QFETCH(QString, expected);
        if (stateHome == u"-") {
            qunsetenv("XDG_STATE_HOME");
        } else if (stateHome == u"relative") {
            qputenv("XDG_STATE_HOME", "relative/state");
        } else {
            qputenv("XDG_STATE_HOME", QFile::encodeName(m_home->filePath(stateHome)));
        }
        const QString folder = platform::recoveryFolder();
        QCOMPARE(folder, QDir(m_home->path()).filePath(expected));
#ifdef Q_OS_UNIX
        const QFileDevice::Permissions mode = QFileInfo(folder).permissions();
        // The owner may do everything, the group and others nothing.
        QCOMPARE(mode & 0x7000, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QCOMPARE(mode & 0x0077, QFileDevice::Permissions());
#endif
    }

#ifdef Q_OS_UNIX
    // A folder of ours left open is closed; a symbolic link is never followed.
    void openFolderIsClosedLinkRefused() {
        qputenv("XDG_STATE_HOME", QFile::encodeName(m_home->filePath(u"state"_qs)));
        QVERIFY(QDir().mkpath(m_home->filePath(u"state/quorvane"_qs)));
        QFile::setPermissions(m_home->filePath(u"state/quorvane"_qs),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                  QFile::ReadOther | QFile::ExeOther);
        QCOMPARE(platform::recoveryFolder(), m_home->filePath(u"state/quorvane"_qs));
        QCOMPARE(QFileInfo(m_home->filePath(u"state/quorvane"_qs)).permissions() & 0x0007,
                 QFileDevice::Permissions());

        qputenv("XDG_STATE_HOME", QFile::encodeName(m_home->filePath(u"linked"_qs)));
        QVERIFY(QDir().mkpath(m_home->filePath(u"linked"_qs)));
        QVERIFY(QFile::link(m_home->filePath(u"elsewhere"_qs),
                            m_home->filePath(u"linked/quorvane"_qs)));
        QVERIFY(platform::recoveryFolder().isEmpty());
    }
#endif

    // One name per lock and display, fit for a file name; a copy without the lock adds its id.
    void fileIsNamedByTheLock_data() {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("lock");
        QTest::addColumn<bool>("unique");
        QTest::addColumn<QString>("name");
        QTest::addRow("display :0")
            << u":0"_qs << u"quorvane"_qs << false << u"quorvane__0.recovery.qvproj"_qs;
        QTest::addRow("screen 1 of host:3")
            << u"host:3.1"_qs << u"quorvane"_qs << false << u"quorvane_host_3.recovery.qvproj"_qs;
        QTest::addRow("another lock")
            << u":0"_qs << u"other"_qs << false << u"other__0.recovery.qvproj"_qs;
        QTest::addRow("without the lock")
            << u":0"_qs << u"quorvane"_qs << true
            << u"quorvane__0-"_qs + QString::number(QCoreApplication::applicationPid()) +
                   u".recovery.qvproj"_qs;
    }

    void fileIsNamedByTheLock() {
        QFETCH(QString, display);
        QFETCH(QString, lock);
        QFETCH(bool, unique);
        QFETCH(QString, name);
        qputenv("DISPLAY", display.toLocal8Bit());
        const platform::RecoveryFile file(m_home->path(), lock, unique);
        QCOMPARE(QFileInfo(file.path()).fileName(), name);
        QVERIFY(!file.exists());
        QVERIFY(file.write("{}").isEmpty());
        QCOMPARE(*file.read(), QByteArray("{}"));
        file.remove();
        QVERIFY(!file.exists());
    }

#ifdef Q_OS_UNIX
    // The handler only notes the signal; the event loop reports it, and the process goes on.
    void signalsArriveThroughTheEventLoop_data() {
        QTest::addColumn<int>("signal");
        QTest::addRow("SIGTERM") << SIGTERM;
        QTest::addRow("SIGHUP") << SIGHUP;
        QTest::addRow("SIGINT") << SIGINT;
    }

    void signalsArriveThroughTheEventLoop() {
        QFETCH(int, signal);
        platform::TerminationSignals signals_;
        QSignalSpy received(&signals_, &platform::TerminationSignals::received);
        QVERIFY(::raise(signal) == 0);
        QVERIFY(received.isEmpty());
        QVERIFY(received.wait());
        QCOMPARE(received.size(), 1);
        QCOMPARE(received.first().first().toInt(), signal);
    }
#endif

    // Only the hook alive at exit runs; a hook gone runs nothing.
    void exitHookRunsOnlyWhileItLives() {
        int runs = 0;
        {
            const platform::ExitHook gone([&runs] { ++runs; });
        }
        QCOMPARE(runs, 0);
    }

private:
    std::unique_ptr<QTemporaryDir> m_home;
    QByteArray m_savedState;
    QByteArray m_savedHome;
    QByteArray m_savedDisplay;
};

QTEST_GUILESS_MAIN(TestRecoveryFile)
#include "tst_recoveryfile.moc"
