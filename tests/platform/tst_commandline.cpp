// The program's arguments: --help and --version answer on standard output and end the
// program before any window, everything else is the candidate picture path.
#include "platform/CommandLine.h"

#include <QProcess>
#include <QTest>

namespace {

const QString kProgram = QStringLiteral(QUORVANE_BINARY_DIR "/src/quorvane");

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void answerText_data();
    void answerText();

    void programAnswers_data();
    void programAnswers();
};

void CommandLineTest::parse_data() {
    QTest::addColumn<QStringList>("arguments"); // after the program name
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("version");
    QTest::addColumn<QString>("picture");

    QTest::addRow("nothing") << QStringList{} << false << false << QString();
    QTest::addRow("one path") << QStringList{u"/tmp/plot.bmp"_qs} << false << false
                              << u"/tmp/plot.bmp"_qs;
    QTest::addRow("a path with spaces, unquoted")
        << QStringList{u"/tmp/my"_qs, u"chart.gif"_qs} << false << false << u"/tmp/my chart.gif"_qs;
    QTest::addRow("an empty argument keeps its space")
        << QStringList{u"a"_qs, QString(), u"b.jpg"_qs} << false << false << u"a  b.jpg"_qs;
    QTest::addRow("help") << QStringList{u"--help"_qs} << true << false << QString();
    QTest::addRow("version") << QStringList{u"--version"_qs} << false << true << QString();
    QTest::addRow("both") << QStringList{u"--version"_qs, u"--help"_qs} << true << true
                          << QString();
    QTest::addRow("help beside a path is never part of it")
        << QStringList{u"plot.bmp"_qs, u"--help"_qs} << true << false << QString();
    QTest::addRow("version inside one argument is a path")
        << QStringList{u"my --version.bmp"_qs} << false << false << u"my --version.bmp"_qs;
    QTest::addRow("case counts") << QStringList{u"--HELP"_qs} << false << false << u"--HELP"_qs;
    QTest::addRow("single dash is no option")
        << QStringList{u"-help"_qs} << false << false << u"-help"_qs;
    QTest::addRow("other double-dash text is a path")
        << QStringList{u"--verbose"_qs} << false << false << u"--verbose"_qs;
}

void CommandLineTest::parse() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, help);
    QFETCH(bool, version);
    QFETCH(QString, picture);
    arguments.prepend(u"/usr/bin/quorvane"_qs);

    const platform::CommandLineRequest request = platform::parseCommandLine(arguments);
    QCOMPARE(request.showHelp, help);
    QCOMPARE(request.showVersion, version);
    QCOMPARE(request.pictureText, picture);
    QCOMPARE(request.answersOnly(), help || version);
}

void CommandLineTest::answerText_data() {
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("version");
    QTest::addColumn<bool>("hasUsage");
    QTest::addColumn<bool>("hasVersion");
    QTest::addRow("help") << true << false << true << false;
    QTest::addRow("version") << false << true << false << true;
    QTest::addRow("both") << true << true << true << true;
}

void CommandLineTest::answerText() {
    QFETCH(bool, help);
    QFETCH(bool, version);
    QFETCH(bool, hasUsage);
    QFETCH(bool, hasVersion);
    platform::CommandLineRequest request;
    request.showHelp = help;
    request.showVersion = version;

    const QString answer = platform::commandLineAnswer(request);
    QCOMPARE(answer.contains(u"Usage: quorvane [PICTURE]"_qs), hasUsage);
    QCOMPARE(answer.contains(u"Quorvane 1.2.0.0\n"_qs), hasVersion);
    QVERIFY(answer.endsWith(u'\n'));
}

void CommandLineTest::programAnswers_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("firstLine");
    QTest::addRow("version") << QStringList{u"--version"_qs} << u"offscreen"_qs
                             << u"Quorvane 1.2.0.0"_qs;
    QTest::addRow("help") << QStringList{u"--help"_qs} << u"offscreen"_qs
                          << u"Usage: quorvane [PICTURE]"_qs;
    QTest::addRow("Qt's own options around it")
        << QStringList{u"-style"_qs, u"fusion"_qs, u"--version"_qs} << u"offscreen"_qs
        << u"Quorvane 1.2.0.0"_qs;
    // An X window system without a display ends a program at its QApplication; the answer
    // comes before that.
    QTest::addRow("help without a display")
        << QStringList{u"--help"_qs} << u"xcb"_qs << u"Usage: quorvane [PICTURE]"_qs;
}

void CommandLineTest::programAnswers() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    QFETCH(QString, firstLine);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_qs, platform);
    environment.remove(u"DISPLAY"_qs);
    environment.remove(u"WAYLAND_DISPLAY"_qs);
    program.setProcessEnvironment(environment);
    program.start(kProgram, arguments);
    QVERIFY2(program.waitForFinished(60000), qPrintable(program.errorString()));

    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
    QCOMPARE(out.section(u'\n', 0, 0), firstLine);
    QVERIFY(out.endsWith(u'\n'));
    QCOMPARE(program.readAllStandardError(), QByteArray());
}

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
