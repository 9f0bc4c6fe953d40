// SPDX-License-Identifier: GPL-3.0-or-later
// The fault table for saving the point list: every way the chosen file can refuse to be
// written gets the user "ファイルを保存できませんでした", and loses nothing: a file that was
// there keeps its old bytes, no half-written file is left behind, the point list keeps its
// text, and a save to a good place afterwards writes every point.
#include "MainWindowFixture.h"
#include "dialogs/PointListWindow.h"
#include "support/FakeServices.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <cerrno>
#include <cstring>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif
#if defined(Q_OS_LINUX)
#include <sys/mount.h>
#endif

namespace {

// Builds one broken save target per row, then drives the real main window through a save to it and
// compares the disk, the message and the window before and after. The row's fault value goes to
// makeFault(), which prepares a folder under the row's temporary directory and describes in a
// SaveTarget what must survive. The test body reads only that description, so a new fault needs a
// value, a case and a row with the expected reason. The mount and permission guards must outlive
// the window but end before the temporary directory does.
enum class SaveFault {
    FolderWithoutWritePermission,
    ReadOnlyFileSystem,
    FullFileSystem,
    PathIsAFolder,
    FolderNoLongerThere,
    FileSystemTakingNoFiles,
    Fifo,
    LocalSocket,
    LinkToAFifo,
    LinkToNothing,
};

} // namespace

// Must stand at global scope, so the unnamed namespace is closed above and opened again below. The
// declaration lets the enum be a test data column.
Q_DECLARE_METATYPE(SaveFault)

namespace {

// Blank lines, CR LF ends and a line that is no point make any rewrite visible in a byte
// comparison, even one that keeps the coordinates.
const QByteArray kOldContent("\r\nX,Y\r\n1.,2.\r\nthe user's earlier work\r\n\r\n");

QString failedSaveText() {
    return QStringLiteral("ファイルを保存できませんでした");
}

// The system's text for an error number, as the second line of the message gives it.
QString systemError(int code) {
    // strerror() answers in the locale's encoding, hence fromLocal8Bit(). Asking the running
    // system keeps the expected text right in whatever language it replies.
    return QString::fromLocal8Bit(std::strerror(code));
}

QString notARegularFile() {
    return QStringLiteral("通常のファイルではありません");
}

// False where FIFOs don't exist or can't be made; the callers turn that into a skipped row.
bool makeFifo(const QString &path) {
#if defined(Q_OS_UNIX)
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
#else
    Q_UNUSED(path)
    return false;
#endif
}

QByteArray readFile(const QString &path) {
    QFile file(path);
    // A file that can't be opened reads as empty, the same as an empty one. That still fails the
    // tests, because both contents compared with it are non-empty.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList listing(const QString &folder) {
    // Hidden brings in dot files, a usual form for temporary files. System brings in FIFOs,
    // sockets and links that lead nowhere, which entryList() otherwise leaves out.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// Gives a folder its write permission back, so that the temporary folder can be removed.
struct WritableAgain {
    // Stays empty unless a row has really taken the permission away; the destructor then does
    // nothing.
    QString folder;
    WritableAgain() = default;
    // A copy would give the permission back as soon as it died, in the middle of the test.
    WritableAgain(const WritableAgain &) = delete;
    WritableAgain &operator=(const WritableAgain &) = delete;
    ~WritableAgain() {
        if (!folder.isEmpty()) {
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
        }
    }
};

// A small tmpfs mounted for one test and taken away again before its folder goes.
class SmallFileSystem {
public:
    SmallFileSystem() = default;
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;
    ~SmallFileSystem() {
#if defined(Q_OS_LINUX)
        if (m_mounted) {
            ::umount2(m_at.constData(), MNT_DETACH);
        }
#endif
    }

    // False without the right to mount, and on systems other than Linux; the row is then skipped.
    // The mount covers whatever the folder held, so files for the test must be written after it.
    bool mount(const QString &at) {
#if defined(Q_OS_LINUX)
        // Kept as encoded bytes because the remount and the unmount need the same path again.
        m_at = QFile::encodeName(at);
        m_mounted = ::mount("tmpfs", m_at.constData(), "tmpfs", 0, "size=64k,mode=0700") == 0;
#else
        Q_UNUSED(at)
#endif
        return m_mounted;
    }

    bool remountReadOnly() {
#if defined(Q_OS_LINUX)
        // Works only on a mount made earlier by mount(); the size and mode are repeated so that
        // only the write access changes.
        return ::mount("tmpfs", m_at.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY,
                       "size=64k,mode=0700") == 0;
#else
        return false;
#endif
    }

private:
    QByteArray m_at;
    bool m_mounted = false;
};

// Fills the file system that holds folder until not one more byte goes in.
bool fillUp(const QString &folder) {
    // The filler stays behind on purpose, since removing it would free the space. It is there
    // before the test takes its first listing, so it doesn't count as a leftover.
    QFile filler(QDir(folder).filePath(QStringLiteral("filler")));
    // Unbuffered, so each write() reports what the file system took and not what fitted in a
    // buffer.
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return false;
    }
    const QByteArray page(4096, 'f');
    // Ends at the first short or failed write. Up to 4095 bytes could still fit then, and the
    // single-byte loop below uses them up.
    while (filler.write(page) == page.size()) {
    }
    const QByteArray one(1, 'f');
    while (filler.write(one) == 1) {
    }
    filler.close();
    QFile probe(QDir(folder).filePath(QStringLiteral("probe")));
    // This file is buffered, so write() alone could succeed on a full disk; flush() forces the
    // byte out. Failing at any of the three steps counts as full.
    const bool full = !probe.open(QIODevice::WriteOnly) || probe.write(one) != 1 || !probe.flush();
    probe.close();
    probe.remove();
    return full;
}

// What a save must write: an empty line, the list with CR LF line ends, and a final line end.
QByteArray savedBytes(const QString &listText) {
    QString text = listText;
    // Expects bare LF ends, as toPlainText() gives them. For example "X,Y\n1.,2." becomes
    // "\r\nX,Y\r\n1.,2.\r\n" once both outer line ends are added.
    text.replace(u'\n', QStringLiteral("\r\n"));
    return (QStringLiteral("\r\n") + text + QStringLiteral("\r\n")).toUtf8();
}

struct SaveTarget {
    QString path;         // what the user chooses in the save dialog
    QString existingFile; // a file that must keep kOldContent; empty when there is none
    QString folder;       // a folder whose entries must stay as they were; empty: not looked at
    QString skipReason;
    QString keptSpecial; // a FIFO, socket or link that must still be one afterwards
};

} // namespace

class FaultsSavingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testing::initMainWindowSuite(); }
    void cleanup() { testing::flushDeletes(); }

    void failedSaveLosesNothing_data();
    void failedSaveLosesNothing();

private:
    // Three outcomes: a filled path means the fault is in place, a skipReason means this machine
    // can't make it, and both empty means the set-up itself failed, which fails the row.
    SaveTarget makeFault(SaveFault fault, const QTemporaryDir &dir, SmallFileSystem &fileSystem,
                         WritableAgain &writable);
    // A member because the server has to keep listening after makeFault() returns; closing it
    // would remove the socket file the test looks for.
    QLocalServer m_socket;
};

SaveTarget FaultsSavingTest::makeFault(SaveFault fault, const QTemporaryDir &dir,
                                       SmallFileSystem &fileSystem, WritableAgain &writable) {
    SaveTarget target;
    const QString folder = dir.filePath(QStringLiteral("target"));
    if (!QDir().mkdir(folder)) {
        return target;
    }
    // Only a name so far: depending on the case it becomes a file, a folder, a FIFO, a socket or a
    // link.
    const QString file = QDir(folder).filePath(QStringLiteral("points.csv"));
    switch (fault) {
    case SaveFault::FolderWithoutWritePermission: {
        if (!testing::writeFile(file, kOldContent) ||
            !QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner)) {
            return target;
        }
        // Set right after the permission is gone and before any return, so the skipped row is
        // undone too.
        writable.folder = folder;
        QFile probe(QDir(folder).filePath(QStringLiteral("probe")));
        // Root ignores permission bits, so the fault has to be tried out and not assumed.
        if (probe.open(QIODevice::WriteOnly)) {
            probe.close();
            probe.remove();
            target.skipReason = QStringLiteral("this process writes into folders without write "
                                               "permission (running as root); the read-only "
                                               "file system row covers root");
            return target;
        }
        target = SaveTarget{file, file, folder, QString(), QString()};
        return target;
    }
    case SaveFault::ReadOnlyFileSystem:
        if (!fileSystem.mount(folder)) {
            target.skipReason = QStringLiteral("cannot mount a tmpfs here (needs root)");
            return target;
        }
        // The old file has to go in while the mount still takes writes.
        if (!testing::writeFile(file, kOldContent) || !fileSystem.remountReadOnly()) {
            return target;
        }
        target = SaveTarget{file, file, folder, QString(), QString()};
        return target;
    case SaveFault::FullFileSystem:
        if (!fileSystem.mount(folder)) {
            target.skipReason = QStringLiteral("cannot mount a 64 KiB tmpfs here (needs root); "
                                               "no other full file system is safe to write to");
            return target;
        }
        // The old file comes first; after fillUp() there would be no room for it.
        if (!testing::writeFile(file, kOldContent) || !fillUp(folder)) {
            return target;
        }
        target = SaveTarget{file, file, folder, QString(), QString()};
        return target;
    case SaveFault::PathIsAFolder: {
        // Here points.csv is itself a folder, and the old content sits inside it, so replacing or
        // emptying that folder would be noticed.
        const QString inside = QDir(file).filePath(QStringLiteral("inside.csv"));
        if (!QDir().mkdir(file) || !testing::writeFile(inside, kOldContent)) {
            return target;
        }
        target = SaveTarget{file, inside, folder, QString(), QString()};
        return target;
    }
    case SaveFault::FolderNoLongerThere:
        // The folder "gone" is never made. The listing watches its parent, so a save that created
        // the missing folder would show up.
        target = SaveTarget{dir.filePath(QStringLiteral("gone/points.csv")), QString(), dir.path(),
                            QString(), QString()};
        return target;
    case SaveFault::FileSystemTakingNoFiles:
#if defined(Q_OS_LINUX)
        // The top of /proc takes no new file from anyone, root included.
        target = SaveTarget{QStringLiteral("/proc/quorvane-points.csv"), QString(), QString(),
                            QString(), QString()};
#else
        target.skipReason = QStringLiteral("/proc is Linux only");
#endif
        return target;
    case SaveFault::Fifo:
        // Nobody reads from this FIFO: a plain blocking open for writing would wait for a reader
        // that never comes.
        if (!makeFifo(file)) {
            target.skipReason = QStringLiteral("no FIFOs here");
            return target;
        }
        target = SaveTarget{file, QString(), folder, QString(), file};
        return target;
    case SaveFault::LocalSocket:
        // listen() fails on a server that is already listening, so any earlier use is ended first.
        m_socket.close();
        m_socket.setSocketOptions(QLocalServer::UserAccessOption);
        if (!m_socket.listen(file)) {
            target.skipReason = QStringLiteral("no local sockets on a path here");
            return target;
        }
        target = SaveTarget{file, QString(), folder, QString(), file};
        return target;
    case SaveFault::LinkToAFifo: {
        const QString fifo = QDir(folder).filePath(QStringLiteral("pipe"));
        if (!makeFifo(fifo) || !QFile::link(fifo, file)) {
            target.skipReason = QStringLiteral("no FIFOs or links here");
            return target;
        }
        // keptSpecial names the link, not the FIFO; the folder listing covers the entry "pipe".
        target = SaveTarget{file, QString(), folder, QString(), file};
        return target;
    }
    case SaveFault::LinkToNothing:
        // Writing through this link would create "nowhere", which the listing would show as a new
        // entry.
        if (!QFile::link(QDir(folder).filePath(QStringLiteral("nowhere")), file)) {
            target.skipReason = QStringLiteral("no links here");
            return target;
        }
        target = SaveTarget{file, QString(), folder, QString(), file};
        return target;
    }
    return target;
}

