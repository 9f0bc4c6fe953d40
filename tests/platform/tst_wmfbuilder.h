// Builds small Windows metafiles record by record for the player's tests, so every fixture
// states in the test what it draws.
#pragma once

#include <QByteArray>
#include <QtGlobal>
#include <initializer_list>
#include <utility>
#include <vector>

namespace testing {

// Assembles metafiles and bitmaps in memory. Each drawing call appends one record to a shared
// buffer, through record for word parameters or raw for bytes, and returns the builder, so the
// order of chained calls is the order of playback. bytes puts the headers in front and leaves the
// builder unchanged. It adds no closing record, so a complete file needs end as the last call.
// dib24 makes a bitmap for stretchDib from colorRef colours.
constexpr quint32 colorRef(int red, int green, int blue) {
    // Red is the lowest byte: colorRef(0x11, 0x22, 0x33) gives 0x332211. Components are not
    // masked, so they must lie in 0 to 255.
    return quint32(red) | (quint32(green) << 8) | (quint32(blue) << 16);
}

class WmfBuilder {
public:
    // May be called at any point in the chain, since the values are only stored until bytes writes
    // the extra header.
    WmfBuilder &placeable(qint16 left, qint16 top, qint16 right, qint16 bottom, quint16 inch) {
        m_placeable = true;
        m_box = {left, top, right, bottom};
        m_inch = inch;
        return *this;
    }

    // A record from its function and its parameters as 16-bit words.
    WmfBuilder &record(quint16 function, std::initializer_list<int> words) {
        QByteArray params;
        for (const int word : words) {
            // Negative values wrap to their 16-bit two's complement form, so -1 is stored as
            // 0xFFFF.
            appendWord(params, quint16(word));
        }
        return raw(function, params);
    }

    // A record with its parameter bytes as given (padded to whole words).
    WmfBuilder &raw(quint16 function, QByteArray params) {
        if (params.size() % 2 != 0) {
            params.append('\0');
        }
        QByteArray record;
        // The size counts words and includes itself (two) and the function (one): lineTo has two
        // parameter words, so its record says 5.
        appendDword(record, quint32(3 + params.size() / 2));
        appendWord(record, function);
        record.append(params);
        m_records.append(record);
        return *this;
    }

    // Bytes placed after the records as they are, to build broken files.
    WmfBuilder &trailing(const QByteArray &bytes) {
        // These bytes get no size, function or padding, but they do count towards the file size in
        // the header.
        m_records.append(bytes);
        return *this;
    }

