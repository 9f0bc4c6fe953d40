// SPDX-License-Identifier: GPL-3.0-or-later
// The program's arguments: --help and --version answer on standard output and end the
// program before any window, an unknown option and a missing display end it with one line on
// standard error, everything else is the candidate picture path.
#include "picture/NativePath.h"
#include "platform/CommandLine.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// QUORVANE_BINARY_DIR has to be a string literal, because it is joined to the rest of the path at
// compile time. programAnswers and programEndsEarly start the program found here, so it must be
// built before they run.
const QString kProgram = QStringLiteral(QUORVANE_BINARY_DIR "/src/quorvane");

// Whether the toolkit's default window system is X11 or Wayland, which need a display; Windows
// and macOS always have theirs.
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
constexpr bool kDefaultNeedsDisplay = true;
#else
// With false, the three displayMissing rows that neither choose a platform nor give a display
// expect nothing to be missing, and programEndsEarly_data stops before its rows about displays.
constexpr bool kDefaultNeedsDisplay = false;
#endif

} // namespace

// Qt Test runs the private slots in the order declared here and pairs them by name: it calls a
// slot ending in _data first, then runs the slot without that ending once for each row, where
// QFETCH reads the columns by name and type. The earlier slots call the platform functions
// directly or read the built manual pages; the last two tests start the built program and look at
// its output and exit status.
class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void argumentsKeepEveryByte_data();
    void argumentsKeepEveryByte();
    void answerText_data();
    void answerText();

    void documentsEveryOptionAndKind_data();
    void documentsEveryOptionAndKind();
    // It has no _data partner, so it runs once and loops over the two pages itself.
    void documentsTheHandOverAndTheVersion();
    void displayMissing_data();
    void displayMissing();
    void x11DisplayName_data();
    void x11DisplayName();

    void programAnswers_data();
    void programAnswers();
    void programEndsEarly_data();
    void programEndsEarly();
};

void CommandLineTest::argumentsKeepEveryByte_data() {
    QTest::addColumn<QByteArray>("name");
    QTest::addRow("UTF-8 Japanese") << QByteArray("/tmp/\xe3\x82\xb0\xe3\x83\xa9\xe3\x83\x95.bmp");
    QTest::addRow("bytes that are no UTF-8") << QByteArray("/tmp/\xff\xfe.bmp");
    // The literal is split because a hex escape takes every hex digit that follows it: in one
    // piece, \x80b would be read as a single escape too large for a char.
    QTest::addRow("a lone continuation byte") << QByteArray("/tmp/a\x80"
                                                            "b.png");
    // A lenient decoder would make a slash of these two bytes: the low five bits of C0 are 0 and
    // the low six of AF are 2F. The name would then be a different path.
    QTest::addRow("an overlong slash") << QByteArray("/tmp/\xc0\xaf.png");
    // E3 opens a sequence of three bytes, but only one continuation byte follows before the dot.
    QTest::addRow("a sequence cut short") << QByteArray("/tmp/\xe3\x81.gif");
    // The bits of ED B2 80 come to DC80, a low surrogate, which well-formed UTF-8 excludes
    // although the bytes have the right shape.
    QTest::addRow("an encoded surrogate") << QByteArray("/tmp/\xed\xb2\x80.gif");
    // This is valid UTF-8 for U+FFFD, the character decoders also put in place of broken bytes, so
    // a real one in a name must not be taken for damage.
    QTest::addRow("the replacement character itself") << QByteArray("/tmp/\xef\xbf\xbd.bmp");
}

// From argv to the picture path and back to the name's bytes, exactly.
void CommandLineTest::argumentsKeepEveryByte() {
    QFETCH(QByteArray, name);
    const QByteArray program("quorvane");
    // The array only points into program and name, which must outlive the call below. It has no
    // closing null entry, so the count of 2 is what bounds it.
    const char *argv[] = {program.constData(), name.constData()};
    const QStringList arguments = platform::nativeArguments(2, argv);
    QCOMPARE(arguments.first(), u"quorvane"_qs);
    const QString picture = platform::parseCommandLine(arguments).pictureText;
    // The local variable does not hide the namespace of the same name, since lookup before ::
    // ignores variables. The comparison is on bytes, so a name that merely looks alike fails.
    QCOMPARE(picture::encodeNativePath(picture), name);
    // A name that is text stays the text Qt gives it.
    if (QFile::encodeName(QFile::decodeName(name)) == name) {
        // Names that survive Qt's own decoding and encoding get no special form, so the rest of
        // the program can treat them as ordinary Qt paths.
        QCOMPARE(picture, QFile::decodeName(name));
    } else {
        // Qt's decoding has already lost bytes here, so a picture path equal to it could not lead
        // back to the name.
        QVERIFY(picture != QFile::decodeName(name));
    }
}

