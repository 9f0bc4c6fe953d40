// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/InstanceLock.h"

#include <QByteArray>
#include <QFile>
#include <QLockFile>
#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

InstanceLock::InstanceLock(QString path) : m_path(std::move(path)) {}

#ifdef Q_OS_UNIX

InstanceLock::~InstanceLock() {
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
    }
}

InstanceLock::Outcome InstanceLock::tryTake(QString *problem) {
    // No following a link planted at the name, and no waiting on a pipe or device: open never
    // blocks, and anything but a regular file of this user is refused before it is used.
    const int descriptor =
        ::open(QFile::encodeName(m_path).constData(),
               O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (descriptor < 0) {
        const int error = errno;
        *problem = error == ELOOP ? QStringLiteral("is a symbolic link")
                                  : QString::fromLocal8Bit(std::strerror(error));
        return Outcome::Unusable;
    }
    struct stat info {};
    QString why;
    if (::fstat(descriptor, &info) != 0) {
        why = QString::fromLocal8Bit(std::strerror(errno));
    } else if (!S_ISREG(info.st_mode)) {
        why = QStringLiteral("is not a regular file");
    } else if (info.st_uid != ::geteuid()) {
        why = QStringLiteral("belongs to another user");
    }
    if (!why.isEmpty()) {
        ::close(descriptor);
        *problem = why;
        return Outcome::Unusable;
    }
    // The kernel lock ends with the process, so a copy that died leaves nothing that blocks.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(descriptor);
        if (error == EWOULDBLOCK) {
            return Outcome::HeldByAnother;
        }
        *problem = QString::fromLocal8Bit(std::strerror(error));
        return Outcome::Unusable;
    }
    // The holder's process id, for whoever looks at the file; the lock holds even without it.
    const QByteArray id = QByteArray::number(qint64(::getpid())) + '\n';
    if (::ftruncate(descriptor, 0) == 0) {
        [[maybe_unused]] const ssize_t written =
            ::write(descriptor, id.constData(), size_t(id.size()));
    }
    m_descriptor = descriptor;
    return Outcome::Taken;
}

#else

InstanceLock::~InstanceLock() = default;

InstanceLock::Outcome InstanceLock::tryTake(QString *problem) {
    m_lock = std::make_unique<QLockFile>(m_path);
    // Age never makes the lock stale: a copy may run for days. Only a holder that is no longer
    // running does, and tryLock then takes the lock over.
    m_lock->setStaleLockTime(0);
    if (m_lock->tryLock(0)) {
        return Outcome::Taken;
    }
    if (m_lock->error() == QLockFile::LockFailedError) {
        return Outcome::HeldByAnother;
    }
    *problem = QStringLiteral("cannot be created");
    return Outcome::Unusable;
}

#endif

} // namespace platform
