// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

#ifdef Q_OS_UNIX

namespace {

QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

bool isPrivateFolder(const QString &path, QString *why) {
    QString reason;
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) {
        reason = systemError(errno);
    } else if (S_ISLNK(info.st_mode)) {
        reason = QStringLiteral("is a symbolic link");
    } else if (!S_ISDIR(info.st_mode)) {
        reason = QStringLiteral("is not a folder");
    } else if (info.st_uid != ::geteuid()) {
        reason = QStringLiteral("belongs to another user");
    } else if ((info.st_mode & 0077) != 0) {
        reason = QStringLiteral("is open to other users (mode %1)")
                     .arg(info.st_mode & 0777, 4, 8, QLatin1Char('0'));
    } else if ((info.st_mode & 0700) != 0700) {
        reason = QStringLiteral("is not usable by its owner (mode %1)")
                     .arg(info.st_mode & 0777, 4, 8, QLatin1Char('0'));
    }
    if (why) {
        *why = reason;
    }
    return reason.isEmpty();
}

PrivateFolderChoice choosePrivateFolder() {
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && isPrivateFolder(runtime)) {
        return {runtime, {}};
    }
    // The name carries the user id so users do not collide; whoever made a folder of that name
    // first, only one that this user owns and keeps closed is taken.
    const QString own =
        QDir(QDir::tempPath()).filePath(QStringLiteral("quorvane-%1").arg(::geteuid()));
    const QByteArray native = QFile::encodeName(own);
    if (::mkdir(native.constData(), 0700) == 0) {
        // The umask may have taken bits away; the folder is new and ours, so set them exactly.
        ::chmod(native.constData(), 0700);
    }
    QString why;
    if (!isPrivateFolder(own, &why)) {
        return {{}, own + QLatin1Char(' ') + why};
    }
    return {own, {}};
}

#else

bool isPrivateFolder(const QString &path, QString *why) {
    // The user's own profile folders are private by their access lists; the folder only has to
    // exist.
    const bool exists = QDir(path).exists();
    if (why) {
        *why = exists ? QString() : QStringLiteral("does not exist");
    }
    return exists;
}

PrivateFolderChoice choosePrivateFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) {
        folder = QDir::tempPath();
    }
    QDir().mkpath(folder);
    QString why;
    if (!isPrivateFolder(folder, &why)) {
        return {{}, folder + QLatin1Char(' ') + why};
    }
    return {folder, {}};
}

#endif

} // namespace platform
