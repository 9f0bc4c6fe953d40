// SPDX-License-Identifier: GPL-3.0-or-later
// Writing a text file in the system's code page, so that a failed write never leaves an empty
// or half-written file behind: the text goes to a temporary file beside the target, which
// replaces the target only when it is complete.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace platform {

// Returns an empty string on success, else a description of what failed (the system's error
// text, or that the target is no regular file); on failure the target is left exactly as it
// was. A target that exists must be a regular file or a link to one.
QString writeTextFileAtomically(const QString &path, const QString &text);
// The same for bytes already encoded.
QString writeBytesAtomically(const QString &path, const QByteArray &bytes);

// The text in the system's code page (UTF-8 on Linux, the ANSI code page on Windows).
QByteArray toSystemCodePage(const QString &text);
// The text encoded between two runs of ASCII bytes (the same in every code page the program
// writes), in one buffer and one pass.
QByteArray toSystemCodePage(QStringView text, QByteArrayView before, QByteArrayView after);
// The same into bytes, which keep their memory where it is large enough (encoding into a
// buffer used before touches no fresh pages).
void toSystemCodePage(QStringView text, QByteArrayView before, QByteArrayView after,
                      QByteArray &bytes);

} // namespace platform
