// SPDX-License-Identifier: GPL-3.0-or-later
// Builds small Windows metafiles record by record for the player's tests, so every fixture
// states in the test what it draws.
#pragma once

#include "picture/wmf/WmfConstants.h"

#include <QByteArray>
#include <QRect>
#include <QtGlobal>
#include <initializer_list>
#include <utility>
#include <vector>

namespace testing {

namespace wmf = picture::wmf;

// Red sits in the lowest byte, so colorRef(0, 0, 255) is 0xFF0000. The parts are not masked: each
// must be 0 to 255, or it spills into the next colour.
constexpr quint32 colorRef(int red, int green, int blue) {
    return quint32(red) | (quint32(green) << 8) | (quint32(blue) << 16);
}

// Calls chain, and records are kept in call order. Nothing is checked: the test picks object
// indexes itself and must call end() if it wants a closing record. bytes() changes nothing, so it
// may be called at any point.
class WmfBuilder {
public:
    // Only stores the values. bytes() writes this header first wherever in the chain the call
    // stands, and a second call replaces the first. A width of 1500 at 1440 units per inch is 100
    // pixels at 96 dpi.
    WmfBuilder &placeable(qint16 left, qint16 top, qint16 right, qint16 bottom, quint16 inch) {
        m_placeable = true;
        m_box = {left, top, right, bottom};
        m_inch = inch;
        return *this;
    }

    // A record from its function and its parameters as 16-bit words.
    WmfBuilder &record(quint16 function, std::initializer_list<int> words) {
        QByteArray params;
        // Negative values wrap to 16-bit two's complement: an extent of -1500 is written as
        // 0xFA24.
        for (const int word : words) {
            appendWord(params, quint16(word));
        }
        return raw(function, params);
    }

    // A record with its parameter bytes as given (padded to whole words).
    WmfBuilder &raw(quint16 function, QByteArray params) {
        // Record sizes are counted in words, so an odd byte would be lost from the size and would
        // put the next record out of step.
        if (params.size() % 2 != 0) {
            params.append('\0');
        }
        QByteArray record;
        // The size covers the whole record: two words for itself, one for the function, then the
        // parameters. saveDc() gives 3 and rectangle() gives 7.
        appendDword(record, quint32(3 + params.size() / 2));
        appendWord(record, function);
        record.append(params);
        m_records.append(record);
        return *this;
    }

    // Bytes placed after the records as they are, to build broken files.
    WmfBuilder &trailing(const QByteArray &bytes) {
        // No padding is added here, so an odd number of bytes leaves m_records at an odd size. The
        // file size in the header still counts these bytes, rounded down to whole words.
        m_records.append(bytes);
        return *this;
    }

