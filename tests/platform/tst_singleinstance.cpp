// SPDX-License-Identifier: GPL-3.0-or-later
// Only one copy runs per user and display; the lock's folder and file cannot be taken, planted
// or faked by another user; a lock left by a copy that died never blocks; a second copy's
// picture reaches the running copy, or is opened by the second copy, while garbage on the
// socket is ignored.
#include "platform/InstanceLock.h"
#include "platform/PictureHandoff.h"
#include "platform/PrivateFolder.h"
#include "platform/SingleInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace Qt::StringLiterals;

namespace {

// Exercises the one-copy rule at three levels: lock files and folders prepared by hand, servers
// and clients inside this process, and child processes of this same executable started with
// --copy. init() gives each test fresh runtime and temporary folders through the environment, from
// which the lock and socket paths follow; cleanup() ends a forked lock holder before dropping
// them. A server answers only while its thread handles events, so a test that sends to one here
// does so from another thread or process and keeps this thread's events going. main() decides
// between running the tests and acting as a copy.
const QRegularExpression kWithoutTheRule(QStringLiteral("running without the one-copy"));

#ifdef Q_OS_UNIX
constexpr uid_t kOtherUser = 65534; // nobody

mode_t modeOf(const QString &path) {
    struct stat info {};
    // lstat looks at a symbolic link itself, not at its target. A path that cannot be examined
    // gives 0, which equals no file type.
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_mode : 0;
}

bool chmodTo(const QString &path, mode_t mode) {
    return ::chmod(QFile::encodeName(path).constData(), mode) == 0;
}

bool giveToOtherUser(const QString &path) {
    // lchown changes a link rather than what it points to. Giving a file away needs root, so the
    // callers check for that first.
    return ::lchown(QFile::encodeName(path).constData(), kOtherUser, kOtherUser) == 0;
}

// In a forked child running as another user: whether a connection to the socket succeeds.
bool otherUserCanConnect(const QString &socketPath) {
    // Encoded before the fork, so the child needs little more than system calls on memory it
    // already has.
    const QByteArray native = QFile::encodeName(socketPath);
    const pid_t child = ::fork();
    if (child == 0) {
        // The group has to change first: once setuid has given up root, setgid would no longer be
        // permitted.
        if (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) {
            ::_exit(2);
        }
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The address starts zeroed and the copy stops one byte short of the field, so the path is
        // terminated even when it is cut.
        std::strncpy(address.sun_path, native.constData(), sizeof address.sun_path - 1);
        const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const bool connected =
            ::connect(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
        ::_exit(connected ? 0 : 1);
    }
    int status = -1;
    ::waitpid(child, &status, 0);
    // Only exit code 0 counts as connected. A refused connection (1), ids that could not be
    // changed (2) and death by a signal all give false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// In a forked child running as another user: connects, sends bytes and reads to the end.
// The exit code: 0 dropped without an answer, 1 accepted, 2 no connection. This thread's event
// loop keeps serving the socket meanwhile.
int otherUserSends(const QString &socketPath, const QByteArray &bytes) {
    const QByteArray native = QFile::encodeName(socketPath);
    const pid_t child = ::fork();
    if (child == 0) {
        if (::setgid(kOtherUser) != 0 || ::setuid(kOtherUser) != 0) {
            ::_exit(3);
        }
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // As in the function above, the zeroed last byte ends the path.
        std::strncpy(address.sun_path, native.constData(), sizeof address.sun_path - 1);
        const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::_exit(2);
        }
        // The server may have hung up first: no SIGPIPE, the read below tells.
        [[maybe_unused]] const ssize_t written =
            ::send(descriptor, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
        // Blocks until the server writes or hangs up. One byte means an acceptance; end of stream
        // or a read error both count as dropped.
        char reply = 0;
        ::_exit(::read(descriptor, &reply, 1) == 1 ? 1 : 0);
    }
    int status = -1;
    QDeadlineTimer deadline(30000);
    // WNOHANG lets the loop alternate between looking at the child and handling socket events. A
    // blocking waitpid would stop the server on this thread, and the child's read would never end.
    while (::waitpid(child, &status, WNOHANG) == 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // When the deadline passes first, status is still -1, which is no normal exit, so the result
    // is -1 and matches none of the child's codes.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
#endif

// Joins the magic, a four-byte big-endian size and the payload. The size is a separate argument so
// that a row can claim one the payload does not have. With the 13 bytes of /data/lin.bmp a
// truthful message has 4 + 4 + 13 = 21 bytes.
QByteArray frame(const QByteArray &magic, quint32 size, const QByteArray &payload) {
    char sizeBytes[4];
    qToBigEndian(size, sizeBytes);
    return magic + QByteArray(sizeBytes, 4) + payload;
}

QByteArray frameFor(const QByteArray &payload) {
    return frame(QByteArrayLiteral("QVP1"), quint32(payload.size()), payload);
}

// Sends path from a thread of its own, as a second process would, while this thread's event
// loop serves the running copy's end.
bool sendFromAnotherThread(const QString &socketPath, const QString &path) {
    // Written by the sender thread and read here only after wait() has reported that thread
    // finished, so it needs no atomic.
    bool accepted = false;
    std::unique_ptr<QThread> sender(QThread::create(
        [&] { accepted = platform::sendPictureToRunningCopy(socketPath, path, 10000); }));
    sender->start();
    // wait(10) gives false while the sender runs, and events are handled between tries. One long
    // wait would keep the server from answering until the sender's 10 seconds were over.
    while (!sender->wait(10)) {
        QCoreApplication::processEvents();
    }
    return accepted;
}

// The Runtime values vary XDG_RUNTIME_DIR or its folder. The Fallback values unset the variable
// and occupy the fallback's name before the copy looks at it.
enum class FolderCase {
    RuntimePrivate,
    RuntimeUnset,
    RuntimeGroupWritable,
    RuntimeSymlink,
    RuntimeOtherUser,
    FallbackLeftByEarlierRun,
    FallbackWorldWritable,
    FallbackGroupReadable,
    FallbackSymlink,
    FallbackIsAFile,
    FallbackOtherUser,
};

// Nowhere stands for an empty lock path: neither folder is acceptable, so the copies run without
// the rule.
enum class Where { Runtime, Fallback, Nowhere };

// What the process that has the lock does while a second copy is trying to hand over its picture.
enum class Holder { ListensLater, NeverListens, EndsBeforeListening };

// The test's process environment as a child copy gets it, with these display variables
// (an empty value: unset).
QProcessEnvironment copyEnvironment(const QString &display, const QString &wayland) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Both are taken out first, because init() has set DISPLAY in this process and a row that
    // wants it unset must not inherit it.
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    if (!display.isEmpty()) {
        environment.insert(QStringLiteral("DISPLAY"), display);
    }
    if (!wayland.isEmpty()) {
        environment.insert(QStringLiteral("WAYLAND_DISPLAY"), wayland);
    }
    return environment;
}

// Starts a copy of a program (see runAsCopy below) under lockName, with picture if any.
void startCopy(QProcess &copy, const QProcessEnvironment &environment, const QString &lockName,
               const QString &picture = QString()) {
    copy.setProcessEnvironment(environment);
    // The copy's standard error goes straight to that of the test run, so standard output carries
    // only the lines the tests read.
    copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList arguments{QStringLiteral("--copy"), lockName};
    if (!picture.isEmpty()) {
        arguments << picture;
    }
    // The copy is this same executable: main() recognizes --copy, and runAsCopy() finds the lock
    // name as argument 2 and the picture, if given, as argument 3.
    copy.start(QCoreApplication::applicationFilePath(), arguments);
}

// The first five put something at the lock's path that is not a regular file of this user. The
// last two let a forked child take the real lock.
enum class LockCase {
    Fifo,
    SymlinkToAFile,
    DanglingSymlink,
    Folder,
    OtherUsersFile,
    DeadHolder,
    LiveHolder,
};

} // namespace

// addColumn and QFETCH carry these enums as metatypes. The macro specializes a Qt template, so it
// has to stand at global scope, outside the namespace above.
Q_DECLARE_METATYPE(FolderCase)
Q_DECLARE_METATYPE(Where)
Q_DECLARE_METATYPE(LockCase)
Q_DECLARE_METATYPE(Holder)

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    // init() points TMPDIR at a folder that goes away with its test. The first value is kept so
    // that the next test's folders are made in a place that still exists.
    void initTestCase() { m_originalTemp = qgetenv("TMPDIR"); }
    void init();
    void cleanup();

    void firstCopyIsAloneSecondSeesIt();
    void lockIsFreedWhenTheCopyEnds();
    void lockFolder_data();
    void lockFolder();
    void lockFaults_data();
    void lockFaults();

    void pictureReachesTheRunningCopy_data();
    void pictureReachesTheRunningCopy();
    void noPictureNoRunningCopyNothingSent();
    void badMessagesAreIgnored_data();
    void badMessagesAreIgnored();
    void silentClientHoldsUpNobody();
    void heldConnectionsMakeRoomOldestFirst_data();
    void heldConnectionsMakeRoomOldestFirst();
    void socketFileGoesWithTheServer();
    void staleSocketOfADeadCopyIsReplaced();
    void otherUserCannotReachTheLockOrTheSocket();
    void secondProcessHandsItsPictureToTheFirst_data();
    void secondProcessHandsItsPictureToTheFirst();
    void oneCopyPerDisplay_data();
    void oneCopyPerDisplay();
    void copiesOnOtherDisplaysRunSideBySide_data();
    void copiesOnOtherDisplaysRunSideBySide();
    void handOverWaitsForTheHolderToListen_data();
    void handOverWaitsForTheHolderToListen();
    void twoCopiesStartedAtOnceLoseNoPicture();

private:
    QString runtime() const { return m_runtime->path(); }
    QString fallback() const;
    void releaseChild();

    QByteArray m_originalTemp;
    std::unique_ptr<QTemporaryDir> m_runtime;
    std::unique_ptr<QTemporaryDir> m_temp;
#ifdef Q_OS_UNIX
    // The forked holder of the LiveHolder row, or -1 when there is none to wait for.
    pid_t m_child = -1;
    int m_release = -1; // closing it lets the child end
#endif
};

void TestSingleInstance::init() {
    // Lock and socket depend on the display, so it is fixed here; tests about displays set their
    // own.
    qputenv("DISPLAY", ":5");
    qunsetenv("WAYLAND_DISPLAY");
    // Every test gets a runtime folder and a temporary folder of its own, so the fallback
    // folder is made where the test can see it and never in the machine's shared one.
    qputenv("TMPDIR", m_originalTemp);
    // qgetenv gives an empty array for an unset variable too, and putting that back would leave
    // TMPDIR set but empty.
    if (m_originalTemp.isEmpty()) {
        qunsetenv("TMPDIR");
    }
    // Both folders are made before TMPDIR is pointed at m_temp, so neither lies inside the other.
    // QTemporaryDir opens its folder to the owner only, which is why the runtime folder passes as
    // private without further steps.
    m_runtime = std::make_unique<QTemporaryDir>();
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_runtime->isValid());
    QVERIFY(m_temp->isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime->path()));
    qputenv("TMPDIR", QFile::encodeName(m_temp->path()));
}