// In the unknown and picture columns an empty string means that there is none. The rows give the
// arguments as the shell would have split them.
void CommandLineTest::parse_data() {
    QTest::addColumn<QStringList>("arguments"); // after the program name
    QTest::addColumn<bool>("help");
    QTest::addColumn<bool>("version");
    QTest::addColumn<QString>("unknown");
    QTest::addColumn<QString>("picture");

    QTest::addRow("nothing") << QStringList{} << false << false << QString() << QString();
    QTest::addRow("one path") << QStringList{u"/tmp/plot.bmp"_qs} << false << false << QString()
                              << u"/tmp/plot.bmp"_qs;
    QTest::addRow("a path with spaces, unquoted")
        << QStringList{u"/tmp/my"_qs, u"chart.gif"_qs} << false << false << QString()
        << u"/tmp/my chart.gif"_qs;
    // The arguments are joined with one space between neighbours: "a", "" and "b.jpg" give "a",
    // two spaces, "b.jpg". Dropping the empty one would leave a single space and name another
    // file.
    QTest::addRow("an empty argument keeps its space")
        << QStringList{u"a"_qs, QString(), u"b.jpg"_qs} << false << false << QString()
        << u"a  b.jpg"_qs;
    QTest::addRow("help") << QStringList{u"--help"_qs} << true << false << QString() << QString();
    QTest::addRow("-h is help") << QStringList{u"-h"_qs} << true << false << QString() << QString();
    QTest::addRow("version") << QStringList{u"--version"_qs} << false << true << QString()
                             << QString();
    QTest::addRow("both") << QStringList{u"--version"_qs, u"--help"_qs} << true << true << QString()
                          << QString();
    // The path comes first and is still discarded: once help is asked for, the picture text is
    // empty.
    QTest::addRow("help beside a path is never part of it")
        << QStringList{u"plot.bmp"_qs, u"--help"_qs} << true << false << QString() << QString();
    // Options are matched against whole arguments, and this one does not begin with a dash.
    QTest::addRow("version inside one argument is a path")
        << QStringList{u"my --version.bmp"_qs} << false << false << QString()
        << u"my --version.bmp"_qs;
    QTest::addRow("unknown double-dash option")
        << QStringList{u"--bogus"_qs} << false << false << u"--bogus"_qs << QString();
    QTest::addRow("unknown option beside a path is never part of it")
        << QStringList{u"plot.bmp"_qs, u"-x"_qs} << false << false << u"-x"_qs << QString();
    QTest::addRow("case counts") << QStringList{u"--HELP"_qs} << false << false << u"--HELP"_qs
                                 << QString();
    QTest::addRow("a single-dash word is no help")
        << QStringList{u"-help"_qs} << false << false << u"-help"_qs << QString();
    // Both fields are set here: help stays true beside the unknown option, and it is the exit
    // status of 2 in parse() that shows which one wins.
    QTest::addRow("an unknown option wins over help")
        << QStringList{u"--help"_qs, u"--bogus"_qs} << true << false << u"--bogus"_qs << QString();
    QTest::addRow("the first unknown option is named")
        << QStringList{u"-a"_qs, u"-b"_qs} << false << false << u"-a"_qs << QString();
    QTest::addRow("a lone dash is path text") << QStringList{u"a"_qs, u"-"_qs, u"b.gif"_qs} << false
                                              << false << QString() << u"a - b.gif"_qs;
    // The -- itself is dropped from the path and ends the reading of options, so a name with a
    // leading dash can be given.
    QTest::addRow("after -- a dash starts a path")
        << QStringList{u"--"_qs, u"-plot.bmp"_qs} << false << false << QString() << u"-plot.bmp"_qs;
    QTest::addRow("after -- options are path text")
        << QStringList{u"--"_qs, u"--help"_qs, u"x.png"_qs} << false << false << QString()
        << u"--help x.png"_qs;
    // The value begins with a dash on purpose: it must be consumed along with -style, not reported
    // as an unknown option or added to the path.
    QTest::addRow("toolkit option with its value")
        << QStringList{u"-style"_qs, u"-fusion"_qs, u"plot.bmp"_qs} << false << false << QString()
        << u"plot.bmp"_qs;
    QTest::addRow("toolkit option with two dashes")
        << QStringList{u"--platform"_qs, u"offscreen"_qs, u"plot.bmp"_qs} << false << false
        << QString() << u"plot.bmp"_qs;
    QTest::addRow("toolkit option with =value") << QStringList{u"-style=fusion"_qs, u"plot.bmp"_qs}
                                                << false << false << QString() << u"plot.bmp"_qs;
    // Were -reverse thought to take a value, it would swallow plot.bmp and the picture would be
    // empty.
    QTest::addRow("toolkit flag takes no value") << QStringList{u"-reverse"_qs, u"plot.bmp"_qs}
                                                 << false << false << QString() << u"plot.bmp"_qs;
    // The form with = is accepted for -style but not for -platform, and the unknown option is
    // reported whole, with its value.
    QTest::addRow("=value only where the toolkit takes it")
        << QStringList{u"-platform=offscreen"_qs} << false << false << u"-platform=offscreen"_qs
        << QString();
    QTest::addRow("a toolkit option's name as a prefix is unknown")
        << QStringList{u"-stylex"_qs} << false << false << u"-stylex"_qs << QString();
}

