// What the main window needs to know about the process when it starts: the command-line text
// and the name of the lock that tells whether another copy already runs.
#pragma once

#include <QString>
#include <QStringList>

namespace mainwindow {

struct StartFacts {
    QString commandLine;
    QString instanceLockName = QStringLiteral("quorvane");

    // The program's arguments (the program name first, as QCoreApplication::arguments gives
    // them) joined by single spaces, so a path with spaces given unquoted arrives whole.
    static QString commandLineText(const QStringList &arguments);
};

} // namespace mainwindow
