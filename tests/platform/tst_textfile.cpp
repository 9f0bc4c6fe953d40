// SPDX-License-Identifier: GPL-3.0-or-later
// Text files are written whole or not at all: a failed write leaves the old file as it was.
#include "platform/TextFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

namespace {
// Checks the text writer against real files: the file tests each work in a temporary directory of
// their own, which is removed when the test returns. The writer reports its outcome as a string,
// empty for success and a message for failure. The tests then read the disk back through readAll,
// so what is reported and what is stored are checked separately.
QByteArray readAll(const QString &path) {
    QFile file(path);
    // An unreadable file gives the same empty array as an empty one, so callers compare with
    // non-empty content. Without the Text flag, line ends arrive untranslated.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class TestTextFile : public QObject {
    Q_OBJECT
private slots:
    void writesTheExactBytes() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("points.csv"));
        const QString text = QStringLiteral("\r\nX,Y\r\n1455.,300.\r\n\r\n");
        QCOMPARE(platform::writeTextFileAtomically(path, text), QString());
        QCOMPARE(readAll(path), QByteArray("\r\nX,Y\r\n1455.,300.\r\n\r\n"));
    }

    void replacesAnExistingFile() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("points.csv"));
        QVERIFY(platform::writeTextFileAtomically(path, QStringLiteral("a long old content"))
                    .isEmpty());
        // The new text is shorter on purpose: overwriting in place without truncating would leave
        // "newong old content".
        QVERIFY(platform::writeTextFileAtomically(path, QStringLiteral("new")).isEmpty());
        QCOMPARE(readAll(path), QByteArray("new"));
        // Finding just the target shows that no working file was left listed beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files),
                 QStringList{QStringLiteral("points.csv")});
    }

    void failureIsReportedAndKeepsNothingHalfWritten_data() {
        QTest::addColumn<QString>("relative");
        // The body creates "folder" and "plain" before each row runs; "missing" is never created.
        QTest::addRow("target is a folder") << QStringLiteral("folder");
        QTest::addRow("parent is a file") << QStringLiteral("plain/points.csv");
        QTest::addRow("parent is missing") << QStringLiteral("missing/points.csv");
    }
    void failureIsReportedAndKeepsNothingHalfWritten() {
        QFETCH(QString, relative);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("folder")));
        QFile plain(dir.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("keep");
        // Closing flushes "keep" to disk before the writer and readAll look at the file.
        plain.close();

        QVERIFY(!platform::writeTextFileAtomically(dir.filePath(relative), QStringLiteral("x"))
                     .isEmpty());
        QCOMPARE(readAll(dir.filePath(QStringLiteral("plain"))), QByteArray("keep"));
        QVERIFY(QFileInfo(dir.filePath(QStringLiteral("folder"))).isDir());
    }

    // A link to a regular file is saved through: the file gets the text, the link stays.
    void linkToAFileIsWrittenThrough() {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("points.csv"));
        const QString link = dir.filePath(QStringLiteral("link.csv"));
        QVERIFY(platform::writeTextFileAtomically(file, QStringLiteral("old")).isEmpty());
        if (!QFile::link(file, link)) {
            QSKIP("no links here");
        }
        QCOMPARE(platform::writeTextFileAtomically(link, QStringLiteral("new")), QString());
        // Renaming a new file over the link would turn it into a regular file and leave "old" in
        // points.csv; this check and the next catch both.
        QVERIFY(QFileInfo(link).isSymLink());
        QCOMPARE(readAll(file), QByteArray("new"));
    }

    // Anything else that exists under the name is left alone and refused.
    void onlyARegularFileIsReplaced() {
#if defined(Q_OS_UNIX)
        QTemporaryDir dir;
        const QString fifo = dir.filePath(QStringLiteral("pipe"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        // The exact message tells this refusal from other failures. Opening a FIFO for writing
        // normally blocks until a reader appears, and none does here.
        QCOMPARE(platform::writeTextFileAtomically(fifo, QStringLiteral("x")),
                 QStringLiteral("通常のファイルではありません"));
        // Still existing but not a regular file means the pipe was neither removed nor replaced.
        QVERIFY(!QFileInfo(fifo).isFile());
        QVERIFY(QFileInfo::exists(fifo));
#else
        QSKIP("FIFOs are a Unix thing");
#endif
    }

    void systemCodePageOnThisMachine() {
        // The C locale's code page is ASCII-compatible; a CSV of numbers must come out unchanged.
        QCOMPARE(platform::toSystemCodePage(QStringLiteral("1.5,-2E+3\r\n")),
                 QByteArray("1.5,-2E+3\r\n"));
    }
};

QTEST_GUILESS_MAIN(TestTextFile)
#include "tst_textfile.moc"