    // Coordinate pairs are stored y first here, as in the other records that mirror a call's
    // arguments in reverse.
    WmfBuilder &windowOrg(int x, int y) { return record(0x020B, {y, x}); }
    WmfBuilder &windowExt(int x, int y) { return record(0x020C, {y, x}); }
    WmfBuilder &viewportOrg(int x, int y) { return record(0x020D, {y, x}); }
    WmfBuilder &viewportExt(int x, int y) { return record(0x020E, {y, x}); }
    WmfBuilder &mapMode(int mode) { return record(0x0103, {mode}); }
    WmfBuilder &pen(int style, int width, quint32 color) {
        // The width is stored as a point whose y is unused, hence the 0. The colour follows low
        // word first: 0x332211 becomes 0x2211, 0x0033.
        return record(0x02FA, {style, width, 0, int(color & 0xFFFF), int(color >> 16)});
    }
    WmfBuilder &nullPen() { return pen(5, 0, 0); }
    WmfBuilder &brush(int style, quint32 color, int hatch = 0) {
        return record(0x02FC, {style, int(color & 0xFFFF), int(color >> 16), hatch});
    }
    WmfBuilder &palette() { return record(0x00F7, {0x0300, 1, 0, 0}); }
    // Creation records carry no index: a player puts each new object in the lowest free slot,
    // counting from 0, and a removed slot is reused.
    WmfBuilder &select(int index) { return record(0x012D, {index}); }
    WmfBuilder &remove(int index) { return record(0x01F0, {index}); }
    WmfBuilder &saveDc() { return record(0x001E, {}); }
    // A negative value counts back from the latest save, so -1 restores the most recent one.
    WmfBuilder &restoreDc(int which) { return record(0x0127, {which}); }
    WmfBuilder &rectangle(int left, int top, int right, int bottom) {
        return record(0x041B, {bottom, right, top, left});
    }
    WmfBuilder &ellipse(int left, int top, int right, int bottom) {
        return record(0x0418, {bottom, right, top, left});
    }
    WmfBuilder &intersectClip(int left, int top, int right, int bottom) {
        return record(0x0416, {bottom, right, top, left});
    }
    WmfBuilder &excludeClip(int left, int top, int right, int bottom) {
        return record(0x0415, {bottom, right, top, left});
    }
    WmfBuilder &moveTo(int x, int y) { return record(0x0214, {y, x}); }
    WmfBuilder &lineTo(int x, int y) { return record(0x0213, {y, x}); }
    WmfBuilder &points(quint16 function, const std::vector<std::pair<int, int>> &pts) {
        QByteArray params;
        // Unlike moveTo, point lists start with their count and keep each point x first.
        appendWord(params, quint16(pts.size()));
        for (const auto &[x, y] : pts) {
            appendWord(params, quint16(x));
            appendWord(params, quint16(y));
        }
        return raw(function, params);
    }
    WmfBuilder &polyline(const std::vector<std::pair<int, int>> &pts) {
        return points(0x0325, pts);
    }
    WmfBuilder &polygon(const std::vector<std::pair<int, int>> &pts) { return points(0x0324, pts); }
    WmfBuilder &textColor(quint32 color) {
        return record(0x0209, {int(color & 0xFFFF), int(color >> 16)});
    }
    WmfBuilder &bkColor(quint32 color) {
        return record(0x0201, {int(color & 0xFFFF), int(color >> 16)});
    }
    WmfBuilder &bkMode(int mode) { return record(0x0102, {mode}); }
    WmfBuilder &textAlign(int align) { return record(0x012E, {align}); }
    WmfBuilder &font(int height, int charset, const QByteArray &face, int escapement = 0) {
        QByteArray params;
        // Height, width, escapement, orientation and weight; the angle, in tenths of a degree, is
        // given twice so that the glyphs turn with the line.
        for (const int word : {height, 0, escapement, escapement, 400}) {
            appendWord(params, quint16(word));
        }
        params.append(char(0)); // italic
        params.append(char(0)); // underline
        params.append(char(0)); // strike out
        params.append(char(charset));
        params.append(QByteArray(4, '\0')); // precisions, quality, pitch and family
        // The face name field holds 32 bytes including its terminator, so longer names are cut to
        // 31.
        params.append(face.left(31));
        params.append('\0');
        return raw(0x02FB, params);
    }
    WmfBuilder &textOut(int x, int y, const QByteArray &text) {
        QByteArray params;
        appendWord(params, quint16(text.size()));
        params.append(text);
        if (text.size() % 2 != 0) {
            // The position follows the text, so padding must happen here; raw could only pad the
            // end. "abc" is stored with count 3 and four bytes.
            params.append('\0');
        }
        appendWord(params, quint16(y));
        appendWord(params, quint16(x));
        return raw(0x0521, params);
    }
    WmfBuilder &extTextOutOpaque(int x, int y, int left, int top, int right, int bottom,
                                 const QByteArray &text) {
        QByteArray params;
        // The rectangle is in natural order, unlike the reversed position before it. The text
        // comes last, so raw pads an odd length.
        for (const int word : {y, x, int(text.size()), 0x0002, left, top, right, bottom}) {
            appendWord(params, quint16(word));
        }
        params.append(text);
        return raw(0x0A32, params);
    }
    // STRETCHDIB with a source copy of a whole bitmap into a destination rectangle.
    WmfBuilder &stretchDib(int x, int y, int width, int height, const QByteArray &dib, int dibWidth,
                           int dibHeight) {
        QByteArray params;
        appendDword(params, 0x00CC0020);
        // After the colour usage come the source height, width, y and x, then the same four for
        // the destination.
        for (const int word : {0, dibHeight, dibWidth, 0, 0, height, width, y, x}) {
            appendWord(params, quint16(word));
        }
        params.append(dib);
        return raw(0x0F43, params);
    }
    WmfBuilder &end() { return record(0x0000, {}); }

