// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrivateDisplay.h"

#include <QProcessEnvironment>
#include <QStandardPaths>

namespace testing {

bool PrivateDisplay::serverInstalled() {
    return !QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty();
}

bool PrivateDisplay::start(QString *error) {
    // -displayfd: the server takes a display nobody uses and writes its number to our end of
    // the pipe once it accepts clients; -noreset keeps it from resetting as each client leaves.
    if (!m_server.start(QStringLiteral("Xvfb"),
                        {QStringLiteral("-displayfd"), QStringLiteral("1"),
                         QStringLiteral("-screen"), QStringLiteral("0"),
                         QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                         QStringLiteral("tcp"), QStringLiteral("-noreset")},
                        QProcessEnvironment::systemEnvironment(), error)) {
        return false;
    }
    const QString number = m_server.readLine(20000);
    if (number.isEmpty()) {
        *error = QStringLiteral("Xvfb told no display: ") + m_server.errorOutput();
        return false;
    }
    m_name = ':' + number.toLatin1();
    return true;
}

} // namespace testing
