// SPDX-License-Identifier: GPL-3.0-or-later
// The fault table for the single-instance lock, with real copies of the built program: a copy
// killed outright leaves its lock file behind, and that must not keep the next copy from
// starting; while a copy really runs, a second one still closes by itself.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString programPath() {
    return QStringLiteral(QUORVANE_BINARY_DIR "/src/quorvane");
}

// One running copy of the program, its lock in runtimeDir; killed if still running at the end.
class Copy {
public:
    explicit Copy(const QString &runtimeDir) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
        // The copies' recovery files stay in the test's folder, out of the user's.
        environment.insert(QStringLiteral("XDG_STATE_HOME"), runtimeDir + u"/state"_qs);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_process.setProcessEnvironment(environment);
        m_process.setProgram(programPath());
    }
    Copy(const Copy &) = delete;
    Copy &operator=(const Copy &) = delete;
    ~Copy() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    bool start() {
        m_process.start();
        return m_process.waitForStarted();
    }
    QProcess &process() { return m_process; }
    qint64 pid() const { return m_process.processId(); }

private:
    QProcess m_process;
};

// The process id written in the one lock file of runtimeDir; 0 when there is none.
qint64 lockHolder(const QString &runtimeDir) {
    const QStringList locks =
        QDir(runtimeDir).entryList({QStringLiteral("quorvane*.lock")}, QDir::Files);
    if (locks.size() != 1) {
        return 0;
    }
    QFile lock(QDir(runtimeDir).filePath(locks.first()));
    if (!lock.open(QIODevice::ReadOnly)) {
        return 0;
    }
    return lock.readLine().trimmed().toLongLong();
}

constexpr int kStartTimeout = 30000;

} // namespace

class FaultsSingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void nextCopyStarts_data();
    void nextCopyStarts();
};

void FaultsSingleInstanceTest::nextCopyStarts_data() {
    QTest::addColumn<bool>("killFirst");
    QTest::addRow("lock left by a copy killed with SIGKILL") << true;
    QTest::addRow("first copy still running") << false;
}

void FaultsSingleInstanceTest::nextCopyStarts() {
    QFETCH(bool, killFirst);
#if !defined(Q_OS_UNIX)
    QSKIP("the lock's folder is chosen through XDG_RUNTIME_DIR, which only Unix reads");
#endif
    QVERIFY2(QFile::exists(programPath()), qPrintable(programPath()));
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());

    Copy first(runtime.path());
    QVERIFY(first.start());
    // The copy holds the lock once its start-up has asked for it.
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(runtime.path()), first.pid(), kStartTimeout);

    if (killFirst) {
        const qint64 killed = first.pid();
        first.process().kill();
        QVERIFY(first.process().waitForFinished());
        QCOMPARE(first.process().exitStatus(), QProcess::CrashExit);
        // Killed outright, it could not clean up: its lock file is still there.
        QCOMPARE(lockHolder(runtime.path()), killed);

        Copy second(runtime.path());
        QVERIFY(second.start());
        // It took the lock over, which it does only when it found no other copy running,
        // and so stays up instead of closing.
        QTRY_COMPARE_WITH_TIMEOUT(lockHolder(runtime.path()), second.pid(), kStartTimeout);
        QCOMPARE(second.process().state(), QProcess::Running);

        // It is the running copy now: a third one closes by itself and leaves it alone.
        Copy third(runtime.path());
        QVERIFY(third.start());
        QVERIFY(third.process().waitForFinished(kStartTimeout));
        QCOMPARE(third.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(third.process().exitCode(), 0);
        QCOMPARE(second.process().state(), QProcess::Running);
        QCOMPARE(lockHolder(runtime.path()), second.pid());
        return;
    }

    Copy second(runtime.path());
    QVERIFY(second.start());
    QVERIFY(second.process().waitForFinished(kStartTimeout));
    QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.process().exitCode(), 0);
    QCOMPARE(first.process().state(), QProcess::Running);
    QCOMPARE(lockHolder(runtime.path()), first.pid());
}

QTEST_MAIN(FaultsSingleInstanceTest)
#include "tst_faults_single_instance.moc"
