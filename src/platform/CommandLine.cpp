// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/CommandLine.h"

#include "picture/NativePath.h"
#include "platform/ProgramFacts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>

namespace platform {

namespace {

// The toolkit's own options, which QApplication takes out of the arguments; both "-name" and
// "--name" work. Only the style, style sheet and QML debugger options also take "=value".
struct ToolkitOption {
    // Written without dashes, since toolkitOptionLength() strips them before comparing.
    QLatin1StringView name;
    // The value is the next argument, so the option uses two.
    bool takesValue = false;
    // The value may also follow in the same argument, as in "-style=fusion", which then uses one.
    bool takesEqualsValue = false;
};

constexpr ToolkitOption kToolkitOptions[] = {
    {QLatin1StringView("style"), true, true},
    {QLatin1StringView("stylesheet"), true, true},
    {QLatin1StringView("qmljsdebugger"), true, true},
    {QLatin1StringView("platform"), true, false},
    {QLatin1StringView("platformpluginpath"), true, false},
    {QLatin1StringView("platformtheme"), true, false},
    {QLatin1StringView("plugin"), true, false},
    {QLatin1StringView("qwindowgeometry"), true, false},
    {QLatin1StringView("qwindowicon"), true, false},
    {QLatin1StringView("qwindowtitle"), true, false},
    {QLatin1StringView("session"), true, false},
    {QLatin1StringView("display"), true, false},
    {QLatin1StringView("geometry"), true, false},
    {QLatin1StringView("title"), true, false},
    {QLatin1StringView("name"), true, false},
    {QLatin1StringView("visual"), true, false},
    {QLatin1StringView("reverse"), false, false},
    {QLatin1StringView("widgetcount"), false, false},
    {QLatin1StringView("testability"), false, false},
    {QLatin1StringView("qdevel"), false, false},
    {QLatin1StringView("nograb"), false, false},
    {QLatin1StringView("dograb"), false, false},
};

// How many arguments a toolkit option at `argument` uses (1 or 2), or 0 when it is none.
int toolkitOptionLength(const QString &argument) {
    QStringView name(argument);
    // The caller passes only arguments that start with "-", so one or two dashes can be cut
    // without a check: "-platform" and "--platform" both become "platform".
    name = name.mid(name.startsWith(u"--") ? 2 : 1);
    for (const ToolkitOption &option : kToolkitOptions) {
        if (name == option.name) {
            return option.takesValue ? 2 : 1;
        }
        // The "=" must follow the name directly. "-stylesheet=a.qss" also starts with "style", but
        // "sheet=a.qss" is left over, so the search goes on to the "stylesheet" entry.
        if (option.takesEqualsValue && name.startsWith(option.name) &&
            name.mid(option.name.size()).startsWith(u'=')) {
            return 1;
        }
    }
    // An equals sign after an option that does not take one ends here too: "-platform=xcb" is
    // reported as unknown.
    return 0;
}

// The value of the toolkit option `name` ("platform", "display"), if it is given.
std::optional<QString> toolkitOptionValue(const QStringList &arguments, QLatin1StringView name) {
    // Index 0 is the program name. The upper bound leaves out the last argument, which has no
    // value after it, so reading i + 1 stays in range.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == u"--") {
            break;
        }
        if (argument == QStringLiteral("-%1").arg(name) ||
            argument == QStringLiteral("--%1").arg(name)) {
            return arguments.at(i + 1);
        }
    }
    return std::nullopt;
}

bool hasWaylandDisplay(const QProcessEnvironment &environment) {
    if (!environment.value(u"WAYLAND_DISPLAY"_qs).isEmpty() ||
        !environment.value(u"WAYLAND_SOCKET"_qs).isEmpty()) {
        return true;
    }
    // Without WAYLAND_DISPLAY a Wayland client tries the compositor's default socket.
    const QString runtimeDir = environment.value(u"XDG_RUNTIME_DIR"_qs);
    // An empty directory has to be ruled out first, or the socket name would be looked up in the
    // current directory.
    return !runtimeDir.isEmpty() && QFileInfo::exists(QDir(runtimeDir).filePath(u"wayland-0"_qs));
}

// Holds the message handler that endBeforeWindows() replaced, so that endOnWindowSystemFailure(),
// a plain function without state of its own, can pass messages on to it.
QtMessageHandler &handlerBeforeStart() {
    static QtMessageHandler handler = nullptr;
    return handler;
}

