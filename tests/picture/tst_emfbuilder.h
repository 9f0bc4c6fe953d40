// SPDX-License-Identifier: GPL-3.0-or-later
// Builds small enhanced metafiles record by record for the player's tests, so every fixture
// states in the test what it draws.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <QtGlobal>
#include <array>
#include <cstring>
#include <initializer_list>
#include <vector>

namespace testing {

constexpr quint32 emfColor(int red, int green, int blue) {
    return quint32(red) | (quint32(green) << 8) | (quint32(blue) << 16);
}

class EmfBuilder {
public:
    // A picture of width × height pixels at 96 dpi, recorded on a 96 dpi device whose pixels
    // are the picture's.
    EmfBuilder(int width, int height) {
        m_frame = {0, 0, qRound(width * 2540.0 / 96), qRound(height * 2540.0 / 96)};
        m_bounds = QRect(0, 0, width, height);
    }

    // The frame as the header gives it, in 0.01 mm (left, top, right, bottom).
    EmfBuilder &frame(int left, int top, int right, int bottom) {
        m_frame = {left, top, right, bottom};
        return *this;
    }
    // The recording device's size in pixels and millimetres.
    EmfBuilder &device(int pixelsX, int pixelsY, int mmX, int mmY) {
        m_devicePixels = {pixelsX, pixelsY};
        m_deviceMm = {mmX, mmY};
        return *this;
    }
    // The size the header claims for the whole file, in place of the real one.
    EmfBuilder &claimFileBytes(quint32 bytes) {
        m_claimedBytes = bytes;
        return *this;
    }

    // A record from its type and its fields as 32-bit words.
    EmfBuilder &record(quint32 type, std::initializer_list<qint64> words) {
        QByteArray fields;
        for (const qint64 word : words) {
            appendDword(fields, quint32(word));
        }
        return raw(type, fields);
    }
    // A record with its field bytes as given (padded to whole words).
    EmfBuilder &raw(quint32 type, QByteArray fields) {
        while (fields.size() % 4 != 0) {
            fields.append('\0');
        }
        QByteArray bytes;
        appendDword(bytes, type);
        appendDword(bytes, quint32(8 + fields.size()));
        bytes.append(fields);
        m_records.append(bytes);
        ++m_recordCount;
        return *this;
    }
    // Bytes placed after the records as they are, to build broken files.
    EmfBuilder &trailing(const QByteArray &bytes) {
        m_records.append(bytes);
        return *this;
    }

