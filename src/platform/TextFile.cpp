// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TextFile.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>
#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(Q_OS_UNIX)
#include <unistd.h>
#endif

namespace platform {

QByteArray toSystemCodePage(const QString &text) {
    QStringEncoder encoder(QStringConverter::System);
    return encoder.encode(text);
}

QByteArray toSystemCodePage(QStringView text, QByteArrayView before, QByteArrayView after) {
    QStringEncoder encoder(QStringConverter::System);
    QByteArray bytes(before.size() + encoder.requiredSpace(text.size()) + after.size(),
                     Qt::Uninitialized);
    char *out = bytes.data();
    out = std::copy(before.begin(), before.end(), out);
    out = encoder.appendToBuffer(out, text);
    out = std::copy(after.begin(), after.end(), out);
    bytes.truncate(out - bytes.constData());
    return bytes;
}

QString writeTextFileAtomically(const QString &path, const QString &text) {
    return writeBytesAtomically(path, toSystemCodePage(text));
}

QString writeBytesAtomically(const QString &path, const QByteArray &bytes) {
    // A FIFO, a device or a socket would be replaced by a regular file (a save as root once
    // replaced /dev/full), and a link that leads nowhere by one in its place: only a regular
    // file, or a link to one, is written over.
    const QFileInfo target(path);
    if ((target.exists() || target.isSymLink()) && !target.isFile()) {
        return QStringLiteral("通常のファイルではありません");
    }
#if defined(Q_OS_UNIX)
    // QSaveFile refuses a file it may not write with a text of its own; the system's reason
    // (a read-only file system, no permission) tells the user more.
    if (target.exists() && ::access(QFile::encodeName(path).constData(), W_OK) != 0) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
#endif
    QSaveFile file(path);
    // Never write straight into the target: a failed save must keep the old file whole.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    // commit() does not notice when its own flush of the buffer fails (a full disk, QTBUG-75077)
    // and would put the cut temporary file in place of the target, so flush and check first.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return QString();
}

} // namespace platform
