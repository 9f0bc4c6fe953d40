// SPDX-License-Identifier: GPL-3.0-or-later
// Text of metafile records: bytes in a font's character set turned into Unicode, and the face
// names of Windows fonts turned into families that exist on this system.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QVector>

namespace picture::wmf {

constexpr quint8 kShiftJisCharset = 128;
constexpr quint8 kSymbolCharset = 2;

// Decodes bytes written in the character set of a font; Symbol fonts map to Unicode symbols.
QString decodeWmfText(QByteArrayView bytes, quint8 charset, const QString &faceName);

// Splits text bytes into the byte runs of single characters (double-byte character sets take
// two bytes for a lead byte), so per-byte advances can be summed per character.
QVector<QByteArrayView> splitWmfCharacters(QByteArrayView bytes, quint8 charset);

// Decodes a face name as stored in a font record (terminated by a zero byte).
QString decodeWmfFaceName(QByteArrayView bytes, quint8 charset);

// Families to try, best first, for a Windows face name, its character set and pitch/family byte.
QStringList wmfFontFamilies(const QString &faceName, quint8 charset, quint8 pitchAndFamily);

} // namespace picture::wmf
