// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/metafile/Text.h"

#include "picture/PictureLimits.h"
#include "picture/metafile/Gdi.h"

#include <QFontMetricsF>
#include <QStringDecoder>
#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#ifdef Q_OS_WIN
#include <qt_windows.h>
#endif

namespace picture::metafile {

namespace {

// Decodes metafile text bytes to Unicode, and builds and places the Qt font that draws them. The
// character set picks an entry in a fixed table, which names a decoder and a code page to fall
// back on, while a Symbol face name overrides the character set altogether. Face names pass
// through the same decoder, and fontFamilies then expands a name into an ordered fallback list for
// makeFont. In makeFont the order of steps matters, because sizes are corrected from metrics of
// the font as set up so far. Nothing here keeps state between calls.
struct CharsetEncoding {
    quint8 charset;
    const char *name;  // for QStringDecoder, which knows these through ICU
    unsigned codePage; // the same on Windows, where Qt may be built without ICU
};

constexpr CharsetEncoding kEncodings[] = {
    {kShiftJisCharset, "windows-31j", 932},
    {129, "windows-949", 949},
    {134, "GBK", 936},
    {136, "Big5", 950},
    {161, "windows-1253", 1253},
    {162, "windows-1254", 1254},
    {163, "windows-1258", 1258},
    {177, "windows-1255", 1255},
    {178, "windows-1256", 1256},
    {186, "windows-1257", 1257},
    {204, "windows-1251", 1251},
    {222, "windows-874", 874},
    {238, "windows-1250", 1250},
    {255, "IBM437", 437},
};
// Used for every character set that kEncodings does not list, so the lookup cannot fail.
constexpr CharsetEncoding kWesternEncoding{0, "windows-1252", 1252};

const CharsetEncoding &encodingForCharset(quint8 charset) {
    for (const CharsetEncoding &encoding : kEncodings) {
        if (encoding.charset == charset) {
            return encoding;
        }
    }
    return kWesternEncoding;
}

QString decodeWithCodePage(QByteArrayView bytes, unsigned codePage) {
#ifdef Q_OS_WIN
    // The first call only asks for the length and the second fills the buffer. A failed conversion
    // reports zero and ends as an empty string.
    const int length =
        MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), nullptr, 0);
    std::wstring wide(size_t(std::max(length, 0)), L'\0');
    MultiByteToWideChar(codePage, 0, bytes.data(), int(bytes.size()), wide.data(), length);
    return QString::fromStdWString(wide);
#else
    // Without the Windows call, each byte becomes the character of the same value.
    Q_UNUSED(codePage);
    return QString::fromLatin1(bytes);
#endif
}

bool isDoubleByteCharset(quint8 charset) {
    return charset == kShiftJisCharset || charset == 129 || charset == 134 || charset == 136;
}

bool isLeadByte(quint8 byte, quint8 charset) {
    // Shift-JIS leaves a gap between its two lead ranges for single-byte katakana: 0xB1 stands
    // alone here, but is a lead byte in the other double-byte sets.
    if (charset == kShiftJisCharset) {
        return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
    }
    return byte >= 0x81 && byte <= 0xFE;
}

// The Symbol font's code points 0x20..0xFF as Unicode; zero keeps the byte as Latin-1.
constexpr std::array<char16_t, 224> kSymbolToUnicode = {
    // 0x20
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B,
    0x002C, 0x2212, 0x002E, 0x002F,
    // 0x30
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F,
    // 0x40
    0x2245, 0x0391, 0x0392, 0x03A7, 0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A,
    0x039B, 0x039C, 0x039D, 0x039F,
    // 0x50
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B,
    0x2234, 0x005D, 0x22A5, 0x005F,
    // 0x60
    0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3, 0x03B7, 0x03B9, 0x03D5, 0x03BA,
    0x03BB, 0x03BC, 0x03BD, 0x03BF,
    // 0x70
    0x03C0, 0x03B8, 0x03C1, 0x03C3, 0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B,
    0x007C, 0x007D, 0x223C, 0,
    // 0x80
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0x90
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    // 0xA0
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194,
    0x2190, 0x2191, 0x2192, 0x2193,
    // 0xB0
    0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022, 0x00F7, 0x2260, 0x2261, 0x2248,
    0x2026, 0x23D0, 0x23AF, 0x21B5,
    // 0xC0
    0x2135, 0x2111, 0x211C, 0x2118, 0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284,
    0x2282, 0x2286, 0x2208, 0x2209,
    // 0xD0
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4,
    0x21D0, 0x21D1, 0x21D2, 0x21D3,
    // 0xE0
    0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C, 0x239D, 0x23A1, 0x23A2, 0x23A3,
    0x23A7, 0x23A8, 0x23A9, 0x23AA,
    // 0xF0
    0, 0x232A, 0x222B, 0x2320, 0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6,
    0x23AB, 0x23AC, 0x23AD, 0};

bool isSymbolFace(const QString &faceName) {
    return faceName.contains(u"symbol", Qt::CaseInsensitive);
}