void TestSingleInstance::cleanup() {
    // Comes before the folders are dropped, since the child still holds a lock file inside one of
    // them.
    releaseChild();
#ifdef Q_OS_UNIX
    // Give back what a row took away, so the folders can be removed.
    chmodTo(runtime(), 0700);
#endif
    m_runtime.reset();
    m_temp.reset();
}

QString TestSingleInstance::fallback() const {
#ifdef Q_OS_UNIX
    // Has to be the same name the program builds in its temporary folder; the effective user id
    // keeps the users' folders apart.
    return QDir(m_temp->path()).filePath(QStringLiteral("quorvane-%1").arg(::geteuid()));
#else
    return {};
#endif
}

void TestSingleInstance::releaseChild() {
#ifdef Q_OS_UNIX
    // Closing the write end gives the child's blocked read an end of file, so the child exits and
    // the waitpid below returns. In the other order both would wait for each other. The fields go
    // back to -1, so a second call does nothing.
    if (m_release >= 0) {
        ::close(m_release);
        m_release = -1;
    }
    if (m_child > 0) {
        ::waitpid(m_child, nullptr, 0);
        m_child = -1;
    }
#endif
}

void TestSingleInstance::firstCopyIsAloneSecondSeesIt() {
    platform::SingleInstance first(QStringLiteral("tst-alone"));
    QVERIFY(!first.anotherInstanceRunning());
    QVERIFY(first.ruleInForce());
    // Both objects live in one process, so the lock has to tell two holders apart even there. An
    // fcntl record lock, which belongs to the process, would let the second one through.
    platform::SingleInstance second(QStringLiteral("tst-alone"));
    QVERIFY(second.anotherInstanceRunning());
    // The answer is taken once: asking again does not change it.
    QVERIFY(!first.anotherInstanceRunning());
    QVERIFY(platform::SingleInstance::lockFilePath(QStringLiteral("tst-alone"))
                .startsWith(runtime() + QLatin1Char('/')));
}

void TestSingleInstance::lockIsFreedWhenTheCopyEnds() {
    {
        // The end of this scope destroys the copy, and with it must go the lock.
        platform::SingleInstance first(QStringLiteral("tst-freed"));
        QVERIFY(!first.anotherInstanceRunning());
    }
    platform::SingleInstance next(QStringLiteral("tst-freed"));
    QVERIFY(!next.anotherInstanceRunning());
    // Tells a lock really taken from a start that found nobody merely because it could use no
    // lock.
    QVERIFY(next.ruleInForce());
}

void TestSingleInstance::lockFolder_data() {
    QTest::addColumn<FolderCase>("folderCase");
    QTest::addColumn<Where>("where");
    // Marks the rows that give a folder to another user; they are skipped for everyone but root.
    QTest::addColumn<bool>("needsRoot");
    QTest::addRow("runtime folder private")
        << FolderCase::RuntimePrivate << Where::Runtime << false;
    QTest::addRow("no runtime folder: one of our own is made in the temporary folder")
        << FolderCase::RuntimeUnset << Where::Fallback << false;
    QTest::addRow("runtime folder group-writable")
        << FolderCase::RuntimeGroupWritable << Where::Fallback << false;
    QTest::addRow("runtime folder a symbolic link")
        << FolderCase::RuntimeSymlink << Where::Fallback << false;
    QTest::addRow("runtime folder of another user")
        << FolderCase::RuntimeOtherUser << Where::Fallback << true;
    QTest::addRow("own folder left private by an earlier run")
        << FolderCase::FallbackLeftByEarlierRun << Where::Fallback << false;
    // A bad runtime folder sends the copy to the fallback, but from this row on the fallback
    // itself is bad and there is no third place: the expected path is empty.
    QTest::addRow("own folder's name taken: world-writable folder")
        << FolderCase::FallbackWorldWritable << Where::Nowhere << false;
    QTest::addRow("own folder's name taken: group-readable folder")
        << FolderCase::FallbackGroupReadable << Where::Nowhere << false;
    QTest::addRow("own folder's name taken: symbolic link to a private folder")
        << FolderCase::FallbackSymlink << Where::Nowhere << false;
    QTest::addRow("own folder's name taken: a file")
        << FolderCase::FallbackIsAFile << Where::Nowhere << false;
    QTest::addRow("own folder's name taken: another user's folder")
        << FolderCase::FallbackOtherUser << Where::Nowhere << true;
}

