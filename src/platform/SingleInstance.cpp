#include "platform/SingleInstance.h"

#include <QDir>
#include <QLockFile>
#include <QStandardPaths>

namespace platform {

QString SingleInstance::lockFilePath(const QString &lockName) {
    // The per-user runtime folder keeps one user's copy from blocking another's; where there
    // is none, the user's name goes into the file name in the temporary folder.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    QDir().mkpath(folder);
    return QDir(folder).filePath(lockName + QLatin1Char('-') + user + QStringLiteral(".lock"));
}

SingleInstance::SingleInstance(const QString &lockName)
    : m_path(lockFilePath(lockName)), m_lock(std::make_unique<QLockFile>(m_path)) {
    // Age never makes the lock stale: a copy may run for days. Only a holder that is no longer
    // running does, and tryLock then takes the lock over.
    m_lock->setStaleLockTime(0);
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::anotherInstanceRunning() {
    if (!m_checked) {
        m_checked = true;
        m_other = !m_lock->tryLock(0);
    }
    return m_other;
}

} // namespace platform
