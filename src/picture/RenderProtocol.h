// SPDX-License-Identifier: GPL-3.0-or-later
// The messages between the program and its render process, shared by both sides: each a
// 32-bit length and then plain little-endian numbers (a request or answer code first), byte
// strings as a length and their bytes. Pixels travel beside a message, never in it.
#pragma once

#include "picture/PictureDocument.h"
#include "picture/PictureRefusal.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QSize>
#include <QString>
#include <QtGlobal>
#include <optional>

namespace picture::protocol {

// What the program asks.
enum class Request : quint32 {
    // kind, bytes, page, with its 100 % image: a drawing kept under an id, its size, its
    // features and its image; or a refusal.
    Open = 1,
    Render = 2,    // id, scaleX, scaleY, pixels: the image of those pixels, or none
    PageSize = 3,  // id of an open PDF file, page: the page's size at 100 %
    Thumbnail = 4, // id of an open PDF file, page, box: the page drawn within box
    Release = 5,   // id: forgotten; no answer
    // bytes, memory limit, memory the picture shown holds: the decoded picture, a refusal, or
    // no room beside the picture shown.
    DecodeRaster = 6,
    // Test builds only: the process aborts, or never answers.
    Crash = 99,
    Hang = 98,
};

// What a process keeps under an id.
enum class OpenKind : quint32 { Svg = 1, PdfFile = 2, PdfPage = 3 };

enum class Answer : quint32 { Done = 1, Refused = 2, Nothing = 3, NeedsRoom = 4 };

// The longest message either side takes: a picture file's bytes with room for the numbers
// around them; recorded features stay far below it.
constexpr qint64 kMaxMessageBytes = qint64(1) << 30 | 4096;
// The processor time the render process may use in its whole life; the program retires it
// between requests well before (RenderClient), so no request meets the limit.
constexpr int kProcessCpuSeconds = 600;

class Writer {
public:
    explicit Writer(quint32 code);
    Writer &u32(quint32 value);
    Writer &i32(qint32 value);
    Writer &f64(double value);
    Writer &bytes(const QByteArray &value);
    Writer &text(const QString &value);
    Writer &size(const QSize &value);
    Writer &rect(const QRect &value);
    Writer &features(const VectorFeatures &value);
    Writer &refused(const PictureRefused &value);
    // The message with its length in front.
    const QByteArray &message();

private:
    QByteArray m_bytes;
};

// Reads a message's numbers in order; any read past its end, or a count that cannot be
// there, leaves ok() false and gives zeros from then on.
class Reader {
public:
    explicit Reader(const QByteArray &message) : m_bytes(message) {}
    quint32 u32();
    qint32 i32();
    double f64();
    QByteArray bytes();
    QString text();
    QSize size();
    QRect rect();
    VectorFeatures features();
    PictureRefused refused();
    bool ok() const { return m_ok; }
    // True when every byte was read and no read failed.
    bool complete() const { return m_ok && m_at == m_bytes.size(); }

private:
    bool take(void *out, qsizetype count);
    bool countFits(quint32 count, qsizetype bytesEach);
    QPointF point();

    const QByteArray &m_bytes;
    qsizetype m_at = 0;
    bool m_ok = true;
};

// How an image travels beside a message: its size, row length and format; its pixels are in
// the shared buffer passed with it.
struct ImageLayout {
    QSize size;
    qint32 bytesPerLine = 0;
    QImage::Format format = QImage::Format_Invalid;
    qint64 byteCount() const { return qint64(bytesPerLine) * size.height(); }
    bool plausible() const;
};
void writeLayout(Writer &writer, const ImageLayout &layout);
ImageLayout readLayout(Reader &reader);

} // namespace picture::protocol
