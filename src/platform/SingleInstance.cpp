// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/SingleInstance.h"

#include "platform/InstanceLock.h"
#include "platform/PictureHandoff.h"
#include "platform/PrivateFolder.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QThread>
#include <QUrl>
#include <QtGlobal>

namespace platform {

namespace {

// The lock's name for this display: copies on two displays of one user never meet.
QString nameForDisplay(const QString &lockName) {
    const QString key = SingleInstance::displayKey();
    return key.isEmpty() ? lockName : lockName + QLatin1Char('@') + key;
}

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

QString SingleInstance::displayKey() {
    QString display = qEnvironmentVariable("DISPLAY");
    if (!display.isEmpty()) {
        // host:number.screen: the screens of one display share it, and "unix:0" is ":0".
        const qsizetype colon = display.lastIndexOf(QLatin1Char(':'));
        if (colon >= 0) {
            const qsizetype dot = display.indexOf(QLatin1Char('.'), colon);
            if (dot > colon) {
                display.truncate(dot);
            }
            if (display.left(colon) == u"unix") {
                display.remove(0, colon);
            }
        }
    } else {
        display = qEnvironmentVariable("WAYLAND_DISPLAY");
    }
    return QString::fromLatin1(QUrl::toPercentEncoding(display, ":"));
}

QString SingleInstance::instanceName(const QString &lockName) {
    return nameForDisplay(lockName);
}

QString SingleInstance::lockFilePath(const QString &lockName) {
    return pathInPrivateFolder(nameForDisplay(lockName) + QStringLiteral(".lock"));
}

QString SingleInstance::socketPath(const QString &lockName) {
#ifdef Q_OS_UNIX
    return pathInPrivateFolder(nameForDisplay(lockName) + QStringLiteral(".socket"));
#else
    // A named pipe, which the user-access option keeps to this user.
    return nameForDisplay(lockName) + QLatin1Char('-') +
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
    m_checked = true;
    const PrivateFolderChoice folder = choosePrivateFolder();
    if (folder.path.isEmpty()) {
        sayRunningWithoutTheRule(
            QStringLiteral("no private folder for the lock (%1)").arg(folder.problem));
        return false;
    }
    const QString path =
        QDir(folder.path).filePath(nameForDisplay(m_lockName) + QStringLiteral(".lock"));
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
    m_inForce = true;
    listenForLaterCopies();
    return false;
}

bool SingleInstance::listenForLaterCopies() {
    // A later copy that finds the lock taken before this listens tries again until it can
    // connect, so nothing is lost between the two steps.
    m_handoff = std::make_unique<PictureHandoffServer>(socketPath(m_lockName));
    connect(m_handoff.get(), &PictureHandoffServer::pictureRequested, this,
            &SingleInstance::pictureRequested);
    QString problem;
    if (!m_handoff->listen(&problem)) {
        m_handoff.reset();
        qWarning().noquote() << QStringLiteral(
                                    "quorvane: later copies cannot pass their picture here (%1)")
                                    .arg(problem);
        return false;
    }
    return true;
}

SingleInstance::Handover SingleInstance::handOver(const QString &picturePath, int timeoutMs) {
    if (!m_other) {
        return Handover::Failed;
    }
    if (picturePath.isEmpty()) {
        return Handover::NoPicture;
    }
    // Between tries: short against a start-up, long against a busy loop.
    constexpr int kRetryMs = 20;
    const QDeadlineTimer deadline(timeoutMs);
    while (true) {
        const SendOutcome sent = sendPicture(socketPath(m_lockName), picturePath,
                                             int(std::max<qint64>(deadline.remainingTime(), 0)));
        if (sent == SendOutcome::Accepted) {
            return Handover::Accepted;
        }
        // Once sent, the picture may have been taken: sending it again could open it twice.
        if (sent == SendOutcome::NotAccepted || deadline.hasExpired()) {
            return Handover::Failed;
        }
        // Nobody listens: the holder is on its way to listening, or has ended.
        QString problem;
        if (m_lock && m_lock->tryTake(&problem) == InstanceLock::Outcome::Taken) {
            m_other = false;
            listenForLaterCopies();
            return Handover::BecameRunningCopy;
        }
        QThread::msleep(kRetryMs);
    }
}

bool SingleInstance::sendToRunningCopy(const QString &picturePath, int timeoutMs) const {
    if (!m_other) {
        return false;
    }
    return sendPictureToRunningCopy(socketPath(m_lockName), picturePath, timeoutMs);
}

} // namespace platform