void FaultsSavingTest::failedSaveLosesNothing_data() {
    QTest::addColumn<SaveFault>("fault");
    QTest::addColumn<QString>("reason"); // the message's second line
    QTest::addRow("folder without write permission")
        << SaveFault::FolderWithoutWritePermission << systemError(EACCES);
    QTest::addRow("read-only file system") << SaveFault::ReadOnlyFileSystem << systemError(EROFS);
    QTest::addRow("full file system") << SaveFault::FullFileSystem << systemError(ENOSPC);
    QTest::addRow("path that is a folder") << SaveFault::PathIsAFolder << notARegularFile();
    QTest::addRow("folder that no longer exists")
        << SaveFault::FolderNoLongerThere << systemError(ENOENT);
    // Creating a file at the top of /proc fails with ENOENT, although the folder itself exists.
    QTest::addRow("file system that takes no files (/proc)")
        << SaveFault::FileSystemTakingNoFiles << systemError(ENOENT);
    QTest::addRow("FIFO") << SaveFault::Fifo << notARegularFile();
    QTest::addRow("local socket") << SaveFault::LocalSocket << notARegularFile();
    QTest::addRow("link to a FIFO") << SaveFault::LinkToAFifo << notARegularFile();
    QTest::addRow("link that leads nowhere") << SaveFault::LinkToNothing << notARegularFile();
}

