// SPDX-License-Identifier: GPL-3.0-or-later
// A helper program that the real-window suite starts: an X server, a message bus, the
// accessibility bus or the program under test. Each one runs in its own process group, so
// stopping it also stops whatever it started, and it dies with the suite even when the suite
// itself crashes.
#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <optional>

namespace realwindow {

class ChildProcess {
public:
    ChildProcess() = default;
    ~ChildProcess();
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    // Starts program with arguments in environment; false with a reason when it did not start.
    bool start(const QString &program, const QStringList &arguments,
               const QProcessEnvironment &environment, QString *error);

    // Ends the process group: a polite request first, then a kill.
    void stop();

    bool running() const { return m_process.state() != QProcess::NotRunning; }
    qint64 pid() const { return m_process.processId(); }
    QProcess &process() { return m_process; }

    // Reads standard output until it holds one whole line, within timeoutMs.
    QString readLine(int timeoutMs);

    // What the process wrote to its standard error so far, for failure messages.
    QString errorOutput();

private:
    QProcess m_process;
    qint64 m_group = 0;
    QByteArray m_errors;
};

// Runs a short-lived tool to its end within timeoutMs; its standard output, or nothing with a
// reason in error when it failed, timed out or exited non-zero.
std::optional<QByteArray> runTool(const QString &program, const QStringList &arguments,
                                  const QProcessEnvironment &environment, int timeoutMs,
                                  QString *error);

} // namespace realwindow
