// Whether another copy of the program already runs for this user. A copy that crashed leaves
// no lock that blocks the next start.
#pragma once

#include <QString>
#include <memory>

class QLockFile;

namespace platform {

class SingleInstance {
public:
    // lockName lets tests use a lock of their own; the program uses the default.
    explicit SingleInstance(const QString &lockName = QStringLiteral("quorvane"));
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // True when another running copy holds the lock. The first call takes the lock if it is free.
    bool anotherInstanceRunning();

    static QString lockFilePath(const QString &lockName);

private:
    QString m_path;
    std::unique_ptr<QLockFile> m_lock;
    bool m_checked = false;
    bool m_other = false;
};

} // namespace platform