    EmfBuilder &mapMode(int mode) { return record(17, {mode}); }
    EmfBuilder &windowOrg(int x, int y) { return record(10, {x, y}); }
    EmfBuilder &windowExt(int x, int y) { return record(9, {x, y}); }
    EmfBuilder &viewportOrg(int x, int y) { return record(12, {x, y}); }
    EmfBuilder &viewportExt(int x, int y) { return record(11, {x, y}); }
    EmfBuilder &worldTransform(float m11, float m12, float m21, float m22, float dx, float dy) {
        return raw(35, floats({m11, m12, m21, m22, dx, dy}));
    }
    EmfBuilder &modifyWorldTransform(float m11, float m12, float m21, float m22, float dx, float dy,
                                     int mode) {
        QByteArray fields = floats({m11, m12, m21, m22, dx, dy});
        appendDword(fields, quint32(mode));
        return raw(36, fields);
    }
    EmfBuilder &pen(int index, int style, int width, quint32 color) {
        return record(38, {index, style, width, 0, color});
    }
    EmfBuilder &brush(int index, int style, quint32 color, int hatch = 0) {
        return record(39, {index, style, color, hatch});
    }
    EmfBuilder &select(qint64 index) { return record(37, {index}); }
    EmfBuilder &remove(int index) { return record(40, {index}); }
    EmfBuilder &saveDc() { return record(33, {}); }
    EmfBuilder &restoreDc(int which) { return record(34, {which}); }
    EmfBuilder &rop2(int mode) { return record(20, {mode}); }
    EmfBuilder &rectangle(int left, int top, int right, int bottom) {
        return record(43, {left, top, right, bottom});
    }
    EmfBuilder &ellipse(int left, int top, int right, int bottom) {
        return record(42, {left, top, right, bottom});
    }
    EmfBuilder &moveTo(int x, int y) { return record(27, {x, y}); }
    EmfBuilder &lineTo(int x, int y) { return record(54, {x, y}); }
    // POLYGON16 (type 86) or POLYLINE16 (type 87) and the like, with 16-bit points.
    EmfBuilder &poly16(quint32 type, const std::vector<QPoint> &points) {
        QByteArray fields;
        appendRect(fields, QRect(0, 0, 1, 1));
        appendDword(fields, quint32(points.size()));
        for (const QPoint &p : points) {
            appendWord(fields, quint16(p.x()));
            appendWord(fields, quint16(p.y()));
        }
        return raw(type, fields);
    }
    EmfBuilder &intersectClip(int left, int top, int right, int bottom) {
        return record(30, {left, top, right, bottom});
    }
    EmfBuilder &excludeClip(int left, int top, int right, int bottom) {
        return record(29, {left, top, right, bottom});
    }
    // EXTSELECTCLIPRGN with the rectangles (device pixels, right and bottom exclusive) in the
    // order given.
    EmfBuilder &selectClipRegion(const std::vector<QRect> &rects, int mode) {
        const QByteArray data = regionData(rects);
        QByteArray fields;
        appendDword(fields, quint32(data.size()));
        appendDword(fields, quint32(mode));
        fields.append(data);
        return raw(75, fields);
    }
    EmfBuilder &fillRegion(const std::vector<QRect> &rects, qint64 brushIndex) {
        const QByteArray data = regionData(rects);
        QByteArray fields;
        appendRect(fields, QRect(0, 0, 1, 1));
        appendDword(fields, quint32(data.size()));
        appendDword(fields, quint32(brushIndex));
        fields.append(data);
        return raw(71, fields);
    }
    EmfBuilder &beginPath() { return record(59, {}); }
    EmfBuilder &endPath() { return record(60, {}); }
    EmfBuilder &fillPath() { return record(62, {0, 0, 0, 0}); }
    EmfBuilder &selectClipPath(int mode) { return record(67, {mode}); }
    // EXTCREATEFONTINDIRECTW with a height in logical units and a face name.
    EmfBuilder &font(int index, int height, const QString &face, int escapement = 0,
                     int width = 0) {
        QByteArray fields;
        appendDword(fields, quint32(index));
        for (const int value : {height, width, escapement, escapement, 400}) {
            appendDword(fields, quint32(value));
        }
        fields.append(QByteArray(8, '\0'));
        QByteArray name(64, '\0');
        std::memcpy(name.data(), face.utf16(), size_t(std::min<qsizetype>(face.size(), 31)) * 2);
        fields.append(name);
        return raw(82, fields);
    }
    // EXTTEXTOUTW at (x, y) with the text as UTF-16.
    EmfBuilder &textOut(int x, int y, const QString &text) {
        QByteArray fields;
        appendRect(fields, QRect(0, 0, 1, 1));
        appendDword(fields, 1); // graphics mode
        appendDword(fields, 0); // x scale
        appendDword(fields, 0); // y scale
        appendDword(fields, quint32(x));
        appendDword(fields, quint32(y));
        appendDword(fields, quint32(text.size()));
        appendDword(fields, 76); // the string follows the fixed fields
        appendDword(fields, 0);  // options
        appendDword(fields, 0);
        appendDword(fields, 0);
        appendDword(fields, 0);
        appendDword(fields, 0);
        appendDword(fields, 0); // no advances
        fields.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        return raw(84, fields);
    }
    // STRETCHDIBITS of a 32-bit bottom-up bitmap of the image onto the destination rectangle.
    EmfBuilder &stretchImage(const QRect &dest, const QImage &image) {
        QByteArray info;
        appendDword(info, 40);
        appendDword(info, quint32(image.width()));
        appendDword(info, quint32(image.height()));
        appendWord(info, 1);
        appendWord(info, 32);
        info.append(QByteArray(24, '\0'));
        QByteArray bits;
        for (int y = image.height() - 1; y >= 0; --y) {
            for (int x = 0; x < image.width(); ++x) {
                appendDword(bits, image.pixel(x, y) & 0xFFFFFF);
            }
        }
        return stretchDib(dest, image.size(), info, bits);
    }
    // STRETCHDIBITS with the bitmap header and bits given as bytes.
    EmfBuilder &stretchDib(const QRect &dest, const QSize &source, const QByteArray &info,
                           const QByteArray &bits) {
        constexpr quint32 fixed = 80;
        QByteArray fields;
        appendRect(fields, dest);
        for (const int value : {dest.x(), dest.y(), 0, 0, source.width(), source.height()}) {
            appendDword(fields, quint32(value));
        }
        appendDword(fields, fixed);
        appendDword(fields, quint32(info.size()));
        appendDword(fields, quint32(fixed + info.size()));
        appendDword(fields, quint32(bits.size()));
        appendDword(fields, 0);          // DIB_RGB_COLORS
        appendDword(fields, 0x00CC0020); // SRCCOPY
        appendDword(fields, quint32(dest.width()));
        appendDword(fields, quint32(dest.height()));
        fields.append(info);
        fields.append(bits);
        return raw(81, fields);
    }
    // A GDI comment holding an EMF+ record of the given type.
    EmfBuilder &emfPlusComment(quint16 type) {
        QByteArray fields;
        appendDword(fields, 16);
        appendDword(fields, 0x2B464D45); // "EMF+"
        appendWord(fields, type);
        appendWord(fields, 0);
        appendDword(fields, 12);
        appendDword(fields, 0);
        return raw(70, fields);
    }

