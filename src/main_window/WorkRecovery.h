// SPDX-License-Identifier: GPL-3.0-or-later
// The recovery copy of the work: written a moment after each change (at most once a second,
// off the GUI thread), at once when the program is ended by a signal or loses its display, and
// removed by a save or a normal end with nothing unsaved. What a copy that ended without
// saving left behind is offered back at the next start.
#pragma once

#include "model/Project.h"
#include "platform/ExitHook.h"
#include "platform/RecoveryFile.h"

#include <QFuture>
#include <QObject>
#include <QThreadPool>
#include <QTimer>
#include <functional>
#include <optional>

namespace model {
class Workspace;
}

namespace mainwindow {

class WorkRecovery final : public QObject {
    Q_OBJECT
public:
    // A change is written this long after it, at the earliest, with every change that follows
    // it meanwhile.
    static constexpr int kDelayMs = 1000;

    // snapshot gives the work as a project file keeps it.
    WorkRecovery(model::Workspace &workspace, platform::RecoveryFile file,
                 std::function<model::Project()> snapshot);
    // Waits for a write that runs.
    ~WorkRecovery() override;
    WorkRecovery(const WorkRecovery &) = delete;
    WorkRecovery &operator=(const WorkRecovery &) = delete;

    // The copy an earlier run left, when it reads as a project; nothing otherwise.
    std::optional<model::Project> leftOver() const;
    // The user did not take the left-over copy: it stays until the work changes.
    void keepLeftOver() { m_keepingLeftOver = true; }

    // Writes the work now when it changed since the start or the last save, whatever the
    // delay; for an end that leaves no time.
    void writeNow();
    // The work was saved: no copy is needed until the next change.
    void discard();
    // The program ends normally: with work the user chose not to save, the copy is kept up to
    // date for the next start; otherwise it goes, unless it is a left-over copy not yet taken.
    void endNormally();

    const platform::RecoveryFile &file() const { return m_file; }

private:
    void changed();
    void writeWhenDue();
    void waitForWrite();

    model::Workspace &m_workspace;
    platform::RecoveryFile m_file;
    std::function<model::Project()> m_snapshot;
    QTimer m_delay;
    QThreadPool m_writer;
    QFuture<void> m_writing;
    bool m_keepingLeftOver = false;
    platform::ExitHook m_exitHook;
};

} // namespace mainwindow
