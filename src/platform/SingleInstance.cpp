// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SingleInstance.h"

#include "platform/InstanceLock.h"
#include "platform/PictureHandoff.h"
#include "platform/PrivateFolder.h"

#include <QDir>
#include <QtGlobal>

namespace platform {

namespace {

// Decides whether this process is the user's first copy by trying a lock file in the private
// folder, and links the copies through a local socket. anotherInstanceRunning() has to come first:
// it stores its answer in m_other, and sendToRunningCopy() refuses until that says another copy
// holds the lock. The first copy keeps the lock and the listening server as members, so both last
// as long as the object.
QString pathInPrivateFolder(const QString &name) {
    const PrivateFolderChoice folder = choosePrivateFolder();
    return folder.path.isEmpty() ? QString() : QDir(folder.path).filePath(name);
}

void sayRunningWithoutTheRule(const QString &what) {
    qWarning().noquote()
        << QStringLiteral("quorvane: %1; running without the one-copy-per-user rule").arg(what);
}

} // namespace

QString SingleInstance::lockFilePath(const QString &lockName) {
    return pathInPrivateFolder(lockName + QStringLiteral(".lock"));
}

QString SingleInstance::socketPath(const QString &lockName) {
#ifdef Q_OS_UNIX
    return pathInPrivateFolder(lockName + QStringLiteral(".socket"));
#else
    // A named pipe, which the user-access option keeps to this user.
    return lockName + QLatin1Char('-') +
           qEnvironmentVariable("USERNAME", qEnvironmentVariable("USER"));
#endif
}

SingleInstance::SingleInstance(const QString &lockName, QObject *parent)
    : QObject(parent), m_lockName(lockName) {}

// Defined here, where InstanceLock and PictureHandoffServer are complete types; the header only
// declares them, and unique_ptr needs the full type to delete.
SingleInstance::~SingleInstance() = default;

bool SingleInstance::anotherInstanceRunning() {
    if (m_checked) {
        return m_other;
    }
    // Set before the attempt, so a failed one is neither retried nor reported twice; later calls
    // return m_other, which then is still false.
    m_checked = true;
    const PrivateFolderChoice folder = choosePrivateFolder();
    if (folder.path.isEmpty()) {
        sayRunningWithoutTheRule(
            QStringLiteral("no private folder for the lock (%1)").arg(folder.problem));
        return false;
    }
    const QString path = QDir(folder.path).filePath(m_lockName + QStringLiteral(".lock"));
    m_lock = std::make_unique<InstanceLock>(path);
    QString problem;
    switch (m_lock->tryTake(&problem)) {
    case InstanceLock::Outcome::HeldByAnother:
        m_inForce = true;
        m_other = true;
        return true;
    case InstanceLock::Outcome::Unusable:
        m_lock.reset();
        sayRunningWithoutTheRule(QStringLiteral("the lock %1 %2").arg(path, problem));
        return false;
    case InstanceLock::Outcome::Taken:
        break;
    }
    // From here on this copy holds the lock, so only one copy at a time sets up the server on this
    // socket path.
    m_inForce = true;
    m_handoff = std::make_unique<PictureHandoffServer>(socketPath(m_lockName));
    connect(m_handoff.get(), &PictureHandoffServer::pictureRequested, this,
            &SingleInstance::pictureRequested);
    if (!m_handoff->listen(&problem)) {
        // Only the handoff is lost: the lock stays held, so later copies still find this one.
        m_handoff.reset();
        qWarning().noquote() << QStringLiteral(
                                    "quorvane: later copies cannot pass their picture here (%1)")
                                    .arg(problem);
    }
    return false;
}

bool SingleInstance::sendToRunningCopy(const QString &picturePath, int timeoutMs) const {
    if (!m_other) {
        return false;
    }
    return sendPictureToRunningCopy(socketPath(m_lockName), picturePath, timeoutMs);
}

} // namespace platform