    // These records hold their arguments last first, so y goes before x, and a rectangle is stored
    // as bottom, right, top, left. The helpers take the usual order and swap it here.
    WmfBuilder &windowOrg(int x, int y) { return record(wmf::SetWindowOrg, {y, x}); }
    WmfBuilder &windowExt(int x, int y) { return record(wmf::SetWindowExt, {y, x}); }
    WmfBuilder &viewportOrg(int x, int y) { return record(wmf::SetViewportOrg, {y, x}); }
    WmfBuilder &viewportExt(int x, int y) { return record(wmf::SetViewportExt, {y, x}); }
    WmfBuilder &mapMode(int mode) { return record(wmf::SetMapMode, {mode}); }
    // The width is stored as a point, hence the zero word after it for the unused y. The colour
    // follows with its low word first: 0xFF0000 becomes 0x0000, 0x00FF.
    WmfBuilder &pen(int style, int width, quint32 color) {
        return record(wmf::CreatePenIndirect,
                      {style, width, 0, int(color & 0xFFFF), int(color >> 16)});
    }
    // A pen that draws nothing is still an object and takes up an index, so later objects are
    // numbered after it.
    WmfBuilder &nullPen() { return pen(5, 0, 0); }
    // The hatch word is always written, though it only matters for a hatched style.
    WmfBuilder &brush(int style, quint32 color, int hatch = 0) {
        return record(wmf::CreateBrushIndirect,
                      {style, int(color & 0xFFFF), int(color >> 16), hatch});
    }
    // The count of 1 is followed by one four-byte entry of zeros. Like a pen or brush, the palette
    // takes an object index.
    WmfBuilder &palette() { return record(wmf::CreatePalette, {0x0300, 1, 0, 0}); }
    WmfBuilder &select(int index) { return record(wmf::SelectObject, {index}); }
    WmfBuilder &remove(int index) { return record(wmf::DeleteObject, {index}); }
    WmfBuilder &saveDc() { return record(wmf::SaveDc, {}); }
    // A negative number counts back from the latest save, so -1 undoes the last saveDc(); a
    // positive one names a saved state directly.
    WmfBuilder &restoreDc(int which) { return record(wmf::RestoreDc, {which}); }
    WmfBuilder &rectangle(int left, int top, int right, int bottom) {
        return record(wmf::Rectangle, {bottom, right, top, left});
    }
    WmfBuilder &ellipse(int left, int top, int right, int bottom) {
        return record(wmf::Ellipse, {bottom, right, top, left});
    }
    WmfBuilder &intersectClip(int left, int top, int right, int bottom) {
        return record(wmf::IntersectClipRect, {bottom, right, top, left});
    }
    WmfBuilder &excludeClip(int left, int top, int right, int bottom) {
        return record(wmf::ExcludeClipRect, {bottom, right, top, left});
    }
    WmfBuilder &moveTo(int x, int y) { return record(wmf::MoveTo, {y, x}); }
    WmfBuilder &lineTo(int x, int y) { return record(wmf::LineTo, {y, x}); }
    // Point lists store x before y, unlike the single-point records, so they cannot share the
    // swapped order used by moveTo(). The count is one word, which limits a list to 65535 points.
    WmfBuilder &points(quint16 function, const std::vector<std::pair<int, int>> &pts) {
        QByteArray params;
        appendWord(params, quint16(pts.size()));
        for (const auto &[x, y] : pts) {
            appendWord(params, quint16(x));
            appendWord(params, quint16(y));
        }
        return raw(function, params);
    }
    WmfBuilder &polyline(const std::vector<std::pair<int, int>> &pts) {
        return points(wmf::Polyline, pts);
    }
    WmfBuilder &polygon(const std::vector<std::pair<int, int>> &pts) {
        return points(wmf::Polygon, pts);
    }
    WmfBuilder &textColor(quint32 color) {
        return record(wmf::SetTextColor, {int(color & 0xFFFF), int(color >> 16)});
    }
    WmfBuilder &bkColor(quint32 color) {
        return record(wmf::SetBkColor, {int(color & 0xFFFF), int(color >> 16)});
    }
    WmfBuilder &bkMode(int mode) { return record(wmf::SetBkMode, {mode}); }
    WmfBuilder &textAlign(int align) { return record(wmf::SetTextAlign, {align}); }
    WmfBuilder &font(int height, int charset, const QByteArray &face, int escapement = 0,
                     int width = 0) {
        QByteArray params;
        // The escapement is written twice because the second word is the orientation of the
        // characters. The last word, 400, is normal weight.
        for (const int word : {height, width, escapement, escapement, 400}) {
            appendWord(params, quint16(word));
        }
        params.append(char(0)); // italic
        params.append(char(0)); // underline
        params.append(char(0)); // strike out
        params.append(char(charset));
        params.append(QByteArray(4, '\0')); // precisions, quality, pitch and family
        // The face name field holds 32 bytes, so the name is cut to 31 to leave room for its
        // terminating zero.
        params.append(face.left(31));
        params.append('\0');
        return raw(wmf::CreateFontIndirect, params);
    }
    WmfBuilder &textOut(int x, int y, const QByteArray &text) {
        QByteArray params;
        appendWord(params, quint16(text.size()));
        params.append(text);
        // The padding has to be added here because y and x follow the text; raw() pads only the
        // end of a record. The count stays unpadded: three characters give a count of 3 and four
        // bytes.
        if (text.size() % 2 != 0) {
            params.append('\0');
        }
        appendWord(params, quint16(y));
        appendWord(params, quint16(x));
        return raw(wmf::TextOut, params);
    }
    WmfBuilder &extTextOutOpaque(int x, int y, int left, int top, int right, int bottom,
                                 const QByteArray &text) {
        QByteArray params;
        // The option word announces the rectangle that follows it. That rectangle is stored left,
        // top, right, bottom, not reversed. The text comes last, so raw() can do its padding.
        for (const int word :
             {y, x, int(text.size()), int(wmf::ExtTextOutOpaque), left, top, right, bottom}) {
            appendWord(params, quint16(word));
        }
        params.append(text);
        return raw(wmf::ExtTextOut, params);
    }
    // STRETCHDIB with a source copy of a whole bitmap into a destination rectangle.
    WmfBuilder &stretchDib(int x, int y, int width, int height, const QByteArray &dib, int dibWidth,
                           int dibHeight) {
        QByteArray params;
        appendDword(params, wmf::SrcCopy);
        // The first zero selects RGB colours and the other two are the source origin. The source
        // size is not read from the bitmap, so dibWidth and dibHeight must match its header.
        for (const int word : {0, dibHeight, dibWidth, 0, 0, height, width, y, x}) {
            appendWord(params, quint16(word));
        }
        params.append(dib);
        return raw(wmf::StretchDib, params);
    }
    // CREATEREGION from scans as given: each a row range and its x ranges, in the file's order.
    struct Scan {
        int top;
        int bottom;
        std::vector<std::pair<int, int>> spans;
    };
    WmfBuilder &region(const std::vector<Scan> &scans, const QRect &bounds = QRect()) {
        QByteArray params;
        for (const int word : {0, 6, 0, 0, 0}) { // chain, type, count, size
            appendWord(params, quint16(word));
        }
        appendWord(params, quint16(scans.size()));
        appendWord(params, 0); // longest scan
        // QRect's right() and bottom() are the last pixel inside, so 1 is added to get the outer
        // edge: QRect(10, 20, 30, 40) is written as 10, 20, 40, 60. The default null rectangle
        // ends at -1 and so gives four zeros.
        for (const int word :
             {bounds.left(), bounds.top(), bounds.right() + 1, bounds.bottom() + 1}) {
            appendWord(params, quint16(word));
        }
        for (const Scan &scan : scans) {
            // Counts x values, not spans: two spans give 4. The same number is written again after
            // the scan's values.
            const int count = int(scan.spans.size()) * 2;
            appendWord(params, quint16(count));
            appendWord(params, quint16(scan.top));
            appendWord(params, quint16(scan.bottom));
            for (const auto &[left, right] : scan.spans) {
                appendWord(params, quint16(left));
                appendWord(params, quint16(right));
            }
            appendWord(params, quint16(count));
        }
        return raw(wmf::CreateRegion, params);
    }
    WmfBuilder &fillRegion(int region, int brush) {
        return record(wmf::FillRegion, {region, brush});
    }
    // Both indexes name objects created earlier, and the frame's height is stored before its
    // width.
    WmfBuilder &frameRegion(int region, int brush, int width, int height) {
        return record(wmf::FrameRegion, {region, brush, height, width});
    }
    WmfBuilder &selectClipRegion(int region) { return record(wmf::SelectClipRegion, {region}); }
    WmfBuilder &offsetClip(int x, int y) { return record(wmf::OffsetClipRegion, {y, x}); }
    // Reversed like the other records, so each denominator comes before its numerator and the y
    // pair before the x pair.
    WmfBuilder &scaleWindowExt(int xNum, int xDenom, int yNum, int yDenom) {
        return record(wmf::ScaleWindowExt, {yDenom, yNum, xDenom, xNum});
    }
    WmfBuilder &scaleViewportExt(int xNum, int xDenom, int yNum, int yDenom) {
        return record(wmf::ScaleViewportExt, {yDenom, yNum, xDenom, xNum});
    }
    WmfBuilder &patBlt(quint32 rasterOp, int x, int y, int width, int height) {
        return record(wmf::PatBlt,
                      {int(rasterOp & 0xFFFF), int(rasterOp >> 16), height, width, y, x});
    }
    WmfBuilder &end() { return record(wmf::EndOfFile, {}); }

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
            // The checksum is the XOR of the ten words before it, so it must be worked out before
            // it is appended.
            for (int i = 0; i < header.size(); i += 2) {
                // The casts to quint8 matter where char is signed: a byte such as 0xD7 would
                // otherwise be sign-extended and overwrite the high byte.
                checksum ^= quint16(quint8(header[i]) | (quint8(header[i + 1]) << 8));
            }
            appendWord(header, checksum);
            out.append(header);
        }
        appendWord(out, 1); // memory metafile
        appendWord(out, 9); // header words
        appendWord(out, 0x0300);
        // The size is in words and leaves out the placeable header. A file with only end() gives 9
        // + 3 = 12.
        appendDword(out, quint32(9 + m_records.size() / 2));
        // A fixed figure, not worked out from the records, however many objects the test creates.
        appendWord(out, 16); // objects
        appendDword(out, 64);
        appendWord(out, 0);
        out.append(m_records);
        return out;
    }

    // Low byte first whatever the host's byte order. Public and static so that dib24() can write
    // its header with it.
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
    // There must be at least one row, and the first one sets the width; the others must be just as
    // long.
    const int width = int(rowsTopFirst.front().size());
    QByteArray out;
    WmfBuilder::appendDword(out, 40);
    WmfBuilder::appendDword(out, quint32(width));
    WmfBuilder::appendDword(out, quint32(height));
    WmfBuilder::appendWord(out, 1);
    WmfBuilder::appendWord(out, 24);
    // These six zeros complete the 40-byte header: no compression, and sizes, resolution and
    // colour counts left unset.
    for (int i = 0; i < 6; ++i) {
        WmfBuilder::appendDword(out, 0);
    }
    // Rows are padded to a multiple of four bytes: a width of 3 takes 9 bytes and is stored in 12.
    const int stride = ((width * 24 + 31) / 32) * 4;
    // A positive height in the header means the bottom row comes first, so the rows are written in
    // reverse.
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
