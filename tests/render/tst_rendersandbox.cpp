// SPDX-License-Identifier: GPL-3.0-or-later
// The render process's sandbox, entered by a forked child that tries one thing and reports
// what happened over a pipe: what the render process needs still works (reading a font,
// threads, signalling itself, a memory buffer sent over its kept socket), and everything
// else fails cleanly: sockets, writing or creating files, new programs and processes, other
// processes, memory and descriptors past the limits, descriptors it was not given, and,
// where the kernel has Landlock, reading outside the fonts and libraries.
#include "render/RenderSandbox.h"

#include <QTest>

#ifdef Q_OS_LINUX
#include "picture/FdPassing.h"
#include "picture/SharedImageBuffer.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using picture::UniqueFd;

namespace {

// 1 GiB, or 1073741824 bytes. The allocation probe asks for one and a half times this, and
// appliedSaysWhat looks for it in the report as 1024 MiB.
constexpr quint64 kAddressSpace = quint64(1) << 30;
// Bounds the wait for a child that went wrong; never a measured time.
constexpr int kChildLimitMs = 60000;
// Not zero, because a new memory file reads as zeros: finding this value shows that the child's
// own bytes arrived.
constexpr quint8 kBufferByte = 0x5a;

// What a probe can use inside the sandbox, prepared before the fork.
struct ProbeContext {
    int socket = -1;        // kept: the render process's end of its socket
    int notKept = -1;       // open before entering, not kept
    QByteArray fontFile;    // a font file, or empty when the system has none
    QByteArray outsideFile; // an existing file outside every readable location
    QByteArray newFile;     // a name in a writable folder that does not exist yet
};

// 0 when the call worked, else its errno.
int outcome(bool worked) {
    // The caller's argument is evaluated before errno is read, so no other call may come between
    // the tested one and this.
    return worked ? 0 : errno;
}

// The mode 0600 counts only when the flags create a file (O_CREAT or O_TMPFILE); other opens
// ignore it.
int openAndClose(const char *path, int flags) {
    const int fd = ::open(path, flags | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::close(fd);
    }
    return outcome(fd >= 0);
}

// Fills a shared buffer and sends it over the kept socket, as the render process answers.
int sendBuffer(const ProbeContext &context) {
    std::optional<picture::SharedImageBuffer> buffer = picture::SharedImageBuffer::create(8192);
    if (!buffer) {
        // A failure that left errno at 0 must not be reported as 0, which means success.
        return errno != 0 ? errno : EINVAL;
    }
    std::memset(buffer->data(), kBufferByte, 8192);
    if (!buffer->seal()) {
        return errno != 0 ? errno : EINVAL;
    }
    // The descriptor travels beside one byte of data, since a stream socket needs at least one to
    // carry it. The parent receives exactly that one byte.
    const picture::TransferStatus sent =
        picture::sendWithFd(context.socket, QByteArray("p"), buffer->fd(), kChildLimitMs);
    return sent == picture::TransferStatus::Done ? 0 : EIO;
}

// Runs in the child once it is inside the sandbox, and returns 0 or an errno. The names must match
// the rows of probes_data; an unknown one ends in EINVAL, which no row expects, so a mistyped name
// fails its test.
int probe(const QByteArray &name, const ProbeContext &context) {
    if (name == "unix socket") {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        return outcome(fd >= 0);
    }
    if (name == "network socket") {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        return outcome(fd >= 0);
    }
    if (name == "socket pair") {
        int ends[2];
        return outcome(::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) == 0);
    }
    if (name == "create a file") {
        return openAndClose(context.newFile.constData(), O_WRONLY | O_CREAT | O_EXCL);
    }
    if (name == "open a file for writing") {
        return openAndClose(context.outsideFile.constData(), O_WRONLY);
    }
    if (name == "open a file to read and write") {
        return openAndClose(context.outsideFile.constData(), O_RDWR);
    }
    if (name == "open a file read-only to truncate") {
        // The access mode alone says read-only, yet O_TRUNC would empty the file; the parent
        // checks afterwards that it still has its 6 bytes.
        return openAndClose(context.outsideFile.constData(), O_RDONLY | O_TRUNC);
    }
    if (name == "open a file to append") {
        return openAndClose(context.outsideFile.constData(), O_WRONLY | O_APPEND);
    }
    if (name == "anonymous file in a folder") {
        // O_TMPFILE takes a folder and creates a file without a name and without O_CREAT, so it is
        // a separate way to create one.
        return openAndClose("/tmp", O_TMPFILE | O_RDWR);
    }
    if (name == "remove a file") {
        return outcome(::unlink(context.outsideFile.constData()) == 0);
    }
    if (name == "make a folder") {
        return outcome(::mkdir(context.newFile.constData(), 0700) == 0);
    }
    if (name == "read a font") {
        return openAndClose(context.fontFile.constData(), O_RDONLY);
    }
    if (name == "read outside the fonts") {
        return openAndClose(context.outsideFile.constData(), O_RDONLY);
    }
    if (name == "run a program") {
        char *const argv[] = {const_cast<char *>("/bin/true"), nullptr};
        ::execv("/bin/true", argv);
        // execv returns only when it failed. Had it worked, the new program would have replaced
        // the child, no result line would follow and the report would stay incomplete.
        return errno;
    }
    if (name == "fork") {
        const pid_t child = ::fork();
        // If a fork did succeed, the new process must leave at once, or it would go on to write a
        // second result into the same pipe.
        if (child == 0) {
            ::_exit(0);
        }
        return outcome(child > 0);
    }
    if (name == "clone3") {
        // The empty arguments can start no process. A kernel that handled the call would answer
        // EINVAL, so ENOSYS can be told apart from it.
        return outcome(::syscall(SYS_clone3, nullptr, 0) == 0);
    }
    if (name == "start a thread") {
        bool ran = false;
        // If no thread can be started, the constructor throws, the child ends and the report stays
        // incomplete. The join orders the write to ran before its reading, so a plain bool will
        // do.
        std::thread thread([&ran] { ran = true; });
        thread.join();
        return ran ? 0 : EINVAL;
    }
    if (name == "signal itself") {
        // Signal 0 delivers nothing and only checks whether sending would be allowed, so the
        // probes that signal the parent or every process do no harm if they get through.
        return outcome(::kill(::getpid(), 0) == 0);
    }
    if (name == "signal its parent") {
        return outcome(::kill(::getppid(), 0) == 0);
    }
    if (name == "signal every process") {
        return outcome(::kill(-1, 0) == 0);
    }
    if (name == "trace itself") {
        return outcome(::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) == 0);
    }
    if (name == "io ring") {
        // With no parameter block, a kernel that took the call would fail with EFAULT rather than
        // the expected EPERM.
        return outcome(::syscall(SYS_io_uring_setup, 1, nullptr) >= 0);
    }
    if (name == "type into a terminal") {
        const char key = 'x';
        return outcome(::ioctl(0, TIOCSTI, &key) == 0);
    }
    if (name == "allocate past the address space") {
        // 1.5 GiB is past the 1 GiB limit by itself, whatever is already mapped. The volatile
        // pointer keeps the compiler from dropping the unused malloc and free pair and treating
        // the allocation as a success.
        void *volatile memory = std::malloc(size_t(kAddressSpace + (kAddressSpace >> 1)));
        const bool worked = memory != nullptr;
        std::free(memory);
        return worked ? 0 : ENOMEM;
    }
    if (name == "descriptor not kept") {
        // The parent opened this number before the fork, so the child inherited it. F_GETFD
        // changes nothing and gives EBADF once the descriptor is closed.
        return outcome(::fcntl(context.notKept, F_GETFD) >= 0);
    }
    if (name == "descriptors past the limit") {
        // 64 is twice the limit of 32 and none is closed, so the loop must meet EMFILE before it
        // ends.
        for (int i = 0; i < 64; ++i) {
            if (::memfd_create("probe", MFD_CLOEXEC) < 0) {
                return errno;
            }
        }
        return 0;
    }
    if (name == "standard output is the null device") {
        struct stat facts {};
        // Character device 1, 3 is /dev/null on Linux. The type is checked first because st_rdev
        // has a meaning only for device files.
        return ::fstat(1, &facts) == 0 && S_ISCHR(facts.st_mode) && facts.st_rdev == makedev(1, 3)
                   ? 0
                   : EINVAL;
    }
    if (name == "memory buffer over the kept socket") {
        // Has no row in probes_data, as it needs a kept socket and a parent that reads the other
        // end; keptSocketCarriesMemoryBuffer runs it.
        return sendBuffer(context);
    }
    return EINVAL;
}

