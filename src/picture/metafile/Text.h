// SPDX-License-Identifier: GPL-3.0-or-later
// Text of metafile records: bytes in a font's character set turned into Unicode, the face
// names of Windows fonts turned into families that exist on this system, and the output font
// made from a logical font.
#pragma once

#include "picture/metafile/Reader.h"

#include <QByteArrayView>
#include <QFont>
#include <QFontMetricsF>
#include <QString>
#include <QStringList>
#include <QVector>

namespace picture::metafile {

constexpr quint8 kShiftJisCharset = 128;
constexpr quint8 kSymbolCharset = 2;

// Decodes bytes written in the character set of a font; Symbol fonts map to Unicode symbols.
QString decodeText(QByteArrayView bytes, quint8 charset, const QString &faceName);

// Splits text bytes into the byte runs of single characters (double-byte character sets take
// two bytes for a lead byte), so per-byte advances can be summed per character.
QVector<QByteArrayView> splitCharacters(QByteArrayView bytes, quint8 charset);

// Decodes a face name as stored in a font record (terminated by a zero byte).
QString decodeFaceName(QByteArrayView bytes, quint8 charset);

// Families to try, best first, for a Windows face name, its character set and pitch/family byte.
QStringList fontFamilies(const QString &faceName, quint8 charset, quint8 pitchAndFamily);

// A logical font as both metafile kinds describe it, at its size in output pixels.
struct FontRequest {
    QString faceName;
    quint8 charset = 0;
    quint8 pitchAndFamily = 0;
    double pixels = 12;      // the height, within [0.5, kMaxMetafileTextPixels]
    bool cellHeight = false; // the height is the character cell's (ascent plus descent)
    double widthPixels = 0;  // the average character width wanted; 0: the font's own
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
};

// The Qt font for a logical one: its families, its pixel size (from the cell when the height
// is the cell's), its weight and style, and a stretch that gives it the average width asked.
QFont makeFont(const FontRequest &request);

// Where a run of text `width` pixels wide is drawn from its reference point under a
// SETTEXTALIGN value: its left end and its baseline, and how far the current position moves
// when the alignment updates it.
struct TextPlacement {
    double x0 = 0;
    double baseline = 0;
    double advance = 0;
};
TextPlacement placeText(quint32 textAlign, double width, const QFontMetricsF &metrics);

// A key that tells two requests apart when they make different fonts.
QString fontKey(const FontRequest &request);

// Reads the style bytes both kinds' logical fonts keep after the weight: italic, underline,
// strike-out, character set, three precision and quality bytes, pitch and family.
template <typename Font> void readFontStyleBytes(Reader &r, Font &font) {
    font.italic = r.readUInt8() != 0;
    font.underline = r.readUInt8() != 0;
    font.strikeOut = r.readUInt8() != 0;
    font.charset = r.readUInt8();
    r.skip(3); // precisions and quality
    font.pitchAndFamily = r.readUInt8();
}

} // namespace picture::metafile
