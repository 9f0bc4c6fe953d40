// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"

#include <QDeadlineTimer>
#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace realwindow {

ChildProcess::~ChildProcess() {
    stop();
}

bool ChildProcess::start(const QString &program, const QStringList &arguments,
                         const QProcessEnvironment &environment, QString *error) {
    m_process.setProgram(program);
    m_process.setArguments(arguments);
    m_process.setProcessEnvironment(environment);
    m_process.setChildProcessModifier([] {
        // A group of its own lets stop() reach the helpers it starts (the accessibility bus
        // starts a message bus and a registry); the parent-death signal ends it when the suite
        // dies without stopping it.
        setsid();
        prctl(PR_SET_PDEATHSIG, SIGTERM);
    });
    m_process.start();
    if (!m_process.waitForStarted(10000)) {
        *error = program + QStringLiteral(": ") + m_process.errorString();
        return false;
    }
    // setsid() makes the child the leader of a new group whose id is its process id.
    m_group = m_process.processId();
    return true;
}

void ChildProcess::stop() {
    if (m_group == 0) {
        return;
    }
    const pid_t group = static_cast<pid_t>(m_group);
    m_group = 0;
    ::kill(-group, SIGTERM);
    if (m_process.state() != QProcess::NotRunning && !m_process.waitForFinished(3000)) {
        ::kill(-group, SIGKILL);
        m_process.waitForFinished(3000);
    }
    // Helpers of the group that outlive its leader are ended too.
    ::kill(-group, SIGKILL);
}

QString ChildProcess::readLine(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!m_process.canReadLine() && !deadline.hasExpired() &&
           m_process.state() == QProcess::Running) {
        m_process.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
    }
    return QString::fromLocal8Bit(m_process.readLine()).trimmed();
}

QString ChildProcess::errorOutput() {
    m_errors += m_process.readAllStandardError();
    return QString::fromLocal8Bit(m_errors);
}

std::optional<QByteArray> runTool(const QString &program, const QStringList &arguments,
                                  const QProcessEnvironment &environment, int timeoutMs,
                                  QString *error) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    const QString call = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '));
    if (!process.waitForStarted(timeoutMs)) {
        *error = call + QStringLiteral(": ") + process.errorString();
        return std::nullopt;
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        *error = call + QStringLiteral(": no end within %1 ms").arg(timeoutMs);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        *error = call + QStringLiteral(": exit code %1: ").arg(process.exitCode()) +
                 QString::fromLocal8Bit(process.readAllStandardError());
        return std::nullopt;
    }
    return process.readAllStandardOutput();
}

} // namespace realwindow
