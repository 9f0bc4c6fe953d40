// SPDX-License-Identifier: GPL-3.0-or-later
// Where a running copy keeps its recovery copy of the work: one project file per copy, named
// after the copy's one-copy lock, in the user's state folder ($XDG_STATE_HOME/quorvane, by
// default ~/.local/state/quorvane), which only the user may enter.
#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace platform {

// The state folder, created (0700) when missing; empty when no private one can be had.
QString recoveryFolder();

class RecoveryFile {
public:
    // The file for the copy whose lock is lockName, in folder. With unique, as when the
    // one-copy rule is not in force, the name also carries this process's id, so copies that
    // share a lock name never write one file.
    RecoveryFile(const QString &folder, const QString &lockName, bool unique);

    const QString &path() const { return m_path; }
    bool exists() const;
    // The file's bytes, at most a project file's limit; empty when there is none.
    std::optional<QByteArray> read() const;
    // Atomic: the file is whole, old or new, whatever happens meanwhile. Empty on success.
    QString write(const QByteArray &bytes) const;
    void remove() const;

private:
    QString m_path;
};

} // namespace platform
