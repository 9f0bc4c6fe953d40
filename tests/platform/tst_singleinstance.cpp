// Only one copy runs per user, and a lock left by a copy that died never blocks the next start.
#include "platform/SingleInstance.h"

#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_UNIX
#include <sys/wait.h>
#include <unistd.h>
#endif

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QVERIFY(m_runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    }

    void firstCopyIsAloneSecondSeesIt() {
        platform::SingleInstance first(QStringLiteral("tst-alone"));
        QVERIFY(!first.anotherInstanceRunning());
        platform::SingleInstance second(QStringLiteral("tst-alone"));
        QVERIFY(second.anotherInstanceRunning());
        // The answer is taken once: asking again does not change it.
        QVERIFY(!first.anotherInstanceRunning());
    }

    void lockIsFreedWhenTheCopyEnds() {
        {
            platform::SingleInstance first(QStringLiteral("tst-freed"));
            QVERIFY(!first.anotherInstanceRunning());
        }
        platform::SingleInstance next(QStringLiteral("tst-freed"));
        QVERIFY(!next.anotherInstanceRunning());
    }

    void lockOfADeadCopyDoesNotBlock() {
#ifdef Q_OS_UNIX
        // A child takes the lock and dies without releasing it, as a crashed copy would.
        const QString path = platform::SingleInstance::lockFilePath(QStringLiteral("tst-dead"));
        const pid_t child = fork();
        if (child == 0) {
            QLockFile lock(path);
            _exit(lock.tryLock(0) ? 0 : 1);
        }
        int status = -1;
        QCOMPARE(waitpid(child, &status, 0), child);
        QCOMPARE(WEXITSTATUS(status), 0);
        QVERIFY(QFile::exists(path));
        platform::SingleInstance next(QStringLiteral("tst-dead"));
        QVERIFY(!next.anotherInstanceRunning());
#else
        QSKIP("needs fork()");
#endif
    }

    void lockIsPerUser() {
        const QString mine = platform::SingleInstance::lockFilePath(QStringLiteral("q"));
        qputenv("USER", "someone-else");
        const QString theirs = platform::SingleInstance::lockFilePath(QStringLiteral("q"));
        QVERIFY(mine != theirs);
    }

private:
    QTemporaryDir m_runtime;
};

QTEST_GUILESS_MAIN(TestSingleInstance)
#include "tst_singleinstance.moc"