void TestSingleInstance::lockFolder() {
#ifndef Q_OS_UNIX
    QSKIP("folder owners and modes are checked on Unix only");
#else
    QFETCH(FolderCase, folderCase);
    QFETCH(Where, where);
    QFETCH(bool, needsRoot);
    if (needsRoot && ::geteuid() != 0) {
        QSKIP("giving a folder to another user needs root");
    }
    const QString own = fallback();
    QTemporaryDir elsewhere;
    QVERIFY(elsewhere.isValid());
    // Fixes the mode of what the cases create, whatever umask the run was started with. It is put
    // back once the lock path has been asked for.
    mode_t oldMask = ::umask(0022);
    switch (folderCase) {
    case FolderCase::RuntimePrivate:
        break;
    case FolderCase::RuntimeUnset:
        qunsetenv("XDG_RUNTIME_DIR");
        // Whatever the umask takes away, the folder we make is exactly open to its owner.
        ::umask(0277);
        break;
    case FolderCase::RuntimeGroupWritable:
        // The owner's rights are unchanged; write access for the group alone must be enough to
        // refuse the folder.
        QVERIFY(chmodTo(runtime(), 0770));
        break;
    case FolderCase::RuntimeSymlink: {
        // The link leads to a private folder of this user, so the link itself is the only ground
        // for refusing it.
        const QString link = QDir(m_temp->path()).filePath(QStringLiteral("runtime-link"));
        QVERIFY(QFile::link(elsewhere.path(), link));
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(link));
        break;
    }
    case FolderCase::RuntimeOtherUser:
        QVERIFY(giveToOtherUser(runtime()));
        break;
    case FolderCase::FallbackLeftByEarlierRun:
        qunsetenv("XDG_RUNTIME_DIR");
        QVERIFY(QDir().mkdir(own));
        // Under the umask of 0022 a plain mkdir gives 0755, so the private mode has to be set
        // explicitly.
        QVERIFY(chmodTo(own, 0700));
        break;
    case FolderCase::FallbackWorldWritable:
    case FolderCase::FallbackGroupReadable:
        qunsetenv("XDG_RUNTIME_DIR");
        QVERIFY(QDir().mkdir(own));
        // 01777 lets everyone write, as in a shared temporary folder, while 0750 only lets the
        // group read and enter. Both must be refused, although this user owns the folder.
        QVERIFY(chmodTo(own, folderCase == FolderCase::FallbackWorldWritable ? 01777 : 0750));
        break;
    case FolderCase::FallbackSymlink:
        qunsetenv("XDG_RUNTIME_DIR");
        QVERIFY(QFile::link(elsewhere.path(), own));
        break;
    case FolderCase::FallbackIsAFile: {
        qunsetenv("XDG_RUNTIME_DIR");
        // Opening for writing creates the empty file; the destructor closes it at the end of the
        // case.
        QFile file(own);
        QVERIFY(file.open(QIODevice::WriteOnly));
        break;
    }
    case FolderCase::FallbackOtherUser:
        qunsetenv("XDG_RUNTIME_DIR");
        QVERIFY(QDir().mkdir(own));
        QVERIFY(chmodTo(own, 0700));
        QVERIFY(giveToOtherUser(own));
        break;
    }

    // Asked while the case's umask is still in force, because this call already makes the fallback
    // folder: its mode is checked below before any copy exists.
    const QString lockPath = platform::SingleInstance::lockFilePath(QStringLiteral("tst-folder"));
    ::umask(oldMask);
    switch (where) {
    case Where::Runtime:
        QCOMPARE(QFileInfo(lockPath).path(), runtime());
        break;
    case Where::Fallback:
        QCOMPARE(QFileInfo(lockPath).path(), own);
        // The mask drops the file type and keeps all permission bits. In the row without a runtime
        // folder the umask is 0277, under which a mkdir with 0700 would leave 0500, so the mode
        // must be made right afterwards.
        QCOMPARE(modeOf(own) & 07777, mode_t(0700));
        break;
    case Where::Nowhere:
        QCOMPARE(lockPath, QString());
        break;
    }

    // Both objects exist before either is asked, and the first one asked must be the one that gets
    // the lock.
    platform::SingleInstance first(QStringLiteral("tst-folder"));
    platform::SingleInstance second(QStringLiteral("tst-folder"));
    if (where == Where::Nowhere) {
        // Both run, each saying once that the rule does not hold, and nothing is put into
        // the folder someone else controls.
        QTest::ignoreMessage(QtWarningMsg, kWithoutTheRule);
        // Each ignoreMessage call covers one warning and fails the test when that one does not
        // come, so there is one call per copy.
        QTest::ignoreMessage(QtWarningMsg, kWithoutTheRule);
        QVERIFY(!first.anotherInstanceRunning());
        QVERIFY(!second.anotherInstanceRunning());
        QVERIFY(!first.ruleInForce());
        // In the symbolic link row this folder is the link's target, so anything found in it would
        // mean the link was followed.
        QVERIFY(QDir(elsewhere.path()).isEmpty());
    } else {
        QVERIFY(!first.anotherInstanceRunning());
        QVERIFY(second.anotherInstanceRunning());
        QVERIFY(QFileInfo::exists(lockPath));
    }
#endif
}

void TestSingleInstance::lockFaults_data() {
    QTest::addColumn<LockCase>("lockCase");
    // A false here always comes with a false for otherRunning: a copy that cannot use the lock
    // must start as if it were alone, not give up.
    QTest::addColumn<bool>("inForce");
    QTest::addColumn<bool>("otherRunning");
    QTest::addRow("a FIFO in place of the lock") << LockCase::Fifo << false << false;
    QTest::addRow("a symbolic link to a file in place of the lock")
        << LockCase::SymlinkToAFile << false << false;
    QTest::addRow("a dangling symbolic link in place of the lock")
        << LockCase::DanglingSymlink << false << false;
    QTest::addRow("a folder in place of the lock") << LockCase::Folder << false << false;
    QTest::addRow("another user's file in place of the lock")
        << LockCase::OtherUsersFile << false << false;
    // The dead process leaves its file behind, but the file alone must not count as a held lock.
    QTest::addRow("stale lock of a process that died") << LockCase::DeadHolder << true << false;
    QTest::addRow("lock held by a live process") << LockCase::LiveHolder << true << true;
}

