// SPDX-License-Identifier: GPL-3.0-or-later
// An X server of the suite's own: Xvfb on a display it picks itself, stopped with the suite (or
// when the suite dies), so the clipboard tests meet a real X clipboard whatever platform their
// windows run on.
#pragma once

#include "ChildProcess.h"

#include <QByteArray>
#include <QString>

namespace testing {

class PrivateDisplay {
public:
    // Whether Xvfb is installed at all.
    static bool serverInstalled();
    // Starts the server; false with a reason when it did not come up.
    bool start(QString *error);
    // The display as DISPLAY names it, such as ":12".
    QByteArray name() const { return m_name; }

private:
    realwindow::ChildProcess m_server;
    QByteArray m_name;
};

} // namespace testing
