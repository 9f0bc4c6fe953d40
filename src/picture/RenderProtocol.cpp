// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/RenderProtocol.h"

#include "picture/PictureLimits.h"

#include <QtEndian>
#include <cstring>

namespace picture::protocol {

namespace {

// The type of value sets how many bytes go in, so callers cast plain numbers first: quint32(0)
// takes four. As a quint32, 258 goes in as the bytes 2, 1, 0, 0 whatever the machine's own byte
// order.
template <typename T> void append(QByteArray &bytes, T value) {
    const T little = qToLittleEndian(value);
    bytes.append(reinterpret_cast<const char *>(&little), sizeof little);
}

// The bits pass unchanged through an integer of the same size, which append() can put in byte
// order. Reader::f64() undoes this the same way, so no digits are lost.
void appendDouble(QByteArray &bytes, double value) {
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    append(bytes, bits);
}

} // namespace

Writer::Writer(quint32 code) {
    append(m_bytes, quint32(0)); // the length, set by message()
    append(m_bytes, code);
}

Writer &Writer::u32(quint32 value) {
    append(m_bytes, value);
    return *this;
}

Writer &Writer::i32(qint32 value) {
    append(m_bytes, value);
    return *this;
}

Writer &Writer::f64(double value) {
    appendDouble(m_bytes, value);
    return *this;
}

Writer &Writer::bytes(const QByteArray &value) {
    append(m_bytes, quint32(value.size()));
    m_bytes.append(value);
    return *this;
}

Writer &Writer::text(const QString &value) {
    // The length sent counts UTF-8 bytes, not characters, so a letter outside ASCII adds more than
    // one.
    return bytes(value.toUtf8());
}

Writer &Writer::size(const QSize &value) {
    return i32(value.width()).i32(value.height());
}

Writer &Writer::rect(const QRect &value) {
    return i32(value.x()).i32(value.y()).i32(value.width()).i32(value.height());
}

Writer &Writer::features(const VectorFeatures &value) {
    // A list goes as its count and then 16 bytes for each point, the size Reader::features()
    // checks the count against.
    const auto points = [this](const std::vector<QPointF> &list) {
        u32(quint32(list.size()));
        for (const QPointF &p : list) {
            f64(p.x()).f64(p.y());
        }
    };
    points(value.vertices);
    points(value.markerCentres);
    u32(quint32(value.shapes.size()));
    for (const DrawnShape &shape : value.shapes) {
        u32(quint32(shape.kind));
        u32(quint32(shape.figures.size()));
        for (const std::vector<QPointF> &figure : shape.figures) {
            points(figure);
        }
        f64(shape.bounds.x()).f64(shape.bounds.y()).f64(shape.bounds.width());
        f64(shape.bounds.height());
        // A closed, filled shape without a stroke gives 1 | 4 = 5; Reader::features() tests the
        // same three bits.
        u32(quint32(shape.closed) | quint32(shape.stroked) << 1 | quint32(shape.filled) << 2);
        u32(shape.pen).u32(shape.brush).f64(shape.penWidth).i32(shape.object);
    }
    return *this;
}

Writer &Writer::refused(const PictureRefused &value) {
    return u32(quint32(value.refusal)).text(value.reason);
}

const QByteArray &Writer::message() {
    // The length leaves out its own four bytes: Writer(5).u32(7) holds 12 bytes and says 8. It is
    // worked out on each call, so numbers added after one call are counted by the next.
    const quint32 length = qToLittleEndian(quint32(m_bytes.size() - 4));
    std::memcpy(m_bytes.data(), &length, sizeof length);
    return m_bytes;
}

bool Reader::take(void *out, qsizetype count) {
    // A failure is kept: once m_ok is false, later calls fail too, even where enough bytes remain,
    // so callers can read a run of numbers and test ok() once at the end. The position stays put,
    // and out is zeroed so that no caller uses unset memory.
    if (!m_ok || m_bytes.size() - m_at < count) {
        m_ok = false;
        std::memset(out, 0, size_t(count));
        return false;
    }
    std::memcpy(out, m_bytes.constData() + m_at, size_t(count));
    m_at += count;
    return true;
}

// Checks a count read from the message against the bytes still unread, before anything is
// allocated for it. With 40 bytes left, 2 points of 16 bytes fit and 3 do not. It reads nothing
// itself, and the product is taken in 64 bits so a large count cannot wrap.
bool Reader::countFits(quint32 count, qsizetype bytesEach) {
    if (m_ok && qint64(count) * bytesEach <= m_bytes.size() - m_at) {
        return true;
    }
    m_ok = false;
    return false;
}

quint32 Reader::u32() {
    quint32 value = 0;
    take(&value, sizeof value);
    return qFromLittleEndian(value);
}

qint32 Reader::i32() {
    return qint32(u32());
}

double Reader::f64() {
    quint64 bits = 0;
    take(&bits, sizeof bits);
    bits = qFromLittleEndian(bits);
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

QByteArray Reader::bytes() {
    const quint32 count = u32();
    if (!countFits(count, 1)) {
        return QByteArray();
    }
    // This constructor copies the bytes, so the result may outlive the message.
    QByteArray value(m_bytes.constData() + m_at, qsizetype(count));
    m_at += count;
    return value;
}

QString Reader::text() {
    return QString::fromUtf8(bytes());
}

QSize Reader::size() {
    // Read into a local first, because C++ leaves the order in which arguments are evaluated open;
    // two i32() calls in one argument list could swap width and height. rect() and point() do the
    // same.
    const qint32 width = i32();
    return QSize(width, i32());
}

QRect Reader::rect() {
    const qint32 x = i32();
    const qint32 y = i32();
    const qint32 width = i32();
    return QRect(x, y, width, i32());
}

QPointF Reader::point() {
    const double x = f64();
    return QPointF(x, f64());
}

VectorFeatures Reader::features() {
    VectorFeatures value;
    const auto points = [this](std::vector<QPointF> &list) {
        const quint32 count = u32();
        if (!countFits(count, 16)) {
            return;
        }
        list.reserve(count);
        for (quint32 i = 0; i < count; ++i) {
            list.push_back(point());
        }
    };
    points(value.vertices);
    points(value.markerCentres);
    const quint32 shapes = u32();
    // The smallest shape takes 72 bytes.
    if (!countFits(shapes, 72)) {
        return {};
    }
    value.shapes.reserve(shapes);
    for (quint32 i = 0; i < shapes && m_ok; ++i) {
        DrawnShape shape;
        const quint32 kind = u32();
        // Text is the highest kind accepted. A greater number fails the whole message before it
        // can become an enum value no code expects.
        if (kind > quint32(DrawnShape::Kind::Text)) {
            m_ok = false;
            break;
        }
        shape.kind = DrawnShape::Kind(kind);
        const quint32 figures = u32();
        // Even an empty figure takes the four bytes of its point count, which bounds the resize
        // below.
        if (!countFits(figures, 4)) {
            break;
        }
        shape.figures.resize(figures);
        for (std::vector<QPointF> &figure : shape.figures) {
            points(figure);
        }
        const QPointF topLeft = point();
        // The width and height, read as a pair of doubles in the order the writer put them.
        const QPointF extent = point();
        shape.bounds = QRectF(topLeft, QSizeF(extent.x(), extent.y()));
        const quint32 flags = u32();
        shape.closed = flags & 1;
        shape.stroked = flags & 2;
        shape.filled = flags & 4;
        shape.pen = u32();
        shape.brush = u32();
        shape.penWidth = f64();
        shape.object = i32();
        value.shapes.push_back(std::move(shape));
    }
    // A failure part way drops the shapes already read, so a caller gets the whole drawing or an
    // empty one.
    return m_ok ? value : VectorFeatures();
}

PictureRefused Reader::refused() {
    const quint32 refusal = u32();
    PictureRefused value;
    // An unknown refusal becomes Malformed and does not fail the reader, so the reason after it is
    // still read.
    value.refusal = refusal <= quint32(PictureRefusal::TooComplex) ? PictureRefusal(refusal)
                                                                   : PictureRefusal::Malformed;
    value.reason = text();
    return value;
}

bool ImageLayout::plausible() const {
    if (size.isEmpty() ||
        (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32_Premultiplied)) {
        return false;
    }
    // Both accepted formats take four bytes a pixel, so a row 3 pixels wide needs at least 12;
    // QImage also wants rows aligned to 32 bits. The width is widened before multiplying, as four
    // times a large one would overflow an int.
    return qint64(bytesPerLine) >= qint64(size.width()) * 4 && bytesPerLine % 4 == 0 &&
           byteCount() <= kMaxDecodedPictureBytes;
}

void writeLayout(Writer &writer, const ImageLayout &layout) {
    writer.size(layout.size).i32(layout.bytesPerLine).u32(quint32(layout.format));
}

// The numbers come back as sent, with the format cast unchecked; plausible() is the test of
// whether they describe an image. A failed read leaves zeros, and the empty size then makes
// plausible() false.
ImageLayout readLayout(Reader &reader) {
    ImageLayout layout;
    layout.size = reader.size();
    layout.bytesPerLine = reader.i32();
    layout.format = QImage::Format(reader.u32());
    return layout;
}

} // namespace picture::protocol