void TestSingleInstance::lockFaults() {
#ifndef Q_OS_UNIX
    QSKIP("planted files and forked holders are Unix cases");
#else
    QFETCH(LockCase, lockCase);
    QFETCH(bool, inForce);
    QFETCH(bool, otherRunning);
    // The planted object has to stand at the very path the copy will use, so the path is asked for
    // before the copy is made.
    const QString lockPath = platform::SingleInstance::lockFilePath(QStringLiteral("tst-lock"));
    QVERIFY(!lockPath.isEmpty());
    const QByteArray native = QFile::encodeName(lockPath);
    QTemporaryDir elsewhere;
    // Only a name so far. The SymlinkToAFile row alone creates it, so in any other row its
    // appearance would show a write through a link.
    const QString target = QDir(elsewhere.path()).filePath(QStringLiteral("target"));
    pid_t holder = -1;

    switch (lockCase) {
    case LockCase::Fifo:
        // Opening a FIFO can block until someone opens the other end, which is the kind of hang
        // the alarm below cuts short.
        QCOMPARE(::mkfifo(native.constData(), 0600), 0);
        break;
    case LockCase::SymlinkToAFile: {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me\n");
        file.close();
        QVERIFY(QFile::link(target, lockPath));
        break;
    }
    case LockCase::DanglingSymlink:
        QVERIFY(QFile::link(target, lockPath));
        break;
    case LockCase::Folder:
        QVERIFY(QDir().mkdir(lockPath));
        break;
    case LockCase::OtherUsersFile: {
        if (::geteuid() != 0) {
            QSKIP("giving a file to another user needs root");
        }
        QFile file(lockPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QVERIFY(giveToOtherUser(lockPath));
        break;
    }
    case LockCase::DeadHolder: {
        // A child takes the lock and dies without letting go, as a crashed copy would.
        holder = ::fork();
        if (holder == 0) {
            // _exit runs no destructors, so this object never lets go of the lock; only the end of
            // the process does.
            platform::InstanceLock lock(lockPath);
            QString problem;
            ::_exit(lock.tryTake(&problem) == platform::InstanceLock::Outcome::Taken ? 0 : 1);
        }
        int status = -1;
        QCOMPARE(::waitpid(holder, &status, 0), holder);
        // Makes sure the child did have the lock before it died, or the row would prove nothing
        // about stale locks.
        QCOMPARE(WEXITSTATUS(status), 0);
        break;
    }
    case LockCase::LiveHolder: {
        // Through ready the child reports in one byte whether it got the lock; release keeps it
        // alive until the test closes its own end.
        int ready[2];
        int release[2];
        QCOMPARE(::pipe(ready), 0);
        QCOMPARE(::pipe(release), 0);
        holder = ::fork();
        // Each side closes the ends it does not use. A child that kept release[1] open would never
        // see the end of file on its own read, and releaseChild() would wait forever.
        if (holder == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            platform::InstanceLock lock(lockPath);
            QString problem;
            const char taken =
                lock.tryTake(&problem) == platform::InstanceLock::Outcome::Taken ? 'y' : 'n';
            [[maybe_unused]] const ssize_t written = ::write(ready[1], &taken, 1);
            char ignored;
            [[maybe_unused]] const ssize_t read = ::read(release[0], &ignored, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        // Stored before the next checks, so that cleanup() ends the child even when one of them
        // fails and leaves the function.
        m_child = holder;
        m_release = release[1];
        char taken = 0;
        // Waits until the child has tried the lock. Should the child die first, its end closes and
        // read returns 0 instead of 1.
        QCOMPARE(::read(ready[0], &taken, 1), ssize_t(1));
        ::close(ready[0]);
        QCOMPARE(taken, 'y');
        break;
    }
    }
    // Keeps the type bits only, taken before the copy starts, so that the same look afterwards
    // shows whether the object was replaced.
    const mode_t plantedType = modeOf(lockPath) & S_IFMT;

    if (!inForce) {
        QTest::ignoreMessage(QtWarningMsg, kWithoutTheRule);
    }
    // A start that blocks on what was planted must fail the row, not hang the suite.
    ::alarm(60);
    platform::SingleInstance copy(QStringLiteral("tst-lock"));
    QCOMPARE(copy.anotherInstanceRunning(), otherRunning);
    ::alarm(0);
    // Separates the two ways of finding nobody: after a dead holder the rule is in force, after a
    // planted object it is not.
    QCOMPARE(copy.ruleInForce(), inForce);

    if (holder > 0) {
        // Taken over from the dead, kept by the living: the file names who holds it.
        QFile lock(lockPath);
        QVERIFY(lock.open(QIODevice::ReadOnly));
        // The first line is the holder's process id in decimal. Text that is no number becomes 0,
        // which matches neither process.
        const qint64 named = lock.readLine().trimmed().toLongLong();
        QCOMPARE(named, lockCase == LockCase::DeadHolder ? qint64(::getpid()) : qint64(holder));
    } else {
        // What was planted is left as it was, and nothing is written through it.
        QCOMPARE(modeOf(lockPath) & S_IFMT, plantedType);
        if (lockCase == LockCase::SymlinkToAFile) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("keep me\n"));
        }
        // With a dangling link, creating the lock through the link would bring the target into
        // being; only the row that made it may have it.
        QVERIFY(!QFileInfo::exists(target) || lockCase == LockCase::SymlinkToAFile);
    }
#endif
}

void TestSingleInstance::pictureReachesTheRunningCopy_data() {
    QTest::addColumn<QString>("given");
    QTest::addRow("relative to the second copy's working folder")
        << QStringLiteral("charts/LIN UPPER.BMP");
    QTest::addRow("absolute") << QStringLiteral("/data/plots/lin.wmf");
    // From a working folder /w this has to arrive as /w/old/lin.jpg: made absolute first, then
    // freed of its dot parts.
    QTest::addRow("with dot-dot parts") << QStringLiteral("charts/../old/./lin.jpg");
    QTest::addRow("Japanese name") << QStringLiteral("グラフ 第1図.jpg");
}

void TestSingleInstance::pictureReachesTheRunningCopy() {
    QFETCH(QString, given);
    platform::SingleInstance first(QStringLiteral("tst-handoff"));
    QVERIFY(!first.anotherInstanceRunning());
    QSignalSpy requested(&first, &platform::SingleInstance::pictureRequested);

    platform::SingleInstance second(QStringLiteral("tst-handoff"));
    QVERIFY(second.anotherInstanceRunning());
    bool accepted = false;
    // The call waits for the answer of first, which this thread's event loop serves. Made on this
    // thread, it would hold up the very answer it waits for.
    std::unique_ptr<QThread> sender(
        QThread::create([&] { accepted = second.sendToRunningCopy(given, 10000); }));
    sender->start();
    QVERIFY(requested.wait(10000));
    // This wait handles no events, so the acceptance must already have been sent by the time the
    // signal has been seen.
    QVERIFY(sender->wait(10000));
    QVERIFY(accepted);
    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.first().first().toString(),
             QDir::cleanPath(QDir::current().absoluteFilePath(given)));
}

void TestSingleInstance::noPictureNoRunningCopyNothingSent() {
    platform::SingleInstance first(QStringLiteral("tst-nothing"));
    QVERIFY(!first.anotherInstanceRunning());
    QSignalSpy requested(&first, &platform::SingleInstance::pictureRequested);
    platform::SingleInstance second(QStringLiteral("tst-nothing"));
    QVERIFY(second.anotherInstanceRunning());
    // A second copy without a picture leaves the running one alone.
    QVERIFY(!second.sendToRunningCopy(QString()));
    // The running copy itself has nobody to send to.
    QVERIFY(!first.sendToRunningCopy(QStringLiteral("/x.bmp")));
    // With nobody listening, sending fails rather than waits.
    QVERIFY(!platform::sendPictureToRunningCopy(
        QDir(runtime()).filePath(QStringLiteral("nobody.socket")), QStringLiteral("/x.bmp"),
        10000));
    QCOMPARE(requested.size(), 0);
}