void FaultsSavingTest::failedSaveLosesNothing() {
    QFETCH(SaveFault, fault);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Declared after the folder, so both are undone before it is removed.
    SmallFileSystem fileSystem;
    WritableAgain writable;
    // Must run before the listing below, so that the entries the fault itself needs are part of
    // the expected state.
    const SaveTarget target = makeFault(fault, dir, fileSystem, writable);
    if (!target.skipReason.isEmpty()) {
        QSKIP(qPrintable(target.skipReason));
    }
    QVERIFY2(!target.path.isEmpty(), "the fault could not be made");
    const QStringList entriesBefore =
        target.folder.isEmpty() ? QStringList() : listing(target.folder);

    testing::FakeServices fakes;
    // The clicks further down need a picture to land on.
    fakes.clipboard->picture = testing::testPicture(QSize(400, 300));
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    window.action(QStringLiteral("pasteAction"))->trigger();
    QCOMPARE(window.surface()->size(), QSize(400, 300));

    // The user's work: three clicked points and a line typed by hand, none of it applied.
    window.action(QStringLiteral("pointListAction"))->trigger();
    QTRY_VERIFY((window.pointList() != nullptr) && window.pointList()->isVisible());
    auto *list = window.pointList()->findChild<QPlainTextEdit *>(QStringLiteral("pointListEdit"));
    QVERIFY(list != nullptr);
    for (const QPoint &at : {QPoint(97, 20), QPoint(134, 65), QPoint(210, 140)}) {
        QTest::mouseMove(window.surface(), at);
        QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::NoModifier, at);
    }
    QTest::keyClicks(list, QStringLiteral("typed,by hand"));
    const QString listText = list->toPlainText();
    // Each pixel counts as 15 units here: the click at (97, 20) gives 97 × 15 = 1455 and 20 × 15 =
    // 300. The typed line isn't a point and must survive like the others.
    QCOMPARE(listText, QStringLiteral("X,Y\n1455.,300.\n2010.,975.\n3150.,2100.\ntyped,by hand"));
    // The workspace holds its own copy of the list, which a failed save must leave as it was.
    const QString keptCopy = window.workspace().keptPointList();

    // Queued before the action, because the faked save dialog answers during the trigger.
    fakes.files->saveAnswers.push_back(target.path);
    window.action(QStringLiteral("savePointListAction"))->trigger();

    QCOMPARE(fakes.files->saveRequests.size(), 1);
    QCOMPARE(fakes.messages->shown.size(), 1);
    const testing::ShownMessage shown = fakes.messages->shown.first();
    QCOMPARE(shown.text.section(u'\n', 0, 0), failedSaveText());
    QCOMPARE(shown.text, failedSaveText() + u'\n' + reason);
    QCOMPARE(shown.icon, platform::MsgIcon::Critical);
    QCOMPARE(shown.caption, QStringLiteral("Quorvane"));

    if (!target.existingFile.isEmpty()) {
        QCOMPARE(readFile(target.existingFile), kOldContent);
    }
    if (fault == SaveFault::PathIsAFolder) {
        QVERIFY(QFileInfo(target.path).isDir());
    }
    if (!target.keptSpecial.isEmpty()) {
        const QFileInfo kept(target.keptSpecial);
        // isFile() follows links, so this catches both a special file replaced by a regular one
        // and a file written through the link.
        QVERIFY(!kept.isFile());
        // exists() is false for a link that leads nowhere; isSymLink() covers that row.
        QVERIFY(kept.exists() || kept.isSymLink());
    } else if (target.existingFile.isEmpty()) {
        // Reached by the rows with neither an old file nor a special one, the missing folder and
        // /proc: nothing may have appeared at the path.
        QVERIFY(!QFile::exists(target.path));
    }
    // No temporary or half-written file is left beside the target.
    if (!target.folder.isEmpty()) {
        QCOMPARE(listing(target.folder), entriesBefore);
    }

    QVERIFY(window.window() != nullptr);
    QVERIFY(window->isVisible());
    QVERIFY((window.pointList() != nullptr));
    QVERIFY(window.pointList()->isVisible());
    QCOMPARE(list->toPlainText(), listText);
    QCOMPARE(window.workspace().keptPointList(), keptCopy);

    // Nothing is lost: the same list saved where it can be written holds every point.
    const QString good = dir.filePath(QStringLiteral("saved.csv"));
    fakes.files->saveAnswers.push_back(good);
    window.action(QStringLiteral("savePointListAction"))->trigger();
    // Still the one message from the failed save: the good save reports no error.
    QCOMPARE(fakes.messages->shown.size(), 1);
    QCOMPARE(readFile(good), savedBytes(listText));
}

QTEST_MAIN(FaultsSavingTest)
#include "tst_faults_saving.moc"
