// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/RecoveryFile.h"

#include "model/ProjectFormat.h"
#include "picture/PictureLoader.h"
#include "platform/PrivateFolder.h"
#include "platform/SingleInstance.h"
#include "platform/TextFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace platform {

namespace {

// Only letters, digits and a few marks, so a display name ("host:0") makes a file name on
// every system.
QString fileNameFor(const QString &instance) {
    QString name = instance;
    for (QChar &ch : name) {
        const bool plain = (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') ||
                           (ch >= u'0' && ch <= u'9') || ch == u'-' || ch == u'_' || ch == u'.';
        if (!plain) {
            ch = u'_';
        }
    }
    return name;
}

} // namespace

QString recoveryFolder() {
#ifdef Q_OS_UNIX
    QString state = qEnvironmentVariable("XDG_STATE_HOME");
    // The base folder must be absolute; a relative one is ignored, as the base folders rule.
    if (state.isEmpty() || QDir::isRelativePath(state)) {
        state = QDir::home().filePath(QStringLiteral(".local/state"));
    }
    const QString folder = QDir(state).filePath(QStringLiteral("quorvane"));
#else
    const QString folder =
        QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
            .filePath(QStringLiteral("Quorvane/recovery"));
#endif
    if (QFileInfo(folder).isSymLink() || !QDir().mkpath(folder)) {
        return QString();
    }
#ifdef Q_OS_UNIX
    // A folder of ours that the umask left open is closed; one that is not ours is not used.
    if (QFileInfo(folder).ownerId() == ::geteuid()) {
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
#endif
    return isPrivateFolder(folder) ? folder : QString();
}

RecoveryFile::RecoveryFile(const QString &folder, const QString &lockName, bool unique) {
    QString name = fileNameFor(SingleInstance::instanceName(lockName));
    if (unique) {
        name += u'-' + QString::number(QCoreApplication::applicationPid());
    }
    m_path = QDir(folder).filePath(name + QStringLiteral(".recovery") + model::projectFileSuffix());
}

bool RecoveryFile::exists() const {
    return QFile::exists(m_path);
}

std::optional<QByteArray> RecoveryFile::read() const {
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return picture::readAtMost(file, model::kMaxProjectFileBytes);
}

QString RecoveryFile::write(const QByteArray &bytes) const {
    QString error = writeBytesAtomically(m_path, bytes);
    // The folder keeps others out already; the file says the same on its own.
    QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner);
    return error;
}

void RecoveryFile::remove() const {
    QFile::remove(m_path);
}

} // namespace platform
