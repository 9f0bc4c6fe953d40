// SPDX-License-Identifier: GPL-3.0-or-later
// Fixed facts of the program: its title, its version from the one version record, and the
// name of its help file.
#pragma once

#include <QString>

namespace platform {

struct ProgramVersion {
    int major;
    int minor;
    int revision;
    int build;
};

QString applicationTitle();      // "Quorvane"
ProgramVersion programVersion(); // 1.2.0.0, from the project's version record
// The program's one version text, "1.2.0": major, minor and revision of the record, as the
// About box, --version and the man pages all give it.
QString versionNumber();
QString versionLine();  // "Version 1.2.0", as the About box shows it
QString helpFileName(); // empty: the program ships without a help file

} // namespace platform
