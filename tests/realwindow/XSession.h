// SPDX-License-Identifier: GPL-3.0-or-later
// A private desktop session for the real-window suite: an Xvfb X server on a free display, a
// session message bus and the accessibility bus on it, so that the program under test runs
// as it would on a user's desktop with a screen reader's bus available.
#pragma once

#include "ChildProcess.h"

#include <QImage>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

namespace realwindow {

class XSession {
public:
    XSession() = default;
    ~XSession();
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;

    // Starts the X server and the buses; false with a reason when one of them fails.
    bool start(QString *error);
    void stop();

    // The environment for programs of this session: its display, its buses, its own runtime
    // folder, and nothing that would send Qt to another platform than X.
    QProcessEnvironment environment() const { return m_environment; }
    QString sessionBusAddress() const { return m_sessionBus; }
    QString display() const { return m_display; }

    // Runs xdotool with the arguments; false with a reason when it failed.
    bool xdotool(const QStringList &arguments, QString *error) const;

    // The whole screen as the X server holds it, or a null image with a reason.
    QImage screenshot(QString *error) const;

private:
    QTemporaryDir m_runtime;
    ChildProcess m_xvfb;
    ChildProcess m_bus;
    ChildProcess m_accessibilityBus;
    QProcessEnvironment m_environment;
    QString m_display;
    QString m_sessionBus;
};

} // namespace realwindow