void CommandLineTest::parse() {
    QFETCH(QStringList, arguments);
    QFETCH(bool, help);
    QFETCH(bool, version);
    QFETCH(QString, unknown);
    QFETCH(QString, picture);
    // The rows leave out the program name, but the parser expects it first, as in argv, and keeps
    // it out of the picture text: the row "nothing" yields an empty path.
    arguments.prepend(u"/usr/bin/quorvane"_qs);

    const platform::CommandLineRequest request = platform::parseCommandLine(arguments);
    QCOMPARE(request.showHelp, help);
    QCOMPARE(request.showVersion, version);
    QCOMPARE(request.unknownOption, unknown);
    QCOMPARE(request.pictureText, picture);
    // Any one of the three is enough to end the program without a window; a picture path alone is
    // not.
    QCOMPARE(request.answersOnly(), help || version || !unknown.isEmpty());
    // An unknown option gives 2 even when help was asked for too; help, version and a plain path
    // give 0.
    QCOMPARE(platform::answerExitStatus(request), unknown.isEmpty() ? 0 : 2);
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
    // The request is filled by hand, so this test does not depend on the parser. The unknown
    // option keeps its default.
    platform::CommandLineRequest request;
    request.showHelp = help;
    request.showVersion = version;

    const QString answer = platform::commandLineAnswer(request);
    QCOMPARE(answer.contains(u"Usage: quorvane [--] [PICTURE]"_qs), hasUsage);
    // The version is spelled out here and in programAnswers_data, so both places change with a new
    // release.
    QCOMPARE(answer.contains(u"Quorvane 1.2.0\n"_qs), hasVersion);
    QVERIFY(answer.endsWith(u'\n'));
}

void CommandLineTest::documentsEveryOptionAndKind_data() {
    QTest::addColumn<QString>("word");
    // These lists are kept by hand: a new option, picture ending or key is checked only once it
    // has been added here.
    for (const char *word : {"-h", "--help", "--version", "--"}) {
        QTest::addRow("option %s", word) << QString::fromLatin1(word);
    }
    for (const char *ending : {".bmp", ".ico", ".jpg", ".jpeg", ".jpe", ".gif", ".png", ".tif",
                               ".tiff", ".webp", ".svg", ".pdf", ".wmf", ".emf"}) {
        QTest::addRow("picture kind %s", ending) << QString::fromLatin1(ending);
    }
    // The keys of the view: zoom, the loupe.
    for (const char *key : {"Ctrl+1", "Ctrl+0", "Ctrl+L"}) {
        QTest::addRow("key %s", key) << QString::fromLatin1(key);
    }
}