// A platform plugin that cannot connect ends the program with a fatal message while the
// application object is still being made; give the user one line and a status instead.
void endOnWindowSystemFailure(QtMsgType type, const QMessageLogContext &context,
                              const QString &message) {
    // startingUp() is true only until the application object exists; a fatal message after that
    // takes the ordinary way below.
    if (type == QtFatalMsg && QCoreApplication::startingUp()) {
        std::fputs(qPrintable(windowSystemFailureLine() + u'\n'), stderr);
        std::fflush(stderr);
        // _Exit runs no exit handlers or static destructors, which could touch a half-made
        // application. It need not flush streams either, hence the flush before it.
        std::_Exit(kExitNoDisplay);
    }
    if (const QtMessageHandler previous = handlerBeforeStart()) {
        previous(type, context, message);
    }
}

} // namespace

// Sorts each argument into path text, our options, toolkit options or the first unknown one. The
// order of the tests matters: "--" must be recognised before the toolkit and unknown cases, and
// after it everything is path text.
CommandLineRequest parseCommandLine(const QStringList &arguments) {
    CommandLineRequest request;
    QStringList pathParts;
    bool optionsEnded = false;
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (optionsEnded || !argument.startsWith(u'-') || argument == u"-") {
            pathParts.append(argument);
        } else if (argument == u"--") {
            optionsEnded = true;
        } else if (argument == u"--help" || argument == u"-h") {
            request.showHelp = true;
        } else if (argument == u"--version") {
            request.showVersion = true;
        } else if (const int length = toolkitOptionLength(argument); length > 0) {
            // Skips the option's value, so that in "-platform xcb a.png" only "a.png" becomes path
            // text. If the value is missing at the end, the index passes the size and the loop
            // stops.
            i += length - 1;
        } else if (request.unknownOption.isEmpty()) {
            request.unknownOption = argument;
        }
    }
    // unknownOption has to be settled before this test, as answersOnly() depends on it. Otherwise
    // "my" and "graph.png" join to "my graph.png".
    if (!request.answersOnly()) {
        request.pictureText = pathParts.join(u' ');
    }
    return request;
}

// Keeps argv[0], because parseCommandLine() starts at index 1.
QStringList nativeArguments(int argc, const char *const *argv) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) {
        arguments << picture::decodeNativePath(QByteArray(argv[i]));
    }
    return arguments;
}

// The option list and the exit statuses are written out by hand, so they must change together with
// parseCommandLine(), kExitNoDisplay and kExitUsageError.
QString usageText() {
    return QStringLiteral(
        "Usage: quorvane [--] [PICTURE]\n"
        "       quorvane -h | --help | --version\n"
        "\n"
        "Shows a picture of a graph and reads its X and Y values off it under the pointer.\n"
        "PICTURE is a picture file, known by the ending of its name in any letter case:\n"
        "  BMP (.bmp), ICO (.ico), JPEG (.jpg, .jpeg, .jpe), GIF (.gif), PNG (.png),\n"
        "  TIFF (.tif, .tiff), WebP (.webp), SVG (.svg), PDF (.pdf), Windows metafile\n"
        "  (.wmf) and enhanced metafile (.emf).\n"
        "All the arguments that are not options, joined by single spaces, are taken as its\n"
        "path; a path ending in a quotation mark is refused.\n"
        "With Quorvane already running on the display, the picture is handed over to it and\n"
        "this copy ends without a window.\n"
        "\n"
        "In the program: Ctrl++, Ctrl+-, Ctrl+1 and Ctrl+0 zoom, Ctrl+L opens the loupe, S\n"
        "snaps the reading to the marker or line under it and Shift+click snaps and clicks;\n"
        "the arrow keys move the reading while the picture has the focus. ﾍﾙﾌﾟ > 目次 in\n"
        "the program tells the rest.\n"
        "\n"
        "  -h, --help  print this help and exit\n"
        "  --version   print the version and exit\n"
        "  --          end of the options: every later argument, even one starting\n"
        "              with \"-\", is part of the picture's path\n"
        "\n"
        "The toolkit's own options (-platform, -display, -style, -reverse, ...) are\n"
        "passed to Qt.\n"
        "\n"
        "Exit status: 0 after the program's end, --help and --version; 1 when no display\n"
        "can be opened; 2 for an unknown option.\n");
}

QString versionText() {
    // The About box's version, so the two never disagree.
    return applicationTitle() + u' ' + versionNumber();
}