void TestSingleInstance::badMessagesAreIgnored_data() {
    QTest::addColumn<QByteArray>("bytes");
    // Whether only the read timeout can tell: the client stays, silent, after sending bytes.
    QTest::addColumn<bool>("waitsForTimeout");
    const QByteArray path = QByteArrayLiteral("/data/lin.bmp");
    QTest::addRow("garbage") << QByteArray("\x89PNG\r\n\x1a\n garbage garbage", 24) << false;
    // Only the last character of the magic differs. Size and path are good, so nothing else can
    // cause the refusal.
    QTest::addRow("wrong magic") << frame(QByteArrayLiteral("QVP2"), quint32(path.size()), path)
                                 << false;
    // The claimed size has to be reason enough. With false in the last column the read timeout is
    // ten minutes, far beyond the ten seconds the client waits to be dropped.
    QTest::addRow("size over the cap")
        << frame(QByteArrayLiteral("QVP1"), quint32(platform::handoff::kMaxPayload + 1),
                 QByteArray(4096, 'a'))
        << false;
    // Read as a signed 32-bit number this size is -1, which a signed comparison with the cap would
    // let through.
    QTest::addRow("size of 4 GiB - 1")
        << frame(QByteArrayLiteral("QVP1"), 0xffffffffu, path) << false;
    QTest::addRow("size zero") << frame(QByteArrayLiteral("QVP1"), 0, {}) << false;
    QTest::addRow("invalid UTF-8") << frameFor(QByteArray("/data/\xff\xfe.bmp")) << false;
    QTest::addRow("relative path") << frameFor(QByteArrayLiteral("data/lin.bmp")) << false;
    // The explicit length keeps what follows the NUL: 6 bytes of /data/, the NUL itself and 7
    // bytes of lin.bmp make 14.
    QTest::addRow("path with a NUL") << frameFor(QByteArray("/data/\0lin.bmp", 14)) << false;
    // Ten bytes are the 4 of the magic, the 4 of the size and only 2 of the 13 path bytes
    // announced.
    QTest::addRow("message cut short, client waits") << frameFor(path).left(10) << true;
    QTest::addRow("header cut short, client waits") << QByteArrayLiteral("QVP") << true;
    QTest::addRow("silent client") << QByteArray() << true;
}

void TestSingleInstance::badMessagesAreIgnored() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, waitsForTimeout);
    const QString socketPath = QDir(runtime()).filePath(QStringLiteral("tst-bad.socket"));
    platform::PictureHandoffServer server(socketPath);
    // Where the content alone is to blame, no timeout may do the work instead.
    server.setReadTimeout(waitsForTimeout ? 200 : 600000);
    QString problem;
    QVERIFY2(server.listen(&problem), qPrintable(problem));
    QSignalSpy requested(&server, &platform::PictureHandoffServer::pictureRequested);

    QLocalSocket client;
    QSignalSpy dropped(&client, &QLocalSocket::disconnected);
    client.connectToServer(socketPath);
    QVERIFY(client.waitForConnected(10000));
    client.write(bytes);
    client.flush();
    // The drop may already have been signalled while the client was writing. wait() sees only new
    // signals, so it is called just when none has been recorded.
    if (dropped.isEmpty()) {
        QVERIFY(dropped.wait(10000));
    }
    QCOMPARE(client.bytesAvailable(), qint64(0)); // no acceptance was sent
    QCOMPARE(requested.size(), 0);

    // The server still takes a good message afterwards.
    QVERIFY(sendFromAnotherThread(socketPath, QStringLiteral("/data/next.bmp")));
    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.first().first().toString(), QStringLiteral("/data/next.bmp"));
}

void TestSingleInstance::silentClientHoldsUpNobody() {
    const QString socketPath = QDir(runtime()).filePath(QStringLiteral("tst-silent.socket"));
    platform::PictureHandoffServer server(socketPath);
    // Ten minutes outlast the test, so no timeout can clear the idle clients away: the picture
    // below gets through only if clients are served side by side.
    server.setReadTimeout(600000);
    QString problem;
    QVERIFY2(server.listen(&problem), qPrintable(problem));
    QSignalSpy requested(&server, &platform::PictureHandoffServer::pictureRequested);

    QLocalSocket silent;
    silent.connectToServer(socketPath);
    QVERIFY(silent.waitForConnected(10000));
    QLocalSocket halfway;
    halfway.connectToServer(socketPath);
    QVERIFY(halfway.waitForConnected(10000));
    // Twelve bytes are the complete header and 4 of the 15 path bytes, so the server knows the
    // size and is left waiting for the rest.
    halfway.write(frameFor(QByteArrayLiteral("/data/never.bmp")).left(12));
    halfway.flush();

    QVERIFY(sendFromAnotherThread(socketPath, QStringLiteral("/data/meanwhile.bmp")));
    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.first().first().toString(), QStringLiteral("/data/meanwhile.bmp"));
}

void TestSingleInstance::heldConnectionsMakeRoomOldestFirst_data() {
    QTest::addColumn<int>("silent");
    QTest::addRow("one past the cap") << platform::handoff::kMaxOpenConnections + 1;
    // oldestKept below works out as 1 in the row above, and here as 200 less the cap, so a whole
    // run of early clients has to go.
    QTest::addRow("200 silent clients") << 200;
}

