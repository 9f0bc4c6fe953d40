// SPDX-License-Identifier: GPL-3.0-or-later
// One running copy per user: real processes of the built program, each run with a runtime
// folder of the test's own so that no other copy on the machine takes part.
#include "platform/SingleInstance.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QString programPath() {
    return QStringLiteral(QUORVANE_BINARY_DIR "/src/quorvane");
}

} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void secondCopyEndsAndFirstKeepsRunning();
    void killedCopyDoesNotBlockTheNextStart();
    void runningCopyLoadsNoNetworkLibrary();

private:
    QProcess *startCopy();
    // The process id written into the lock file, 0 when there is none.
    qint64 lockHolder() const;

    QTemporaryDir m_runtime;
    QString m_lockPath;
    QList<QProcess *> m_copies;
};

void SingleInstanceTest::initTestCase() {
    QVERIFY2(QFileInfo::exists(programPath()), qPrintable(programPath()));
    QVERIFY(m_runtime.isValid());
    // The lock lives in the per-user runtime folder; asking with the copies' environment
    // gives the path they will use.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    m_lockPath = platform::SingleInstance::lockFilePath(QStringLiteral("quorvane"));
    QVERIFY(m_lockPath.startsWith(m_runtime.path()));
}

void SingleInstanceTest::init() {
    QFile::remove(m_lockPath);
}

void SingleInstanceTest::cleanup() {
    for (QProcess *copy : std::as_const(m_copies)) {
        if (copy->state() != QProcess::NotRunning) {
            copy->kill();
            copy->waitForFinished(10000);
        }
        delete copy;
    }
    m_copies.clear();
}

QProcess *SingleInstanceTest::startCopy() {
    auto *copy = new QProcess;
    m_copies.append(copy);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
    // The copies' recovery files stay in the test's folder, out of the user's.
    environment.insert(QStringLiteral("XDG_STATE_HOME"), m_runtime.filePath(u"state"_qs));
    copy->setProcessEnvironment(environment);
    copy->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    copy->start(programPath(), {});
    return copy;
}

qint64 SingleInstanceTest::lockHolder() const {
    QFile lock(m_lockPath);
    if (!lock.open(QIODevice::ReadOnly)) {
        return 0;
    }
    return lock.readLine().trimmed().toLongLong();
}

void SingleInstanceTest::secondCopyEndsAndFirstKeepsRunning() {
    QProcess *first = startCopy();
    QVERIFY(first->waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), first->processId(), 20000);

    QProcess *second = startCopy();
    QVERIFY(second->waitForStarted());
    QVERIFY(second->waitForFinished(20000));
    QCOMPARE(second->exitStatus(), QProcess::NormalExit);
    QCOMPARE(second->exitCode(), 0);

    QCOMPARE(first->state(), QProcess::Running);
    QCOMPARE(lockHolder(), first->processId());
}

void SingleInstanceTest::killedCopyDoesNotBlockTheNextStart() {
    QProcess *crashed = startCopy();
    QVERIFY(crashed->waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), crashed->processId(), 20000);
    const qint64 crashedId = crashed->processId();
    crashed->kill();
    QVERIFY(crashed->waitForFinished(10000));
    // The killed copy could not tidy up: its lock is still there.
    QCOMPARE(lockHolder(), crashedId);

    QProcess *next = startCopy();
    QVERIFY(next->waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), next->processId(), 20000);
    QCOMPARE(next->state(), QProcess::Running);

    // And it is the one running copy now: a further start ends at once.
    QProcess *another = startCopy();
    QVERIFY(another->waitForFinished(20000));
    QCOMPARE(another->exitCode(), 0);
    QCOMPARE(next->state(), QProcess::Running);
}

void SingleInstanceTest::runningCopyLoadsNoNetworkLibrary() {
#ifndef Q_OS_LINUX
    QSKIP("reads the copy's mappings from /proc");
#else
    // Started without a picture, the copy listens for later ones on a plain socket: no network
    // library is among its mappings once that socket is there.
    const QString socketPath = platform::SingleInstance::socketPath(QStringLiteral("quorvane"));
    QFile::remove(socketPath);
    QProcess *first = startCopy();
    QVERIFY(first->waitForStarted());
    QTRY_COMPARE_WITH_TIMEOUT(lockHolder(), first->processId(), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo(socketPath).exists(), 20000);
    QFile maps(QStringLiteral("/proc/%1/maps").arg(first->processId()));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    QVERIFY(mapped.contains("libQt6Core"));
    QVERIFY2(!mapped.contains("libQt6Network"), mapped.constData());
    QCOMPARE(first->state(), QProcess::Running);
#endif
}

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_singleinstance.moc"
