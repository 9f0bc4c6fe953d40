// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/TextFile.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QStringEncoder>
#include <algorithm>
#include <cerrno>
#include <cstring>

#if defined(Q_OS_UNIX)
#include <QAtomicInteger>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

#if defined(Q_OS_UNIX)
QString systemError(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// The bytes go to a new file beside the target in one write, are made durable with fdatasync
// and then renamed over the target, so the target is either the old file or the whole new one.
// A few system calls and no copy of the bytes: QSaveFile's buffered device and its temporary
// file's name search cost more than the write itself on a list of some hundred kilobytes.
QString writeBesideAndRename(const QFileInfo &target, const QByteArray &bytes) {
    // A link is written through: its file is replaced, the link stays.
    const QString finalPath = target.isSymLink() ? target.canonicalFilePath() : target.filePath();
    const QByteArray finalName = QFile::encodeName(finalPath);
    // An existing file keeps its permissions; a new one gets 0666 less the umask, as any file
    // the user makes.
    mode_t mode = 0666;
    bool keepMode = false;
    struct stat old {};
    if (::stat(finalName.constData(), &old) == 0) {
        mode = old.st_mode & 07777;
        keepMode = true;
    }
    static QAtomicInteger<unsigned> serial;
    int fd = -1;
    QByteArray temporary;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary = finalName + '.' + QByteArray::number(::getpid()) + '-' +
                    QByteArray::number(serial.fetchAndAddRelaxed(1)) + ".new";
        fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) {
            return systemError(errno);
        }
    }
    if (fd < 0) {
        return systemError(EEXIST);
    }
    const auto fail = [&](int error) {
        ::close(fd);
        ::unlink(temporary.constData());
        return systemError(error);
    };
    if (keepMode && ::fchmod(fd, mode) != 0) {
        return fail(errno);
    }
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, size_t(left));
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return fail(errno);
        }
        data += written;
        left -= written;
    }
#if defined(Q_OS_LINUX)
    const int synced = ::fdatasync(fd);
#else
    const int synced = ::fsync(fd);
#endif
    if (synced != 0) {
        return fail(errno);
    }
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return systemError(error);
    }
    if (::rename(temporary.constData(), finalName.constData()) != 0) {
        const int error = errno;
        ::unlink(temporary.constData());
        return systemError(error);
    }
    return QString();
}
#endif

} // namespace

QByteArray toSystemCodePage(const QString &text) {
    QStringEncoder encoder(QStringConverter::System);
    return encoder.encode(text);
}

QByteArray toSystemCodePage(QStringView text, QByteArrayView before, QByteArrayView after) {
    QByteArray bytes;
    toSystemCodePage(text, before, after, bytes);
    return bytes;
}

void toSystemCodePage(QStringView text, QByteArrayView before, QByteArrayView after,
                      QByteArray &bytes) {
    QStringEncoder encoder(QStringConverter::System);
    bytes.resize(before.size() + encoder.requiredSpace(text.size()) + after.size());
    char *out = bytes.data();
    out = std::copy(before.begin(), before.end(), out);
    out = encoder.appendToBuffer(out, text);
    out = std::copy(after.begin(), after.end(), out);
    // Shrinking keeps the memory for the next encoding.
    bytes.resize(out - bytes.constData());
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
    // A file the user may not write stays as it is (the rename below would replace it), and
    // the system's reason (a read-only file system, no permission) tells the user why.
    if (target.exists() && ::access(QFile::encodeName(path).constData(), W_OK) != 0) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
#endif
#if defined(Q_OS_UNIX)
    return writeBesideAndRename(target, bytes);
#else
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
#endif
    return QString();
}

} // namespace platform