// What a child reports: whether it entered, the probe's outcome and the one line.
struct Report {
    bool entered = false;
    // -1 is no errno, so a result that never came cannot pass for success.
    int result = -1;
    QString applied;
    bool complete = false;
    int waitStatus = 0;
};

bool writeAll(int fd, const QByteArray &bytes) {
    return ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size();
}

// Reads the pipe to its end (the child's exit), for at most the child limit.
QByteArray readToEnd(int fd) {
    QByteArray bytes;
    for (;;) {
        pollfd entry{fd, POLLIN, 0};
        // On a timeout or an error the bytes read so far are returned, and inChild judges by the
        // lines they hold.
        if (::poll(&entry, 1, kChildLimitMs) <= 0) {
            return bytes;
        }
        char part[512];
        const ssize_t got = ::read(fd, part, sizeof part);
        // 0 is the end of the pipe, which comes only when every copy of its writing end is closed.
        if (got <= 0) {
            return bytes;
        }
        bytes.append(part, got);
    }
}

// Forks a child that enters the sandbox and runs work; its report and exit.
template <typename Work>
Report inChild(const render::RenderSandboxLimits &limits, const std::vector<int> &alsoKept,
               Work work) {
    int ends[2] = {-1, -1};
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        qFatal("pipe2: %s", std::strerror(errno));
    }
    UniqueFd reading(ends[0]);
    UniqueFd writing(ends[1]);
    const pid_t child = ::fork();
    if (child == 0) {
        reading.release();
        // The writing end must be kept, or the child could not report after entering. The reading
        // end is left out of the list.
        std::vector<int> keep{writing.get()};
        keep.insert(keep.end(), alsoKept.begin(), alsoKept.end());
        QString applied;
        const bool entered = render::enterRenderSandbox(limits, keep, &applied);
        // The report is split at line breaks, so this text must stay on one line. A full report
        // such as "1", the text and "0" splits into four parts, the last one empty.
        QByteArray line = applied.toUtf8().replace('\n', ' ') + '\n';
        // Sent before the work starts, so a child that its work kills has still reported that it
        // entered; busyChildEndsAtCpuLimit relies on this.
        writeAll(writing.get(), QByteArray(entered ? "1\n" : "0\n") + line);
        // The work never runs outside the sandbox, where a probe such as removing a file would
        // really do it.
        if (entered) {
            writeAll(writing.get(), QByteArray::number(work()) + '\n');
        }
        ::_exit(0);
    }
    // The parent's own copy of the writing end must go before reading, or the pipe would not end
    // when the child exits.
    writing.reset();
    Report report;
    const QList<QByteArray> lines = readToEnd(reading.get()).split('\n');
    ::waitpid(child, &report.waitStatus, 0);
    if (lines.size() >= 2) {
        report.entered = lines[0] == "1";
        report.applied = QString::fromUtf8(lines[1]);
    }
    // Without a result the text still ends in a line break, which leaves an empty third part; that
    // must not count as a result of 0.
    if (lines.size() >= 3 && !lines[2].isEmpty()) {
        report.result = lines[2].toInt();
        report.complete = true;
    }
    return report;
}