QString decodeSymbol(QByteArrayView bytes) {
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        // The cast matters where char is signed: a byte such as 0xB0 would be negative and miss
        // the table. Byte 0x61 reads entry 0x41, which is U+03B1.
        const auto byte = quint8(c);
        // Symbol text is sometimes written in the private-use form 0xF0xx; either way the low
        // byte picks the glyph.
        const char16_t mapped = byte >= 0x20 ? kSymbolToUnicode[byte - 0x20] : 0;
        text.append(mapped != 0 ? QChar(mapped) : QChar(char16_t(byte)));
    }
    return text;
}

bool containsAny(const QString &text, std::initializer_list<const char16_t *> needles) {
    // Needles match anywhere in the name and in either case, so a short one such as "UI" also hits
    // inside longer words.
    for (const char16_t *needle : needles) {
        if (text.contains(QStringView(needle), Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

} // namespace

QString decodeText(QByteArrayView bytes, quint8 charset, const QString &faceName) {
    // Symbol text is written in the font's own code points whatever character set is named.
    if (isSymbolFace(faceName)) {
        return decodeSymbol(bytes);
    }
    // Reached when the face is not a Symbol one: other pictorial fonts keep their byte values as
    // code points.
    if (charset == kSymbolCharset) {
        return QString::fromLatin1(bytes);
    }
    const CharsetEncoding &encoding = encodingForCharset(charset);
    QStringDecoder decoder(encoding.name);
    // Whether Qt knows the name depends on how it was built, so an unknown one goes to the
    // platform's code page conversion.
    if (!decoder.isValid()) {
        return decodeWithCodePage(bytes, encoding.codePage);
    }
    return decoder.decode(bytes);
}

QVector<QByteArrayView> splitCharacters(QByteArrayView bytes, quint8 charset) {
    // The views point into the caller's bytes, which must outlive the result.
    QVector<QByteArrayView> characters;
    characters.reserve(bytes.size());
    const bool doubleByte = isDoubleByteCharset(charset);
    qsizetype i = 0;
    while (i < bytes.size()) {
        // A lead byte at the very end counts as a single character, which keeps the slice within
        // the data. In Shift-JIS, the bytes 0x82 0xA0 0x41 split into runs of 2 and 1.
        const qsizetype length =
            doubleByte && i + 1 < bytes.size() && isLeadByte(quint8(bytes[i]), charset) ? 2 : 1;
        characters.append(bytes.sliced(i, length));
        i += length;
    }
    return characters;
}

QString decodeFaceName(QByteArrayView bytes, quint8 charset) {
    // Whatever follows the first zero byte is padding; a name that fills its field has no zero and
    // is used whole.
    const qsizetype end = bytes.indexOf('\0');
    const QByteArrayView name = end >= 0 ? bytes.first(end) : bytes;
    if (charset == kSymbolCharset) {
        return QString::fromLatin1(name);
    }
    // The empty face name keeps the Symbol table out of it, since the name itself is ordinary
    // text.
    return decodeText(name, charset, QString()).trimmed();
}

QStringList fontFamilies(const QString &faceName, quint8 charset, quint8 pitchAndFamily) {
    QStringList families;
    if (!faceName.isEmpty()) {
        families.append(faceName);
    }
    const bool japanese =
        charset == kShiftJisCharset ||
        containsAny(faceName, {u"ゴシック", u"明朝", u"gothic", u"mincho", u"メイリオ", u"meiryo"});
    const bool proportional = containsAny(faceName, {u"Ｐ", u"MS P", u"UI"});
    // The "sans" test is needed because a name such as "MS Sans Serif" contains "serif".
    const bool serifFace =
        containsAny(faceName, {u"明朝", u"mincho", u"times", u"serif", u"century", u"roman",
                               u"garamond", u"georgia", u"bookman", u"palatino"}) &&
        !faceName.contains(u"sans", Qt::CaseInsensitive);
    const bool monoFace = containsAny(
        faceName, {u"courier", u"mono", u"fixedsys", u"terminal", u"consolas", u"lucida console"});
    // The family bits count only when there is no face name to judge by. A byte of 0x12 masks to
    // 0x10 and then selects serif.
    const int family = pitchAndFamily & 0xF0;
    const bool serif = serifFace || (faceName.isEmpty() && family == 0x10);
    const bool mono = monoFace || (faceName.isEmpty() && family == 0x30);

    // Japanese families come before the general ones, so Japanese glyphs are looked for there
    // first. A serif face gets the Mincho fonts and then the Gothic ones as a further fallback.
    if (japanese) {
        if (serif) {
            families << (proportional ? QStringLiteral("IPAPMincho") : QStringLiteral("IPAMincho"))
                     << QStringLiteral("IPAMincho");
        }
        families << (proportional ? QStringLiteral("IPAPGothic") : QStringLiteral("IPAGothic"))
                 << QStringLiteral("IPAGothic") << QStringLiteral("Droid Sans Fallback")
                 << QStringLiteral("MS Gothic");
    }
    // Symbol is tested before mono and serif. Its text has already been mapped to Unicode, so a
    // font with wide Unicode coverage can show it.
    if (isSymbolFace(faceName)) {
        families << QStringLiteral("DejaVu Sans") << QStringLiteral("Standard Symbols PS");
    } else if (mono) {
        families << QStringLiteral("Liberation Mono") << QStringLiteral("Nimbus Mono PS")
                 << QStringLiteral("DejaVu Sans Mono") << QStringLiteral("Courier New");
    } else if (serif) {
        families << QStringLiteral("Liberation Serif") << QStringLiteral("Nimbus Roman")
                 << QStringLiteral("DejaVu Serif") << QStringLiteral("Times New Roman");
    } else {
        families << QStringLiteral("Liberation Sans") << QStringLiteral("Nimbus Sans")
                 << QStringLiteral("DejaVu Sans") << QStringLiteral("Arial");
    }
    // A face that is not proportional lists its IPA font twice above; the first occurrence stays,
    // so the order of preference holds.
    families.removeDuplicates();
    return families;
}

namespace {

// The nearest integer to value within [low, high].
int sizeWithin(double value, int low, int high) {
    // NaN would pass through the clamp, so it becomes zero and then the lower bound. Infinities
    // end at the nearer bound.
    if (std::isnan(value)) {
        value = 0;
    }
    return int(std::round(std::clamp(value, double(low), double(high))));
}

} // namespace

QFont makeFont(const FontRequest &request) {
    const int maxPixels = int(kMaxMetafileTextPixels);
    QFont font;
    font.setFamilies(fontFamilies(request.faceName, request.charset, request.pitchAndFamily));
    // The size must be set before any metrics are read; for a cell height this is a first try to
    // measure.
    font.setPixelSize(sizeWithin(request.pixels, 1, maxPixels));
    if (request.cellHeight) {
        // A positive height is the character cell (ascent plus descent), not the em size.
        const double cell = QFontMetricsF(font).height();
        if (cell > 0) {
            // Scales the em size by wanted over measured cell height. If 20 pixels gives a cell of
            // 25, then 20 * 20 / 25 = 16, whose cell is about 20.
            font.setPixelSize(sizeWithin(request.pixels * request.pixels / cell, 1, maxPixels));
        }
    }
    // Zero means no preference and becomes normal weight; other values are held to 100 to 900, so
    // 50 becomes 100.
    font.setWeight(QFont::Weight(request.weight == 0 ? 400 : std::clamp(request.weight, 100, 900)));
    font.setItalic(request.italic);
    font.setUnderline(request.underline);
    font.setStrikeOut(request.strikeOut);
    if (request.widthPixels > 0) {
        // A condensed or widened font: its characters' average width is the one asked for.
        const double average = QFontMetricsF(font).averageCharWidth();
        if (average > 0) {
            // Stretch is a percentage of the unstretched width: 6 pixels wanted against an average
            // of 8 gives 75. It is measured after size, weight and slant are set, as these can
            // change the average.
            font.setStretch(sizeWithin(100 * request.widthPixels / average, 1, 4000));
        }
    }
    return font;
}

QString fontKey(const FontRequest &request) {
    // The three style flags share one number: italic adds 1, underline 2 and strike-out 4, so
    // italic with strike-out gives 5.
    return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
        .arg(request.faceName)
        .arg(request.charset)
        .arg(request.pitchAndFamily)
        .arg(sizeWithin(request.pixels, 1, int(kMaxMetafileTextPixels)))
        .arg(request.cellHeight)
        .arg(request.weight)
        .arg(int(request.italic) | int(request.underline) << 1 | int(request.strikeOut) << 2)
        .arg(request.widthPixels);
}

TextPlacement placeText(quint32 textAlign, double width, const QFontMetricsF &metrics) {
    TextPlacement placement;
    const quint32 horizontal = textAlign & TextAlignHorizontalMask;
    // For a width of 40, right alignment starts the text at -40, centred at -20, and any other
    // value at the reference point itself.
    if (horizontal == TextAlignRight) {
        placement.x0 = -width;
    } else if (horizontal == TextAlignCenter) {
        placement.x0 = -width / 2;
    }
    // Offsets grow downwards. With an ascent of 9 and a descent of 3, top alignment puts the
    // baseline at 9 and bottom alignment at -3.
    switch (textAlign & TextAlignVerticalMask) {
    case TextAlignBottom:
        placement.baseline = -metrics.descent();
        break;
    case TextAlignBaseline:
        placement.baseline = 0;
        break;
    default:
        placement.baseline = metrics.ascent();
        break;
    }
    // Right-aligned text moves the position back by its width, so the next run ends where this one
    // starts; centred text leaves it in place.
    placement.advance = horizontal == TextAlignCenter  ? 0
                        : horizontal == TextAlignRight ? -width
                                                       : width;
    return placement;
}

} // namespace picture::metafile