// What a second copy does, in the usage and in both pages; and the pages' header carries the
// version --version prints.
void CommandLineTest::documentsTheHandOverAndTheVersion() {
    QVERIFY(platform::usageText().contains(u"handed over"_qs));
    // The English phrase spans a line break in the page's source, so refilling that paragraph
    // makes the test fail even if the wording stays.
    const QList<std::pair<const char *, QString>> pages{
        {"/man/man1/quorvane.1", u"hands its\npicture"_qs},
        {"/man/ja/man1/quorvane.1", u"引き渡"_qs}};
    for (const auto &[page, handOver] : pages) {
        QFile file(QStringLiteral(QUORVANE_BINARY_DIR) + QString::fromLatin1(page));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QString text = QString::fromUtf8(file.readAll());
        QVERIFY2(text.contains(handOver), page);
        QVERIFY2(!text.contains(u"closes itself"_qs), page);
        // The version is sought with its double quotes, so the same digits elsewhere in the text
        // do not count.
        QVERIFY2(text.contains(u"\""_qs + platform::versionText() + u"\""_qs), page);
    }
}

// The usage and the English and Japanese manual pages, as the build makes them, name every
// option and every picture ending the program takes.
void CommandLineTest::documentsEveryOptionAndKind() {
    QFETCH(QString, word);
    QVERIFY2(platform::usageText().contains(word), "the usage");
    // roff writes a minus sign as "\-".
    const QString roffWord = QString(word).replace(u"-"_qs, u"\\-"_qs);
    for (const char *page : {"/man/man1/quorvane.1", "/man/ja/man1/quorvane.1"}) {
        QFile file(QStringLiteral(QUORVANE_BINARY_DIR) + QString::fromLatin1(page));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QVERIFY2(QString::fromUtf8(file.readAll()).contains(roffWord), page);
    }
}

void CommandLineTest::displayMissing_data() {
    QTest::addColumn<QStringList>("arguments"); // after the program name
    // Each entry is NAME=value, and a %1 in it stands for the runtime directory that
    // displayMissing() creates.
    QTest::addColumn<QStringList>("environment");
    QTest::addColumn<bool>("missing");

    QTest::addRow("nothing set") << QStringList{} << QStringList{} << kDefaultNeedsDisplay;
    QTest::addRow("X11 display") << QStringList{} << QStringList{u"DISPLAY=:0"_qs} << false;
    QTest::addRow("an empty DISPLAY is none")
        << QStringList{} << QStringList{u"DISPLAY="_qs} << kDefaultNeedsDisplay;
    QTest::addRow("Wayland display")
        << QStringList{} << QStringList{u"WAYLAND_DISPLAY=wayland-1"_qs} << false;
    // No variable names a Wayland display here; the file wayland-0 in the runtime directory is
    // what counts as one.
    QTest::addRow("Wayland's default socket")
        << QStringList{} << QStringList{u"XDG_RUNTIME_DIR=%1"_qs} << false;
    QTest::addRow("offscreen needs no display")
        << QStringList{} << QStringList{u"QT_QPA_PLATFORM=offscreen"_qs} << false;
    QTest::addRow("-platform offscreen needs no display")
        << QStringList{u"-platform"_qs, u"offscreen"_qs} << QStringList{} << false;
    // This is true on every system, unlike the default: xcb is asked for by name and has no
    // display, and the offscreen in the variable no longer helps.
    QTest::addRow("-platform wins over the variable")
        << QStringList{u"-platform"_qs, u"xcb"_qs} << QStringList{u"QT_QPA_PLATFORM=offscreen"_qs}
        << true;
    QTest::addRow("X11 chosen, only Wayland there")
        << QStringList{} << QStringList{u"QT_QPA_PLATFORM=xcb"_qs, u"WAYLAND_DISPLAY=w"_qs} << true;
    QTest::addRow("Wayland chosen, only X11 there")
        << QStringList{} << QStringList{u"QT_QPA_PLATFORM=wayland-egl"_qs, u"DISPLAY=:0"_qs}
        << true;
    // One usable entry in the list is enough: wayland has no display here, but xcb has :0.
    QTest::addRow("a list falls back to X11")
        << QStringList{} << QStringList{u"QT_QPA_PLATFORM=wayland;xcb"_qs, u"DISPLAY=:0"_qs}
        << false;
    QTest::addRow("plugin options after a colon")
        << QStringList{} << QStringList{u"QT_QPA_PLATFORM=xcb:nograb"_qs, u"DISPLAY=:0"_qs}
        << false;
    QTest::addRow("-display names the X11 display")
        << QStringList{u"-display"_qs, u":3"_qs} << QStringList{u"QT_QPA_PLATFORM=xcb"_qs} << false;
    // The words after -- are path text, so no platform is chosen and the system's default decides.
    QTest::addRow("after -- nothing is a toolkit option")
        << QStringList{u"--"_qs, u"-platform"_qs, u"offscreen"_qs} << QStringList{}
        << kDefaultNeedsDisplay;
}

