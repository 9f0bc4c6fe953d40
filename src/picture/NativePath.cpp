// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/NativePath.h"

#include <QFileInfo>

#if defined(Q_OS_UNIX)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace picture {

namespace {

// Converts file names between system bytes and QString, and opens files by such names.
// decodeNativePath tries Qt's own decoding first and goes through the bytes with validSequenceAt
// only when that does not serve. encodeNativePath undoes the escapes by subtracting the offset
// that decoding added, and openRegularFile on Unix passes its result to the system.
constexpr char16_t kFirstEscape = 0xDC80;
// Bytes below 0x80 are valid on their own, so only 0x80 to 0xFF are ever escaped, which gives this
// range.
constexpr char16_t kLastEscape = 0xDCFF;

bool isEscape(QChar c) {
    return c.unicode() >= kFirstEscape && c.unicode() <= kLastEscape;
}

bool isContinuation(quint8 byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at `at`, or 0 when the byte there starts none.
qsizetype validSequenceAt(const QByteArray &bytes, qsizetype at) {
    const quint8 lead = quint8(bytes[at]);
    if (lead < 0x80) {
        return 1;
    }
    qsizetype length = 0;
    // The smallest code point that needs this many bytes; C0 AF yields 0x2F, below 0x80, and is
    // rejected as overlong.
    quint32 lowest = 0;
    quint32 code = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2, lowest = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, lowest = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, lowest = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (at + length > bytes.size()) {
        return 0;
    }
    for (qsizetype i = 1; i < length; ++i) {
        const quint8 next = quint8(bytes[at + i]);
        if (!isContinuation(next)) {
            return 0;
        }
        code = (code << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and code points past Unicode are no valid text.
    if (code < lowest || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) {
        return 0;
    }
    return length;
}

} // namespace

QString decodeNativePath(const QByteArray &bytes) {
    QString decoded = QFile::decodeName(bytes);
    if (QFile::encodeName(decoded) == bytes && !hasEscapedBytes(decoded)) {
        return decoded;
    }
    QString path;
    qsizetype at = 0;
    while (at < bytes.size()) {
        const qsizetype length = validSequenceAt(bytes, at);
        if (length == 0) {
            // Only one byte is consumed, so decoding resumes right behind it: 61 E9 62 becomes
            // "a", U+DCE9, "b".
            path.append(QChar(char16_t(0xDC00 + quint8(bytes[at]))));
            ++at;
        } else {
            path.append(QString::fromUtf8(bytes.constData() + at, length));
            at += length;
        }
    }
    return path;
}

QByteArray encodeNativePath(const QString &path) {
    if (!hasEscapedBytes(path)) {
        return QFile::encodeName(path);
    }
    QByteArray bytes;
    qsizetype runStart = 0;
    // Runs one step past the end so that the text after the last escape is flushed as well.
    for (qsizetype i = 0; i <= path.size(); ++i) {
        if (i < path.size() && !isEscape(path.at(i))) {
            continue;
        }
        bytes.append(QStringView(path).sliced(runStart, i - runStart).toUtf8());
        if (i < path.size()) {
            bytes.append(char(path.at(i).unicode() - 0xDC00));
        }
        runStart = i + 1;
    }
    return bytes;
}

bool hasEscapedBytes(const QString &path) {
    return std::any_of(path.cbegin(), path.cend(), isEscape);
}

bool openRegularFile(QFile &file, const QString &path) {
#if defined(Q_OS_UNIX)
    const int fd = ::open(encodeNativePath(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        return false;
    }
    struct stat info {};
    // The type is checked on the open descriptor, not on the path, so it is that of the very file
    // that will be read. O_NONBLOCK mattered only for the open and is cleared before the QFile
    // takes over.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return false;
    }
    // AutoCloseHandle makes the QFile close the descriptor; opened this way, it is given no file
    // name.
    return true;
#else
    if (!QFileInfo(path).isFile()) {
        return false;
    }
    file.setFileName(path);
    return file.open(QIODevice::ReadOnly);
#endif
}

} // namespace picture
