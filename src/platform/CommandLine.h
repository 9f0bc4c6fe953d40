// What the program's arguments ask for: only an answer on standard output (--help,
// --version), or a start with the rest of the argument text as the candidate picture path.
// Pure functions, so the answer can be given before any window system is touched.
#pragma once

#include <QString>
#include <QStringList>

namespace platform {

struct CommandLineRequest {
    bool showHelp = false;
    bool showVersion = false;
    // Every argument after the program name, joined by single spaces, so a path with spaces
    // given unquoted arrives whole; empty when the program only answers.
    QString pictureText;

    bool answersOnly() const { return showHelp || showVersion; }
};

// arguments: the program name first, as QCoreApplication::arguments gives them. "--help" and
// "--version" count only as whole arguments; they are never part of a picture path.
CommandLineRequest parseCommandLine(const QStringList &arguments);

// The text printed for an answering request: the usage, the version line, or both.
QString commandLineAnswer(const CommandLineRequest &request);

QString usageText();
QString versionText(); // "Quorvane 1.2.0.0"

} // namespace platform