    QByteArray bytes() const {
        QByteArray out;
        if (m_placeable) {
            QByteArray header;
            appendDword(header, 0x9AC6CDD7);
            appendWord(header, 0);
            for (const qint16 value : m_box) {
                appendWord(header, quint16(value));
            }
            appendWord(header, m_inch);
            appendDword(header, 0);
            quint16 checksum = 0;
            for (int i = 0; i < header.size(); i += 2) {
                // The checksum is the XOR of the ten words before it. The quint8 casts keep bytes
                // above 0x7F from being sign-extended into the high byte.
                checksum ^= quint16(quint8(header[i]) | (quint8(header[i + 1]) << 8));
            }
            appendWord(header, checksum);
            out.append(header);
        }
        appendWord(out, 1); // memory metafile
        appendWord(out, 9); // header words
        appendWord(out, 0x0300);
        // In words, without the placeable header: a file holding just the end record gives 9 + 3 =
        // 12.
        appendDword(out, quint32(9 + m_records.size() / 2));
        appendWord(out, 16); // objects
        appendDword(out, 64);
        appendWord(out, 0);
        out.append(m_records);
        return out;
    }

    // Low byte first whatever the host's byte order: 0x0324 becomes 24 03. Public because dib24
    // uses it too.
    static void appendWord(QByteArray &out, quint16 value) {
        out.append(char(value & 0xFF));
        out.append(char(value >> 8));
    }
    static void appendDword(QByteArray &out, quint32 value) {
        appendWord(out, quint16(value & 0xFFFF));
        appendWord(out, quint16(value >> 16));
    }

private:
    bool m_placeable = false;
    std::vector<qint16> m_box{0, 0, 0, 0};
    quint16 m_inch = 96;
    QByteArray m_records;
};

// A 24-bit bottom-up DIB (BITMAPINFOHEADER and pixels) from rows given top row first.
inline QByteArray dib24(const std::vector<std::vector<quint32>> &rowsTopFirst) {
    const int height = int(rowsTopFirst.size());
    // The first row sets the width, so there must be at least one row and all must be equally
    // long.
    const int width = int(rowsTopFirst.front().size());
    QByteArray out;
    WmfBuilder::appendDword(out, 40);
    WmfBuilder::appendDword(out, quint32(width));
    WmfBuilder::appendDword(out, quint32(height));
    WmfBuilder::appendWord(out, 1);
    WmfBuilder::appendWord(out, 24);
    // These 24 bytes complete the 40-byte header; zero means uncompressed, and the image size may
    // then be zero too.
    for (int i = 0; i < 6; ++i) {
        WmfBuilder::appendDword(out, 0);
    }
    // Rows are rounded up to four bytes: two pixels take 6 bytes, and (48 + 31) / 32 * 4 gives 8.
    const int stride = ((width * 24 + 31) / 32) * 4;
    // A positive height means the bottom row is stored first.
    for (int y = height - 1; y >= 0; --y) {
        QByteArray row;
        for (const quint32 color : rowsTopFirst[size_t(y)]) {
            row.append(char((color >> 16) & 0xFF)); // blue
            row.append(char((color >> 8) & 0xFF));  // green
            row.append(char(color & 0xFF));         // red
        }
        row.append(QByteArray(stride - row.size(), '\0'));
        out.append(row);
    }
    return out;
}

} // namespace testing