    QByteArray build() const {
        QByteArray header;
        appendDword(header, 1);
        appendDword(header, 108);
        // Bounds are inclusive.
        appendDword(header, quint32(m_bounds.left()));
        appendDword(header, quint32(m_bounds.top()));
        appendDword(header, quint32(m_bounds.right()));
        appendDword(header, quint32(m_bounds.bottom()));
        for (const int edge : m_frame) {
            appendDword(header, quint32(edge));
        }
        appendDword(header, 0x464D4520);
        appendDword(header, 0x10000);
        const int eofBytes = 20;
        const quint32 total = quint32(108 + m_records.size() + eofBytes);
        appendDword(header, m_claimedBytes ? m_claimedBytes : total);
        appendDword(header, quint32(m_recordCount + 2));
        appendWord(header, 1024); // handles
        appendWord(header, 0);
        appendDword(header, 0); // description
        appendDword(header, 0);
        appendDword(header, 0); // palette entries
        appendDword(header, quint32(m_devicePixels.x()));
        appendDword(header, quint32(m_devicePixels.y()));
        appendDword(header, quint32(m_deviceMm.x()));
        appendDword(header, quint32(m_deviceMm.y()));
        appendDword(header, 0); // pixel format
        appendDword(header, 0);
        appendDword(header, 0); // OpenGL
        appendDword(header, quint32(m_deviceMm.x()) * 1000);
        appendDword(header, quint32(m_deviceMm.y()) * 1000);
        QByteArray file = header + m_records;
        QByteArray eof;
        appendDword(eof, 14);
        appendDword(eof, 20);
        appendDword(eof, 0);
        appendDword(eof, 16);
        appendDword(eof, 20);
        return file + eof;
    }

    static void appendWord(QByteArray &out, quint16 value) {
        out.append(char(value & 0xFF));
        out.append(char(value >> 8));
    }
    static void appendDword(QByteArray &out, quint32 value) {
        appendWord(out, quint16(value & 0xFFFF));
        appendWord(out, quint16(value >> 16));
    }
    // Left, top, right, bottom of the rectangle with right and bottom exclusive.
    static void appendRect(QByteArray &out, const QRect &rect) {
        appendDword(out, quint32(rect.left()));
        appendDword(out, quint32(rect.top()));
        appendDword(out, quint32(rect.left() + rect.width()));
        appendDword(out, quint32(rect.top() + rect.height()));
    }
    static QByteArray regionData(const std::vector<QRect> &rects) {
        QByteArray data;
        appendDword(data, 32);
        appendDword(data, 1);
        appendDword(data, quint32(rects.size()));
        appendDword(data, quint32(rects.size() * 16));
        appendRect(data, QRect(0, 0, 1, 1));
        for (const QRect &rect : rects) {
            appendRect(data, rect);
        }
        return data;
    }
    static QByteArray floats(std::initializer_list<float> values) {
        QByteArray out;
        for (const float value : values) {
            quint32 bits = 0;
            std::memcpy(&bits, &value, sizeof bits);
            appendDword(out, bits);
        }
        return out;
    }

private:
    std::array<int, 4> m_frame{};
    QRect m_bounds;
    QPoint m_devicePixels{960, 960};
    QPoint m_deviceMm{254, 254};
    quint32 m_claimedBytes = 0;
    QByteArray m_records;
    int m_recordCount = 0;
};

} // namespace testing
