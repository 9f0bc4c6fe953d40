// SPDX-License-Identifier: GPL-3.0-or-later
// File names as the system gives them, bytes that need not be valid text: each byte that is
// not part of a valid UTF-8 sequence is kept in the QString as a lone surrogate (U+DC80 to
// U+DCFF, which no decoded name holds) and given back as that byte, so a name round-trips
// exactly and never turns into another file's name with the bytes replaced.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace picture {

QString decodeNativePath(const QByteArray &bytes);
QByteArray encodeNativePath(const QString &path);
// Whether path holds bytes that are no text, which only encodeNativePath gives back.
bool hasEscapedBytes(const QString &path);

// Opens path by its bytes for reading, without blocking on a FIFO or a device, and only when
// it is a regular file; false (and file closed) otherwise.
bool openRegularFile(QFile &file, const QString &path);

} // namespace picture
