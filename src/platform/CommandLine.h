// SPDX-License-Identifier: GPL-3.0-or-later
// What the program's arguments ask for: only an answer (--help, --version), a usage error, or
// a start with the rest of the argument text as the candidate picture path; and whether the
// window system Qt would use has a display at all. Decided before any window system is touched.
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

struct CommandLineRequest {
    bool showHelp = false;
    bool showVersion = false;
    // The first argument that looks like an option but is neither ours nor the toolkit's.
    QString unknownOption;
    // Every other argument after the program name, joined by single spaces, so a path with
    // spaces given unquoted arrives whole; empty when the program only answers.
    QString pictureText;

    bool answersOnly() const { return showHelp || showVersion || !unknownOption.isEmpty(); }
};

// Exit statuses besides 0.
constexpr int kExitNoDisplay = 1;
constexpr int kExitUsageError = 2;

// arguments: the program name first, as QCoreApplication::arguments gives them. Options count
// only as whole arguments before a "--"; an argument starting with "-" there is an option (ours,
// the toolkit's with its value, or unknown), "-" alone and everything after "--" is path text.
CommandLineRequest parseCommandLine(const QStringList &arguments);
// argv as text that keeps every byte (picture::decodeNativePath), so a file name that is not
// valid UTF-8 opens exactly that file.
QStringList nativeArguments(int argc, const char *const *argv);

// The text printed on standard output for --help or --version: the usage, the version line,
// or both; empty for a usage error.
QString commandLineAnswer(const CommandLineRequest &request);
// One line for standard error, naming the option and the usage.
QString usageErrorLine(const QString &option);
// 0 for an answer, kExitUsageError for an unknown option.
int answerExitStatus(const CommandLineRequest &request);

// True only when every window system Qt would try (the -platform option, else QT_QPA_PLATFORM,
// else the desktop default) is X11 or Wayland and none of them has a display to connect to.
bool displayMissing(const QStringList &arguments, const QProcessEnvironment &environment);
QString missingDisplayLine();
// The X11 display the toolkit connects to: the -display option's, else DISPLAY's; empty for
// none. Qt takes the option out of argv and tells nobody which display it opened.
QByteArray x11DisplayName(const QStringList &arguments, const QProcessEnvironment &environment);
// The line when a display is set but the toolkit cannot open it.
QString windowSystemFailureLine();

// Prints the answer, the usage error or the missing-display line and gives the exit status when
// the program ends before its QApplication; otherwise gives nothing, and from then on a toolkit
// that fails to open its window system while the application starts ends the program with
// windowSystemFailureLine and kExitNoDisplay instead of an abort.
std::optional<int> endBeforeWindows(const QStringList &arguments);

QString usageText();
QString versionText(); // "Quorvane 1.2.0", the About box's version

} // namespace platform