void CommandLineTest::displayMissing() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(bool, missing);
    arguments.prepend(u"/usr/bin/quorvane"_qs);
    QTemporaryDir runtimeDir;
    QVERIFY(runtimeDir.isValid());
    // A plain file is enough to stand for the socket, as the check is expected to go by its
    // presence without connecting. It exists for every row, but only a row that sets
    // XDG_RUNTIME_DIR leads to it.
    QFile socket(QDir(runtimeDir.path()).filePath(u"wayland-0"_qs));
    QVERIFY(socket.open(QIODevice::WriteOnly));
    socket.close();

    // It starts empty, not as a copy of the system's environment, so the session the tests run in
    // cannot change a result.
    QProcessEnvironment variables;
    for (const QString &assignment : environment) {
        // Everything after the first = is the value, so "DISPLAY=" inserts a variable that is set
        // but empty, which is a case of its own.
        variables.insert(assignment.section(u'=', 0, 0),
                         assignment.section(u'=', 1).replace(u"%1"_qs, runtimeDir.path()));
    }
    QCOMPARE(platform::displayMissing(arguments, variables), missing);
}

void CommandLineTest::x11DisplayName_data() {
    QTest::addColumn<QStringList>("arguments"); // after the program name
    QTest::addColumn<QString>("display");       // DISPLAY, unset when null
    QTest::addColumn<QByteArray>("name");

    QTest::addRow("DISPLAY") << QStringList{u"plot.bmp"_qs} << u":7"_qs << QByteArray(":7");
    QTest::addRow("-display wins over DISPLAY")
        << QStringList{u"-display"_qs, u":3"_qs, u"plot.bmp"_qs} << u":7"_qs << QByteArray(":3");
    QTest::addRow("-display without DISPLAY")
        << QStringList{u"-display"_qs, u"host:1.0"_qs} << QString() << QByteArray("host:1.0");
    QTest::addRow("after -- it is path text")
        << QStringList{u"--"_qs, u"-display"_qs, u":3"_qs} << u":7"_qs << QByteArray(":7");
    // With neither source the name is empty, not a made-up default such as ":0".
    QTest::addRow("neither") << QStringList{} << QString() << QByteArray();
}

void CommandLineTest::x11DisplayName() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, display);
    QFETCH(QByteArray, name);
    arguments.prepend(u"/usr/bin/quorvane"_qs);
    QProcessEnvironment variables;
    // Null and empty differ here: only a null string leaves DISPLAY unset.
    if (!display.isNull()) {
        variables.insert(u"DISPLAY"_qs, display);
    }
    QCOMPARE(platform::x11DisplayName(arguments, variables), name);
}

void CommandLineTest::programAnswers_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("platform");
    QTest::addColumn<QString>("firstLine");
    QTest::addRow("version") << QStringList{u"--version"_qs} << u"offscreen"_qs
                             << u"Quorvane 1.2.0"_qs;
    QTest::addRow("help") << QStringList{u"--help"_qs} << u"offscreen"_qs
                          << u"Usage: quorvane [--] [PICTURE]"_qs;
    QTest::addRow("-h") << QStringList{u"-h"_qs} << u"offscreen"_qs
                        << u"Usage: quorvane [--] [PICTURE]"_qs;
    QTest::addRow("Qt's own options around it")
        << QStringList{u"-style"_qs, u"fusion"_qs, u"--version"_qs} << u"offscreen"_qs
        << u"Quorvane 1.2.0"_qs;
    // An X window system without a display ends a program at its QApplication; the answer
    // comes before that.
    QTest::addRow("help without a display")
        << QStringList{u"--help"_qs} << u"xcb"_qs << u"Usage: quorvane [--] [PICTURE]"_qs;
}

void CommandLineTest::programAnswers() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, platform);
    QFETCH(QString, firstLine);
    QProcess program;
    // The rest of the environment is kept, since the program may need it to start, for instance to
    // find its libraries.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(u"QT_QPA_PLATFORM"_qs, platform);
    // Without these two removals the xcb row would find the tester's own display and prove
    // nothing.
    environment.remove(u"DISPLAY"_qs);
    environment.remove(u"WAYLAND_DISPLAY"_qs);
    program.setProcessEnvironment(environment);
    program.start(kProgram, arguments);
    // This is false both when the program cannot be started and when it is still running after 60
    // seconds, as it would be with a window open.
    QVERIFY2(program.waitForFinished(60000), qPrintable(program.errorString()));

    // The exit code below has a meaning only after a normal exit, so this comes first.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(program.readAllStandardOutput());
    // Only the first line is compared, because the help goes on for more lines.
    QCOMPARE(out.section(u'\n', 0, 0), firstLine);
    QVERIFY(out.endsWith(u'\n'));
    QCOMPARE(program.readAllStandardError(), QByteArray());
}