QString commandLineAnswer(const CommandLineRequest &request) {
    QString answer;
    // An unknown option wins over --help and --version given beside it: nothing goes to standard
    // output.
    if (!request.unknownOption.isEmpty()) {
        return answer;
    }
    // With both options the version line comes first and the usage follows.
    if (request.showVersion) {
        answer += versionText() + u'\n';
    }
    if (request.showHelp) {
        answer += usageText();
    }
    return answer;
}

QString usageErrorLine(const QString &option) {
    return QStringLiteral("quorvane: unknown option '%1'; usage: quorvane [-h | --help] "
                          "[--version] [--] [PICTURE]")
        .arg(option);
}

int answerExitStatus(const CommandLineRequest &request) {
    return request.unknownOption.isEmpty() ? 0 : kExitUsageError;
}

QByteArray x11DisplayName(const QStringList &arguments, const QProcessEnvironment &environment) {
    // value_or() falls back to DISPLAY only when the option is absent; an option given with an
    // empty value still wins.
    return toolkitOptionValue(arguments, QLatin1StringView("display"))
        .value_or(environment.value(u"DISPLAY"_qs))
        .toLocal8Bit();
}

bool displayMissing(const QStringList &arguments, const QProcessEnvironment &environment) {
    // Giving the -display option is enough here, whatever its value, while DISPLAY must not be
    // empty.
    const bool hasX11Display = toolkitOptionValue(arguments, QLatin1StringView("display")) ||
                               !environment.value(u"DISPLAY"_qs).isEmpty();
    const bool hasWayland = hasWaylandDisplay(environment);
    const QString platforms = toolkitOptionValue(arguments, QLatin1StringView("platform"))
                                  .value_or(environment.value(u"QT_QPA_PLATFORM"_qs));
    // No platform is named by the option or the variable, so the system's default decides.
    if (platforms.isEmpty()) {
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
        // The desktop default: X11, or Wayland first in a Wayland session.
        return !hasX11Display && !hasWayland;
#else
        // Windows and macOS always have their own window system.
        return false;
#endif
    }
    // Qt tries a list "a;b" in order; "name:options" passes options to the plugin.
    for (const QString &entry : platforms.split(u';', Qt::SkipEmptyParts)) {
        // Drops the plugin's options, so "xcb:name=value" is compared as "xcb".
        const QString name = entry.section(u':', 0, 0);
        if (name == u"xcb") {
            // One usable entry is enough. With "wayland;xcb" and only DISPLAY set, the first entry
            // passes without a result and this one returns false.
            if (hasX11Display) {
                return false;
            }
        } else if (name.startsWith(u"wayland")) {
            // The prefix test also covers longer names such as "wayland-egl".
            if (hasWayland) {
                return false;
            }
        } else {
            // Any other platform, such as "offscreen", is taken to need neither display, so the
            // start goes ahead.
            return false;
        }
    }
    return true;
}

QString missingDisplayLine() {
    return QStringLiteral("quorvane: cannot start: no display is set (DISPLAY or WAYLAND_DISPLAY)");
}

QString windowSystemFailureLine() {
    return QStringLiteral("quorvane: cannot start: the display could not be opened");
}

// Must run before the application object is made, and only once: a second call would store
// endOnWindowSystemFailure() as its own predecessor, and it would then call itself without end.
std::optional<int> endBeforeWindows(const QStringList &arguments) {
    const CommandLineRequest request = parseCommandLine(arguments);
    // Tested before answersOnly(), which is also true for an unknown option; the usage error
    // belongs on standard error.
    if (!request.unknownOption.isEmpty()) {
        std::fputs(qPrintable(usageErrorLine(request.unknownOption) + u'\n'), stderr);
        return answerExitStatus(request);
    }
    // Answering before the display check lets --help and --version work where no display is set.
    if (request.answersOnly()) {
        std::fputs(commandLineAnswer(request).toLocal8Bit().constData(), stdout);
        return answerExitStatus(request);
    }
    if (displayMissing(arguments, QProcessEnvironment::systemEnvironment())) {
        std::fputs(qPrintable(missingDisplayLine() + u'\n'), stderr);
        return kExitNoDisplay;
    }
    // Reached only for a real start. The handler stays installed afterwards and passes on all but
    // a fatal message during startup.
    handlerBeforeStart() = qInstallMessageHandler(endOnWindowSystemFailure);
    return std::nullopt;
}

} // namespace platform
