// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/WorkRecovery.h"

#include "model/ProjectFormat.h"
#include "model/Workspace.h"

#include <QtConcurrent/QtConcurrentRun>
#include <variant>

namespace mainwindow {

WorkRecovery::WorkRecovery(model::Workspace &workspace, platform::RecoveryFile file,
                           std::function<model::Project()> snapshot)
    : m_workspace(workspace), m_file(std::move(file)), m_snapshot(std::move(snapshot)),
      // Qt's X11 platform ends the process with exit() when the X server goes away.
      m_exitHook([this] { writeNow(); }) {
    m_delay.setSingleShot(true);
    m_delay.setInterval(kDelayMs);
    m_writer.setMaxThreadCount(1);
    connect(&m_delay, &QTimer::timeout, this, &WorkRecovery::writeWhenDue);
    connect(&m_workspace, &model::Workspace::workChanged, this, &WorkRecovery::changed);
}

WorkRecovery::~WorkRecovery() {
    waitForWrite();
}

std::optional<model::Project> WorkRecovery::leftOver() const {
    const std::optional<QByteArray> bytes = m_file.read();
    if (!bytes) {
        return std::nullopt;
    }
    std::variant<model::Project, model::ProjectRefusal> read = model::readProject(*bytes);
    if (auto *project = std::get_if<model::Project>(&read)) {
        return std::move(*project);
    }
    return std::nullopt;
}

void WorkRecovery::changed() {
    m_keepingLeftOver = false;
    // The first change starts the delay; those that follow ride along with it.
    if (!m_delay.isActive()) {
        m_delay.start();
    }
}

void WorkRecovery::writeWhenDue() {
    if (!m_workspace.hasChangesSinceSave()) {
        return;
    }
    // One write at a time: a change made while one runs is written after it.
    if (m_writing.isRunning()) {
        m_delay.start();
        return;
    }
    // The work is taken here, on the GUI thread; encoding and writing it happen on the worker.
    m_writing = QtConcurrent::run(&m_writer, [file = m_file, project = m_snapshot()] {
        file.write(model::writeProject(project));
    });
}

void WorkRecovery::writeNow() {
    m_delay.stop();
    waitForWrite();
    if (m_workspace.hasChangesSinceSave()) {
        m_file.write(model::writeProject(m_snapshot()));
    }
}

void WorkRecovery::discard() {
    m_delay.stop();
    waitForWrite();
    m_keepingLeftOver = false;
    m_file.remove();
}

void WorkRecovery::endNormally() {
    if (m_workspace.hasUnsavedPoints() || m_workspace.hasUnsavedProjectChanges()) {
        writeNow();
        return;
    }
    if (m_keepingLeftOver) {
        m_delay.stop();
        waitForWrite();
        return;
    }
    discard();
}

void WorkRecovery::waitForWrite() {
    m_writing.waitForFinished();
}

} // namespace mainwindow
