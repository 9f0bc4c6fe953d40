// SPDX-License-Identifier: GPL-3.0-or-later
// The one-copy lock: a file in the user's private folder, held for as long as the process
// runs; the system lets go of it when the process ends, however it ends.
#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace platform {

class InstanceLock {
public:
    enum class Outcome { Taken, HeldByAnother, Unusable };

    explicit InstanceLock(QString path);
    ~InstanceLock();
    InstanceLock(const InstanceLock &) = delete;
    InstanceLock &operator=(const InstanceLock &) = delete;

    // Takes the lock if it is free, without waiting. Unusable: what sits at the path is no
    // lock of ours (a symbolic link, a pipe, another user's file...); problem says what.
    Outcome tryTake(QString *problem);

private:
    QString m_path;
#ifdef Q_OS_UNIX
    int m_descriptor = -1;
#else
    std::unique_ptr<QLockFile> m_lock;
#endif
};

} // namespace platform
