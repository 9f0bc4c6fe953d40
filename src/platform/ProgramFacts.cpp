// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ProgramFacts.h"

namespace platform {

QString applicationTitle() {
    return QStringLiteral("Quorvane");
}

ProgramVersion programVersion() {
    // Defined by the build from the project's single version record.
    return {QUORVANE_VERSION_MAJOR, QUORVANE_VERSION_MINOR, QUORVANE_VERSION_PATCH,
            QUORVANE_VERSION_TWEAK};
}

QString versionNumber() {
    const ProgramVersion v = programVersion();
    return QStringLiteral("%1.%2.%3").arg(v.major).arg(v.minor).arg(v.revision);
}

QString versionLine() {
    return QStringLiteral("Version ") + versionNumber();
}

QString helpFileName() {
    return QString();
}

} // namespace platform