void CommandLineTest::programEndsEarly_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("environment"); // on top of one without any display
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("lastLine");
    QTest::addColumn<bool>("onlyLine");

    // The expected lines come from the platform functions, so a change of wording needs no change
    // here; the tests check which line is printed, and where.
    const QString usageError = platform::usageErrorLine(u"--bogus"_qs);
    QTest::addRow("unknown option")
        << QStringList{u"--bogus"_qs} << QStringList{u"QT_QPA_PLATFORM=offscreen"_qs} << 2
        << usageError << true;
    // Both errors apply, and the status of 2 instead of 1 shows that the arguments are checked
    // before the display.
    QTest::addRow("unknown option is told before a missing display")
        << QStringList{u"--bogus"_qs} << QStringList{} << 2 << usageError << true;
    QTest::addRow("unknown option after a picture path")
        << QStringList{u"plot.bmp"_qs, u"-x"_qs} << QStringList{u"QT_QPA_PLATFORM=offscreen"_qs}
        << 2 << platform::usageErrorLine(u"-x"_qs) << true;
    // The four rows below rely on a display being needed, so systems that always have one stop
    // here.
    if (!kDefaultNeedsDisplay) {
        return;
    }
    QTest::addRow("no display") << QStringList{} << QStringList{} << 1
                                << platform::missingDisplayLine() << true;
    QTest::addRow("no display, with a picture") << QStringList{u"plot.bmp"_qs} << QStringList{} << 1
                                                << platform::missingDisplayLine() << true;
    QTest::addRow("X11 chosen without a display")
        << QStringList{} << QStringList{u"QT_QPA_PLATFORM=xcb"_qs} << 1
        << platform::missingDisplayLine() << true;
    // The toolkit says why before it gives up; the program's line comes last, and no abort.
    QTest::addRow("a display that does not answer")
        << QStringList{} << QStringList{u"QT_QPA_PLATFORM=xcb"_qs, u"DISPLAY=:4711"_qs} << 1
        << platform::windowSystemFailureLine() << false;
}

void CommandLineTest::programEndsEarly() {
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, environment);
    QFETCH(int, exitCode);
    QFETCH(QString, lastLine);
    QFETCH(bool, onlyLine);
    QTemporaryDir runtimeDir; // empty: no Wayland socket in it
    QVERIFY(runtimeDir.isValid());

    // The order matters: start from the system's environment, remove whatever could supply a
    // display or choose a platform, point XDG_RUNTIME_DIR at the empty directory, and only then
    // add the row's variables, which the removal would otherwise take away again.
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const char *name :
         {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE"}) {
        variables.remove(QString::fromLatin1(name));
    }
    variables.insert(u"XDG_RUNTIME_DIR"_qs, runtimeDir.path());
    for (const QString &assignment : environment) {
        variables.insert(assignment.section(u'=', 0, 0), assignment.section(u'=', 1));
    }
    QProcess program;
    program.setProcessEnvironment(variables);
    program.start(kProgram, arguments);
    QVERIFY2(program.waitForFinished(60000), qPrintable(program.errorString()));

    // A toolkit that aborts would show up here as a crash, so the failure must be turned into an
    // ordinary exit.
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), exitCode);
    QCOMPARE(program.readAllStandardOutput(), QByteArray());
    const QString err = QString::fromLocal8Bit(program.readAllStandardError());
    // The closing line break is checked before trimmed() takes it off.
    QVERIFY2(err.endsWith(u'\n'), qPrintable(err));
    // Without trimmed(), "text\n" would split into "text" and an empty string, and the last line
    // would always be the empty one.
    const QStringList lines = err.trimmed().split(u'\n');
    QCOMPARE(lines.constLast(), lastLine);
    if (onlyLine) {
        QCOMPARE(lines.size(), 1);
    }
}

// This main creates a QCoreApplication only, so the tests themselves run without a display; just
// the programs they start deal with window systems.
QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_commandline.moc"
