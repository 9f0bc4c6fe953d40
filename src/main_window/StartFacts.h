// SPDX-License-Identifier: GPL-3.0-or-later
// What the main window needs to know about the process when it starts: the command-line text
// (the candidate picture path) and the name of the lock that tells whether another copy
// already runs.
#pragma once

#include <QString>

namespace mainwindow {

struct StartFacts {
    QString commandLine;
    QString instanceLockName = QStringLiteral("quorvane");
    // How long a second copy tries to hand its picture to the running copy before it opens
    // the picture itself.
    int handoverMilliseconds = 5000;
    // Where the recovery copy of the work is kept; empty: none is kept or offered.
    QString recoveryFolder;
};

} // namespace mainwindow