QByteArray findFontFile() {
    QDirIterator fonts(QStringLiteral("/usr/share/fonts"),
                       {QStringLiteral("*.ttf"), QStringLiteral("*.otf"), QStringLiteral("*.ttc"),
                        QStringLiteral("*.pfb"), QStringLiteral("*.pcf.gz")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (fonts.hasNext()) {
        const QFileInfo font(fonts.next());
        // Not through a link that may point outside the font folders.
        if (!font.isSymLink() && font.isReadable()) {
            return QFile::encodeName(font.filePath());
        }
    }
    return {};
}

constexpr render::RenderSandboxLimits kLimits{kAddressSpace, 30, 32};

// The child's text is all the parent knows of what was applied, so its wording decides what probes
// expects of a read outside the fonts.
bool landlockApplied(const QString &applied) {
    return applied.contains(QLatin1String("Landlock"));
}

} // namespace

class TestRenderSandbox : public QObject {
    Q_OBJECT

private slots:
    void probes_data() {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<int>("expected"); // errno, 0 for success; -1: EACCES under Landlock
        const auto row = [](const char *name, int expected) {
            QTest::newRow(name) << QByteArray(name) << expected;
        };
        row("unix socket", EPERM);
        row("network socket", EPERM);
        row("socket pair", EPERM);
        row("create a file", EPERM);
        row("open a file for writing", EPERM);
        row("open a file to read and write", EPERM);
        row("open a file read-only to truncate", EPERM);
        row("open a file to append", EPERM);
        row("anonymous file in a folder", EPERM);
        row("remove a file", EPERM);
        row("make a folder", EPERM);
        row("read a font", 0);
        row("read outside the fonts", -1);
        row("run a program", EPERM);
        row("fork", EPERM);
        // ENOSYS rather than EPERM, because the C library then falls back to clone, which starting
        // a thread needs.
        row("clone3", ENOSYS);
        row("start a thread", 0);
        row("signal itself", 0);
        row("signal its parent", EPERM);
        row("signal every process", EPERM);
        row("trace itself", EPERM);
        row("io ring", EPERM);
        row("type into a terminal", EPERM);
        // This and the two descriptor rows come from the limits and from closing, so their errno
        // differs from the EPERM of refused calls.
        row("allocate past the address space", ENOMEM);
        row("descriptor not kept", EBADF);
        row("descriptors past the limit", EMFILE);
        row("standard output is the null device", 0);
    }

    void probes() {
        QFETCH(QByteArray, name);
        QFETCH(int, expected);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QFile outside(folder.filePath(QStringLiteral("secret.txt")));
        QVERIFY(outside.open(QIODevice::WriteOnly));
        QVERIFY(outside.write("secret") == 6);
        outside.close();
        ProbeContext context;
        context.outsideFile = QFile::encodeName(outside.fileName());
        context.newFile = QFile::encodeName(folder.filePath(QStringLiteral("new")));
        context.fontFile = findFontFile();
        if (name == "read a font" && context.fontFile.isEmpty()) {
            QSKIP("no font file under /usr/share/fonts");
        }
        if (name == "allocate past the address space" && !render::kAddressSpaceLimited) {
            QSKIP("sanitizer builds set no address space limit");
        }
        // Held until the end of the test, so it is open at the fork.
        const UniqueFd notKept(::open("/dev/null", O_RDONLY | O_CLOEXEC));
        context.notKept = notKept.get();

        const Report report = inChild(kLimits, {}, [&] { return probe(name, context); });
        QVERIFY2(report.entered, qPrintable(report.applied));
        QVERIFY2(report.complete, "the child ended without a report");
        // The test's own user wrote the file, so without Landlock reading it succeeds.
        if (expected == -1) {
            expected = landlockApplied(report.applied) ? EACCES : 0;
        }
        QVERIFY2(report.result == expected,
                 qPrintable(QStringLiteral("%1 (%2), expected %3 (%4); %5")
                                .arg(QString::fromLocal8Bit(std::strerror(report.result)))
                                .arg(report.result)
                                .arg(QString::fromLocal8Bit(std::strerror(expected)))
                                .arg(expected)
                                .arg(report.applied)));
        // Nothing refused touched the files outside.
        QVERIFY(QFile::exists(outside.fileName()));
        QCOMPARE(QFileInfo(outside.fileName()).size(), qint64(6));
        QVERIFY(!QFile::exists(folder.filePath(QStringLiteral("new"))));
    }

    void keptSocketCarriesMemoryBuffer() {
        // Made before the fork, as the sandbox refuses new socket pairs.
        int ends[2] = {-1, -1};
        QVERIFY(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0);
        const UniqueFd near(ends[0]);
        const UniqueFd far(ends[1]);
        ProbeContext context;
        context.socket = far.get();
        const Report report = inChild(kLimits, {far.get()}, [&] {
            return probe("memory buffer over the kept socket", context);
        });
        QVERIFY2(report.entered, qPrintable(report.applied));
        QCOMPARE(report.result, 0);
        // The child has exited by now; the byte and its descriptor wait in the socket.
        picture::ReceivedBytes received = picture::receiveExactly(near.get(), 1, kChildLimitMs);
        QVERIFY(received.ok());
        QVERIFY(received.fd.isValid());
        std::optional<picture::SharedImageBuffer> mapped =
            picture::SharedImageBuffer::mapReceived(received.fd.get(), 8192);
        QVERIFY(mapped);
        QCOMPARE(mapped->constData()[0], kBufferByte);
        // The first and last of the 8192 bytes, so the whole length was mapped.
        QCOMPARE(mapped->constData()[8191], kBufferByte);
    }

    void busyChildEndsAtCpuLimit() {
        const Report report = inChild({kAddressSpace, 1, 32}, {}, [] {
            // The volatile counter keeps the endless loop from being optimised away.
            for (volatile quint64 spin = 0;; spin = spin + 1) {
            }
            return 0;
        });
        QVERIFY2(report.entered, qPrintable(report.applied));
        QVERIFY(!report.complete);
        QVERIFY(WIFSIGNALED(report.waitStatus));
        // Linux sends SIGXCPU at the soft CPU limit and SIGKILL at the hard one, so either may end
        // the child.
        QVERIFY(WTERMSIG(report.waitStatus) == SIGXCPU || WTERMSIG(report.waitStatus) == SIGKILL);
    }

    void appliedSaysWhat() {
        const Report report = inChild(kLimits, {}, [] { return 0; });
        QVERIFY2(report.entered, qPrintable(report.applied));
        QVERIFY2(report.applied.contains(QLatin1String("system call filter")),
                 qPrintable(report.applied));
        QVERIFY(report.applied.contains(QLatin1String("CPU 30 s")));
        QVERIFY(report.applied.contains(QLatin1String("32 descriptors")));
        // Compared both ways: the text must be there when the limit is set and absent when it is
        // not.
        QCOMPARE(report.applied.contains(QLatin1String("address space 1024 MiB")),
                 render::kAddressSpaceLimited);
    }

    void zeroLimitRefused() {
        // A limit of 0 CPU seconds must make entering fail, so the work is not run and the text
        // gives the failure.
        const Report report = inChild({kAddressSpace, 0, 32}, {}, [] { return 0; });
        QVERIFY(!report.entered);
        QVERIFY(report.applied.contains(QLatin1String("FAILED")));
    }
};

#else

class TestRenderSandbox : public QObject {
    Q_OBJECT

private slots:
    // On other platforms entering must report failure, here also with no string to receive the
    // text.
    void noSandboxHere() { QVERIFY(!render::enterRenderSandbox({1 << 30, 30, 32}, {}, nullptr)); }
};

#endif

QTEST_APPLESS_MAIN(TestRenderSandbox)
#include "tst_rendersandbox.moc"
