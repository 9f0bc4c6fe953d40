// SPDX-License-Identifier: GPL-3.0-or-later
// Without a Japanese face every caption is empty boxes: the start says so in one line on
// standard error, naming the package that the program's own package depends on for one. Each
// row starts a copy of this program that sees only the fonts the row gives it.
#include "platform/JapaneseFonts.h"

#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <cstring>

namespace {

const QString kLatinFaces = QStringLiteral("/usr/share/fonts/truetype/dejavu");

// A font configuration that knows only the folders given.
bool writeFontConfiguration(const QString &path, const QStringList &folders, const QString &cache) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    QByteArray text = "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
                      "<fontconfig>\n";
    for (const QString &folder : folders) {
        text += "<dir>" + folder.toUtf8() + "</dir>\n";
    }
    text += "<cachedir>" + cache.toUtf8() + "</cachedir>\n</fontconfig>\n";
    return file.write(text) == text.size();
}

// The Japanese faces' folders on this machine, from the system's font list.
QStringList japaneseFaceFolders() {
    QProcess list;
    list.start(QStringLiteral("fc-list"), {QStringLiteral(":lang=ja"), QStringLiteral("file")});
    if (!list.waitForFinished(30000)) {
        return {};
    }
    QStringList folders;
    for (const QByteArray &line : list.readAllStandardOutput().split('\n')) {
        const QString file = QString::fromUtf8(line).section(QLatin1Char(':'), 0, 0).trimmed();
        const QString folder = file.section(QLatin1Char('/'), 0, -2);
        if (!folder.isEmpty() && !folders.contains(folder)) {
            folders << folder;
        }
    }
    return folders;
}

// The Debian package dependency that brings a Japanese face, as the packaging names it.
QString packagedFontDependency() {
    QFile packaging(QStringLiteral(QUORVANE_TEST_DATA "/../../cmake/Packaging.cmake"));
    if (!packaging.open(QIODevice::ReadOnly)) {
        return {};
    }
    const QRegularExpression dependency(QStringLiteral("\"(fonts-[a-z0-9-]+)"));
    return dependency.match(QString::fromUtf8(packaging.readAll())).captured(1);
}

} // namespace

class TestMissingJapaneseFont : public QObject {
    Q_OBJECT
private slots:
    void startSaysWhichPackageIsMissing_data() {
        QTest::addColumn<bool>("withJapanese");
        QTest::addRow("only Latin faces installed") << false;
        QTest::addRow("a Japanese face installed") << true;
    }

    void startSaysWhichPackageIsMissing() {
        QFETCH(bool, withJapanese);
        if (!QFile::exists(kLatinFaces)) {
            QSKIP("the DejaVu faces are not installed");
        }
        QStringList folders{kLatinFaces};
        if (withJapanese) {
            const QStringList japanese = japaneseFaceFolders();
            if (japanese.isEmpty()) {
                QSKIP("no Japanese face is installed on this machine");
            }
            folders << japanese;
        }
        const QString package = packagedFontDependency();
        QVERIFY(!package.isEmpty());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString configuration = dir.filePath(QStringLiteral("fonts.conf"));
        QVERIFY(writeFontConfiguration(configuration, folders, dir.filePath(u"cache"_qs)));

        QProcess start;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("FONTCONFIG_FILE"), configuration);
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        start.setProcessEnvironment(environment);
        start.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--start-fonts")});
        QVERIFY(start.waitForFinished(60000));
        QCOMPARE(start.exitCode(), 0);
        const QList<QByteArray> lines = start.readAllStandardError().split('\n');
        QList<QByteArray> said;
        for (const QByteArray &line : lines) {
            if (line.contains("Japanese font")) {
                said << line;
            }
        }
        if (withJapanese) {
            QVERIFY2(said.isEmpty(), said.value(0).constData());
            return;
        }
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(package.toUtf8()), said.first().constData());
        QVERIFY(said.first().startsWith("quorvane: "));
    }
};

int main(int argc, char *argv[]) {
    if (argc > 1 && std::strcmp(argv[1], "--start-fonts") == 0) {
        // What the program does at its start, and no more.
        QGuiApplication app(argc, argv);
        platform::installJapaneseFontSubstitutes();
        return 0;
    }
    QCoreApplication app(argc, argv);
    TestMissingJapaneseFont test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_missingjapanesefont.moc"