void TestSingleInstance::heldConnectionsMakeRoomOldestFirst() {
#ifndef Q_OS_UNIX
    QSKIP("counts the server's descriptors on Unix");
#else
    QFETCH(int, silent);
    const QString socketPath = QDir(runtime()).filePath(QStringLiteral("tst-held.socket"));
    platform::PictureHandoffServer server(socketPath);
    server.setReadTimeout(600000);
    QString problem;
    QVERIFY2(server.listen(&problem), qPrintable(problem));
    QSignalSpy requested(&server, &platform::PictureHandoffServer::pictureRequested);

    // Plain descriptors, so that ended() can look at any client directly, without socket events on
    // the client side.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, QFile::encodeName(socketPath).constData(),
                 sizeof address.sun_path - 1);
    std::vector<int> clients;
    // A failed check returns from the function at once; the guard closes the descriptors on that
    // way out too.
    const auto closeClients = qScopeGuard([&] {
        for (const int descriptor : clients) {
            ::close(descriptor);
        }
    });
    for (int i = 0; i < silent; ++i) {
        const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
        QVERIFY(descriptor >= 0);
        clients.push_back(descriptor);
        QCOMPARE(::connect(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        // One at a time, so the server takes them in this order.
        QTRY_COMPARE(server.openConnections(),
                     std::min(i + 1, platform::handoff::kMaxOpenConnections));
    }
    // recv gives 0 once the server has hung up. On an open connection with nothing to read,
    // MSG_DONTWAIT makes it return -1 at once instead of blocking.
    const auto ended = [](int descriptor) {
        char byte = 0;
        return ::recv(descriptor, &byte, 1, MSG_DONTWAIT) == 0;
    };
    // Over the cap, the earliest went first.
    const int oldestKept = silent - platform::handoff::kMaxOpenConnections;
    // One client past the cap makes oldestKept 1: client 0 must be gone and client 1 still there.
    // The hang-up may take a moment to arrive, hence the repeated try.
    QTRY_VERIFY(ended(clients[oldestKept - 1]));
    QVERIFY(!ended(clients[oldestKept]));
    // The one that speaks counts as the newest, whatever its age.
    QCOMPARE(::send(clients[oldestKept], "QV", 2, MSG_NOSIGNAL), ssize_t(2));
    // Lets the server read the two bytes now, so this client already counts as the newest when the
    // next connection forces a choice.
    QCoreApplication::processEvents();

    // One more connection while the server is full, so it has to end another client to take this
    // one.
    QVERIFY(sendFromAnotherThread(socketPath, QStringLiteral("/data/through.bmp")));
    QCOMPARE(requested.size(), 1);
    QCOMPARE(requested.first().first().toString(), QStringLiteral("/data/through.bmp"));
    QVERIFY(server.openConnections() <= platform::handoff::kMaxOpenConnections);

    // The hand-over made room by ending the longest idle; the newest and the one that spoke
    // are still open.
    QTRY_VERIFY(ended(clients[oldestKept + 1]));
    QVERIFY(!ended(clients[oldestKept]));
    QVERIFY(!ended(clients.back()));
#endif
}

void TestSingleInstance::socketFileGoesWithTheServer() {
#ifndef Q_OS_UNIX
    QSKIP("socket files exist on Unix only");
#else
    const QString socketPath = QDir(runtime()).filePath(QStringLiteral("tst-tidy.socket"));
    QString problem;
    {
        platform::PictureHandoffServer server(socketPath);
        QVERIFY2(server.listen(&problem), qPrintable(problem));
        // Shows that the server did create a socket at this path, so its absence after the scope
        // means something.
        QVERIFY(S_ISSOCK(modeOf(socketPath)));
    }
    QVERIFY(!QFileInfo::exists(socketPath));
    // A name taken by something else meanwhile is not the server's to remove.
    {
        platform::PictureHandoffServer server(socketPath);
        QVERIFY2(server.listen(&problem), qPrintable(problem));
        // A plain file takes over the name while the server still runs. At the end of the scope
        // planted is closed first, and then the server's destructor must notice that the name no
        // longer belongs to its socket.
        QVERIFY(QFile::remove(socketPath));
        QFile planted(socketPath);
        QVERIFY(planted.open(QIODevice::WriteOnly));
    }
    QVERIFY(QFileInfo::exists(socketPath));
    QVERIFY(QFile::remove(socketPath));
#endif
}

void TestSingleInstance::staleSocketOfADeadCopyIsReplaced() {
#ifndef Q_OS_UNIX
    QSKIP("socket files exist on Unix only");
#else
    // A copy that was killed leaves its socket file; the next copy to hold the lock listens
    // there again. Anything but a socket at that name is left alone.
    const QString socketPath = platform::SingleInstance::socketPath(QStringLiteral("tst-stale"));
    {
        const int descriptor = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, QFile::encodeName(socketPath).constData(),
                     sizeof address.sun_path - 1);
        // bind creates the socket file and closing the descriptor does not remove it, which leaves
        // the same trace as a killed copy.
        QCOMPARE(::bind(descriptor, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);
        ::close(descriptor);
    }
    QVERIFY(S_ISSOCK(modeOf(socketPath)));
    platform::SingleInstance first(QStringLiteral("tst-stale"));
    QVERIFY(!first.anotherInstanceRunning());
    QSignalSpy requested(&first, &platform::SingleInstance::pictureRequested);
    // Getting through proves that the old file was replaced: nobody listens behind the one bound
    // above.
    QVERIFY(sendFromAnotherThread(socketPath, QStringLiteral("/data/after.bmp")));
    QCOMPARE(requested.size(), 1);
    // Group and others have no rights on the new socket, whatever the mode of the old file was.
    QCOMPARE(modeOf(socketPath) & 0077, mode_t(0));

    const QString plantedPath = platform::SingleInstance::socketPath(QStringLiteral("tst-file"));
    QFile planted(plantedPath);
    QVERIFY(planted.open(QIODevice::WriteOnly));
    planted.write("data");
    planted.close();
    // The warning is required, not merely tolerated. The copy cannot listen at this name but still
    // runs and holds its lock.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("cannot pass")));
    platform::SingleInstance other(QStringLiteral("tst-file"));
    QVERIFY(!other.anotherInstanceRunning());
    // Still the four bytes written above, so the file was neither emptied nor replaced.
    QCOMPARE(QFileInfo(plantedPath).size(), qint64(4));
#endif
}

void TestSingleInstance::otherUserCannotReachTheLockOrTheSocket() {
#ifndef Q_OS_UNIX
    QSKIP("checked through user ids on Unix");
#else
    if (::geteuid() != 0) {
        QSKIP("acting as another user needs root");
    }
    platform::SingleInstance first(QStringLiteral("tst-other"));
    QVERIFY(!first.anotherInstanceRunning());
    QSignalSpy requested(&first, &platform::SingleInstance::pictureRequested);
    const QString socketPath = platform::SingleInstance::socketPath(QStringLiteral("tst-other"));
    // The runtime folder is open to its owner only, so the other user cannot even reach the
    // socket's name.
    QVERIFY(!otherUserCanConnect(socketPath));
    // Even with the folder opened up, the socket itself lets only its owner in.
    QVERIFY(chmodTo(runtime(), 0711));
    QVERIFY(!otherUserCanConnect(socketPath));
    // And with the socket opened up too, the running copy still hears nobody but its user.
    QVERIFY(chmodTo(socketPath, 0777));
    // The message is well formed, which leaves the sender's user id as the only ground for
    // dropping it.
    const QByteArray path = QByteArrayLiteral("/data/theirs.bmp");
    QCOMPARE(
        otherUserSends(socketPath, frame(QByteArrayLiteral("QVP1"), quint32(path.size()), path)),
        0);
    QCOMPARE(requested.size(), 0);
    // The same socket with the same modes takes a picture from its own user, so the refusal was
    // not due to a server that had stopped answering.
    QVERIFY(sendFromAnotherThread(socketPath, QStringLiteral("/data/mine.bmp")));
    QCOMPARE(requested.size(), 1);
#endif
}

void TestSingleInstance::secondProcessHandsItsPictureToTheFirst_data() {
    QTest::addColumn<bool>("firstCopyDiedBefore");
    QTest::addRow("first copy running") << false;
    QTest::addRow("an earlier first copy was killed, leaving its lock and socket") << true;
}

void TestSingleInstance::secondProcessHandsItsPictureToTheFirst() {
#ifndef Q_OS_UNIX
    QSKIP("the copies find their folder through XDG_RUNTIME_DIR, which only Unix reads");
#else
    QFETCH(bool, firstCopyDiedBefore);
    // Two real processes of this executable, each one copy of a program (see main below);
    // the second runs in a working folder of its own and names its picture relative to it.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
    // Hides the function of the same name above. This one passes on the display that init() has
    // set, so both copies share it.
    const auto startCopy = [&](QProcess &copy, const QStringList &arguments) {
        copy.setProcessEnvironment(environment);
        copy.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        copy.start(QCoreApplication::applicationFilePath(),
                   QStringList{QStringLiteral("--copy"), QStringLiteral("tst-process")} +
                       arguments);
    };
    // A copy prints this line only after it has the lock and its socket, so reading it means the
    // next copy can hand over at once.
    const auto waitUntilListening = [](QProcess &copy) {
        return copy.waitForReadyRead(30000) && copy.readLine() == "listening\n";
    };
    if (firstCopyDiedBefore) {
        QProcess earlier;
        startCopy(earlier, {});
        QVERIFY(waitUntilListening(earlier));
        // On Unix this is SIGKILL, which gives the copy no chance to tidy up; the check below
        // confirms that the socket file stayed.
        earlier.kill();
        QVERIFY(earlier.waitForFinished(30000));
        QVERIFY(
            QFileInfo::exists(platform::SingleInstance::socketPath(QStringLiteral("tst-process"))));
    }
    QProcess first;
    startCopy(first, {});
    QVERIFY(waitUntilListening(first));

    const QString workingFolder = QDir(m_temp->path()).filePath(QStringLiteral("elsewhere"));
    QVERIFY(QDir().mkpath(workingFolder));
    QProcess second;
    // Has to be set before the start. The relative picture name then belongs to this folder, not
    // to the one the test runs in.
    second.setWorkingDirectory(workingFolder);
    startCopy(second, {QStringLiteral("charts/グラフ.BMP")});
    QVERIFY(second.waitForFinished(30000));
    QCOMPARE(second.exitCode(), 0); // accepted

    // The first copy ends by itself after printing the one picture it was handed.
    QVERIFY(first.waitForFinished(30000));
    // waitUntilListening has already taken the first line, so the path is all that is left to
    // read.
    QCOMPARE(QString::fromUtf8(first.readAll()).trimmed(),
             QDir(workingFolder).absoluteFilePath(QStringLiteral("charts/グラフ.BMP")));
    QCOMPARE(first.exitCode(), 0);
#endif
}

void TestSingleInstance::oneCopyPerDisplay_data() {
    QTest::addColumn<QString>("firstDisplay");
    QTest::addColumn<QString>("secondDisplay");
    QTest::addColumn<bool>("sameCopy");
    QTest::addRow("the same display") << u":5"_qs << u":5"_qs << true;
    // The number after the dot is a screen of the same X server, so :5 and :5.1 must lead to one
    // lock.
    QTest::addRow("another screen of the same display") << u":5"_qs << u":5.1"_qs << true;
    QTest::addRow("the same display named by its socket") << u":5"_qs << u"unix:5"_qs << true;
    QTest::addRow("another display") << u":5"_qs << u":6"_qs << false;
    // The display number alone does not decide: the host in front of it counts too.
    QTest::addRow("a display of another host") << u":5"_qs << u"far.example:5"_qs << false;
    QTest::addRow("a forwarded display") << u"localhost:10.0"_qs << u"localhost:11.0"_qs << false;
}

void TestSingleInstance::oneCopyPerDisplay() {
    QFETCH(QString, firstDisplay);
    QFETCH(QString, secondDisplay);
    QFETCH(bool, sameCopy);
    qputenv("DISPLAY", firstDisplay.toLocal8Bit());
    platform::SingleInstance first(QStringLiteral("tst-display"));
    QVERIFY(!first.anotherInstanceRunning());
    // The first copy has taken its lock by now, so the change affects only the second one.
    qputenv("DISPLAY", secondDisplay.toLocal8Bit());
    platform::SingleInstance second(QStringLiteral("tst-display"));
    QCOMPARE(second.anotherInstanceRunning(), sameCopy);
    // Either way the lock and the socket stay in the private folder.
    QVERIFY(platform::SingleInstance::lockFilePath(QStringLiteral("tst-display"))
                .startsWith(runtime() + QLatin1Char('/')));
}

void TestSingleInstance::copiesOnOtherDisplaysRunSideBySide_data() {
    QTest::addColumn<QString>("firstDisplay");
    QTest::addColumn<QString>("secondDisplay");
    QTest::addColumn<QString>("firstWayland");
    QTest::addColumn<QString>("secondWayland");
    QTest::addColumn<bool>("withRuntimeFolder");
    // Whether the second copy's picture is expected to go to the first, which is so just where
    // both rows' displays are the same.
    QTest::addColumn<bool>("handed");
    QTest::addRow("the same X display")
        << u":5"_qs << u":5"_qs << QString() << QString() << true << true;
    QTest::addRow("two X displays")
        << u":5"_qs << u":6"_qs << QString() << QString() << true << false;
    QTest::addRow("two X displays, no runtime folder")
        << u":5"_qs << u":6"_qs << QString() << QString() << false << false;
    QTest::addRow("the same X display, no runtime folder")
        << u":5"_qs << u":5.0"_qs << QString() << QString() << false << true;
    // An empty name means unset, so these two copies differ in WAYLAND_DISPLAY alone.
    QTest::addRow("two Wayland displays")
        << QString() << QString() << u"wayland-0"_qs << u"wayland-1"_qs << true << false;
}

void TestSingleInstance::copiesOnOtherDisplaysRunSideBySide() {
#ifndef Q_OS_UNIX
    QSKIP("the copies find their folder through XDG_RUNTIME_DIR, which only Unix reads");
#else
    QFETCH(QString, firstDisplay);
    QFETCH(QString, secondDisplay);
    QFETCH(QString, firstWayland);
    QFETCH(QString, secondWayland);
    QFETCH(bool, withRuntimeFolder);
    QFETCH(bool, handed);
    // Both copies share the user's runtime folder, or both go without one and meet in the
    // temporary folder.
    QProcessEnvironment firstEnvironment = copyEnvironment(firstDisplay, firstWayland);
    QProcessEnvironment secondEnvironment = copyEnvironment(secondDisplay, secondWayland);
    // Pointers, because a braced list of the objects themselves would hold copies and the changes
    // would be lost.
    for (QProcessEnvironment *environment : {&firstEnvironment, &secondEnvironment}) {
        if (withRuntimeFolder) {
            environment->insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        } else {
            // Both copies inherit the TMPDIR set by init(), so the fallback folder they share lies
            // inside m_temp.
            environment->remove(QStringLiteral("XDG_RUNTIME_DIR"));
        }
    }
    QProcess first;
    startCopy(first, firstEnvironment, QStringLiteral("tst-displays"));
    QVERIFY(first.waitForReadyRead(30000));
    QCOMPARE(first.readLine(), QByteArray("listening\n"));

    QProcess second;
    startCopy(second, secondEnvironment, QStringLiteral("tst-displays"),
              QStringLiteral("/charts/second.bmp"));
    if (handed) {
        QVERIFY(second.waitForFinished(30000));
        // runAsCopy() returns 0 only for an accepted picture; 2 would mean it opened the picture
        // itself.
        QCOMPARE(second.exitCode(), 0);
        QVERIFY(first.waitForFinished(30000));
        QCOMPARE(QString::fromUtf8(first.readAll()).trimmed(), u"/charts/second.bmp"_qs);
    } else {
        // The second copy runs on its own display with its own picture, and the first hears
        // nothing of it.
        QVERIFY(second.waitForReadyRead(30000));
        QByteArray said = second.readAll();
        // Output may arrive in pieces. The copy writes its opened line before listening, so once
        // the latter is here the former is too.
        while (!said.contains("listening\n") && second.waitForReadyRead(30000)) {
            said += second.readAll();
        }
        QVERIFY2(said.contains("listening\n"), said.constData());
        QVERIFY(said.contains("opened /charts/second.bmp\n"));
        // Its only line has been read, so any byte here would be a picture handed over by mistake,
        // after which it would also have quit.
        QCOMPARE(first.bytesAvailable(), qint64(0));
        QCOMPARE(first.state(), QProcess::Running);
        second.kill();
        second.waitForFinished(30000);
    }
    // In the handed rows the copy has already ended and this does nothing.
    first.kill();
    first.waitForFinished(30000);
#endif
}

void TestSingleInstance::handOverWaitsForTheHolderToListen_data() {
    QTest::addColumn<Holder>("holder");
    // Carried as an int, so this nested enum needs no metatype declaration of its own.
    QTest::addColumn<int>("outcome");
    QTest::addRow("the holder listens a moment after taking the lock")
        << Holder::ListensLater << int(platform::SingleInstance::Handover::Accepted);
    QTest::addRow("the holder never listens")
        << Holder::NeverListens << int(platform::SingleInstance::Handover::Failed);
    QTest::addRow("the holder ends before it listens")
        << Holder::EndsBeforeListening
        << int(platform::SingleInstance::Handover::BecameRunningCopy);
}

void TestSingleInstance::handOverWaitsForTheHolderToListen() {
    QFETCH(Holder, holder);
    QFETCH(int, outcome);
    const QString name = QStringLiteral("tst-gap");
    // The running copy between its two steps: the lock taken, the socket not yet open.
    auto lock =
        std::make_unique<platform::InstanceLock>(platform::SingleInstance::lockFilePath(name));
    QString problem;
    QCOMPARE(lock->tryTake(&problem), platform::InstanceLock::Outcome::Taken);
    platform::PictureHandoffServer server(platform::SingleInstance::socketPath(name));
    QSignalSpy requested(&server, &platform::PictureHandoffServer::pictureRequested);

    platform::SingleInstance second(name);
    QVERIFY(second.anotherInstanceRunning());
    // Atomic because in two of the three rows the sender thread writes it.
    std::atomic_int result{-1};
    if (holder == Holder::EndsBeforeListening) {
        // The second copy tries on this thread, as the program does, so that what it listens
        // on afterwards is served here; the holder ends from a thread of its own.
        std::thread ending([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            // Lets go of the lock without ever having listened, so the second copy finds no socket
            // but can now take the lock itself.
            lock.reset();
        });
        result = int(second.handOver(QStringLiteral("/data/late.bmp"), 20000));
        // A std::thread destroyed without being joined would end the whole program.
        ending.join();
    } else {
        std::unique_ptr<QThread> sender(QThread::create([&] {
            // The row that never listens is bound to use up its limit, so it gets only 1.5
            // seconds; the other has room for the 300 ms delay.
            result = int(second.handOver(QStringLiteral("/data/late.bmp"),
                                         holder == Holder::NeverListens ? 1500 : 20000));
        }));
        sender->start();
        // The holder's next step comes while the second copy is trying.
        if (holder == Holder::ListensLater) {
            // Fires inside the event loop of qWaitFor, on the thread the server belongs to, so the
            // second copy spends its first 300 ms with nobody to connect to.
            QTimer::singleShot(300, &server, [&] {
                QString listenProblem;
                QVERIFY(server.listen(&listenProblem));
            });
        }
        QVERIFY(QTest::qWaitFor([&] { return sender->isFinished(); }, 30000));
    }
    QCOMPARE(result.load(), outcome);
    // This server listens in one row only; elsewhere a picture reaching it would be wrong.
    QCOMPARE(requested.size(), holder == Holder::ListensLater ? 1 : 0);
    if (holder == Holder::EndsBeforeListening) {
        // The second copy is the running copy now, and takes a third copy's picture.
        QVERIFY(!second.anotherInstanceRunning());
        QSignalSpy handed(&second, &platform::SingleInstance::pictureRequested);
        platform::SingleInstance third(name);
        QVERIFY(third.anotherInstanceRunning());
        // Served by this thread, since handOver() ran here and the socket it opened belongs to
        // this event loop.
        QVERIFY(sendFromAnotherThread(platform::SingleInstance::socketPath(name),
                                      QStringLiteral("/data/third.bmp")));
        QCOMPARE(handed.size(), 1);
    }
}

void TestSingleInstance::twoCopiesStartedAtOnceLoseNoPicture() {
#ifndef Q_OS_UNIX
    QSKIP("the copies find their folder through XDG_RUNTIME_DIR, which only Unix reads");
#else
    QProcessEnvironment environment = copyEnvironment(u":5"_qs, QString());
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
    // Which copy gets the lock, and how far it is when the other one looks, varies from start to
    // start, so one round would show little.
    constexpr int kRounds = 20;
    for (int round = 0; round < kRounds; ++round) {
        // A name of its own keeps each round clear of locks and sockets left by the copies killed
        // before.
        const QString lockName = QStringLiteral("tst-race-%1").arg(round);
        const QString pictures[] = {QStringLiteral("/round%1/a.bmp").arg(round),
                                    QStringLiteral("/round%1/b.bmp").arg(round)};
        QProcess copies[2];
        for (int i = 0; i < 2; ++i) {
            startCopy(copies[i], environment, lockName, pictures[i]);
        }
        // Every picture is either handed to the running copy or opened by its own copy.
        QByteArray said[2];
        // A handed picture stands alone on its line, so it must open the output or follow a line
        // break; a picture a copy opened itself follows the word opened. Either copy's output may
        // hold it.
        const auto shown = [&](const QString &picture) {
            const QByteArray handed = picture.toUtf8() + '\n';
            const QByteArray opened = "opened " + handed;
            for (const QByteArray &output : said) {
                if (output.startsWith(handed) || output.contains('\n' + handed) ||
                    output.contains(opened)) {
                    return true;
                }
            }
            return false;
        };
        const bool allShown = QTest::qWaitFor(
            [&] {
                for (int i = 0; i < 2; ++i) {
                    // readAll() empties the copy's buffer, so the pieces are appended and the
                    // whole text is searched each time.
                    said[i] += copies[i].readAll();
                }
                return shown(pictures[0]) && shown(pictures[1]);
            },
            30000);
        // A running copy that was handed nothing would wait on for ever, so both are ended before
        // the check below can leave the function.
        for (QProcess &copy : copies) {
            copy.kill();
            copy.waitForFinished(30000);
        }
        QVERIFY2(allShown,
                 qPrintable(QStringLiteral("round %1: %2 | %3")
                                .arg(round)
                                .arg(QString::fromUtf8(said[0]), QString::fromUtf8(said[1]))));
    }
#endif
}

namespace {

// One copy of a program, for the tests with real processes: the running copy says
// "listening" and "opened" with its own picture, prints the first picture it is handed and
// ends; a later copy hands its picture over and ends with 0 when it was accepted, or says
// "opened" with it and ends with 2 when nobody took it.
int runAsCopy(int argc, char *argv[]) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    // Index 0 is the program and 1 is --copy. value() gives an empty string when no picture was
    // passed, which counts as none.
    const QString picture = arguments.value(3);
    platform::SingleInstance instance(arguments.value(2));
    if (instance.anotherInstanceRunning()) {
        using Handover = platform::SingleInstance::Handover;
        switch (instance.handOver(picture, 10000)) {
        case Handover::Accepted:
            return 0;
        case Handover::NoPicture:
            return 1;
        case Handover::Failed:
            std::fputs(("opened " + picture.toUtf8() + '\n').constData(), stdout);
            std::fflush(stdout);
            return 2;
        // The holder ended in the meantime and this copy now has the lock, so it leaves the switch
        // and goes on below as the running copy.
        case Handover::BecameRunningCopy:
            break;
        }
    }
    if (!picture.isEmpty()) {
        std::fputs(("opened " + picture.toUtf8() + '\n').constData(), stdout);
    }
    // Connected before listening is announced, because a test may hand over a picture as soon as
    // it has read that line.
    QObject::connect(&instance, &platform::SingleInstance::pictureRequested, &app,
                     [&app](const QString &path) {
                         std::fputs((path.toUtf8() + '\n').constData(), stdout);
                         std::fflush(stdout);
                         app.quit();
                     });
    std::fputs("listening\n", stdout);
    // Standard output is a pipe here and so is buffered; without the flush the test would wait for
    // a line still held inside this process. It also sends out the opened line written above.
    std::fflush(stdout);
    return app.exec();
}

} // namespace

int main(int argc, char *argv[]) {
    // The count makes sure a lock name follows. The choice comes before any application object is
    // built, since runAsCopy() makes its own.
    if (argc > 2 && std::strcmp(argv[1], "--copy") == 0) {
        return runAsCopy(argc, argv);
    }
    QCoreApplication app(argc, argv);
    TestSingleInstance test;
    // Does by hand what the QTEST main macros would do, as this main has to serve the copies too.
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_singleinstance.moc"
