// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/BenchInputs.h"

#include <QCoreApplication>
#include <QFont>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QWidget>
#include <QtEndian>
#include <algorithm>
#include <cmath>

namespace bench {

namespace {

// Builds benchmark inputs from fixed formulas, so the painted chart and the metafile show related
// data at any size. The curves are functions over the unit square; the picture plots both, the
// metafile only the first. A metafile is made in two stages: the records go into one RecordWriter,
// and its byte count and largest record then fill the headers that a second one writes in front of
// them. The record counter walks that same layout, with or without the placeable header. The
// remaining helpers supply file paths and drive a widget with pointer moves.
constexpr double kPi = 3.14159265358979323846;

// The data both curves follow, in 0..1 over 0..1, so every picture size draws the same chart.
double firstCurve(double t) {
    // One and a half periods that die away. The sine term stays within 0.35 of the middle, so
    // values lie between 0.15 and 0.85 and the curve stays inside the frame.
    return 0.5 + 0.35 * std::sin(2 * kPi * 1.5 * t) * std::exp(-1.2 * t);
}
double secondCurve(double t) {
    // Rises from 0.15 at t = 0 to 0.85 at t = 1.
    return 0.15 + 0.7 * t * t;
}

// Little-endian writer for metafile records.
class RecordWriter {
public:
    void u16(quint16 v) {
        char b[2];
        qToLittleEndian(v, b);
        m_bytes.append(b, 2);
    }
    void i16(qint16 v) { u16(quint16(v)); }
    void u32(quint32 v) {
        char b[4];
        qToLittleEndian(v, b);
        m_bytes.append(b, 4);
    }
    // A record: its size in 16-bit words (the 6-byte head included), its function, then the
    // parameters, each a 16-bit word.
    void record(quint16 function, std::initializer_list<qint16> params) {
        // Two words of size and one of function make the 3, so a line-to with two parameters is 5
        // words, or 10 bytes.
        u32(quint32(3 + params.size()));
        u16(function);
        for (const qint16 p : params) {
            i16(p);
        }
        ++m_records;
        // The metafile header has to state the largest record, so it is tracked while writing. In
        // the generated chart that is a pen: five parameters, 8 words.
        m_largest = std::max<quint32>(m_largest, quint32(3 + params.size()));
    }
    QByteArray &bytes() { return m_bytes; }
    int records() const { return m_records; }
    quint32 largest() const { return m_largest; }

private:
    QByteArray m_bytes;
    int m_records = 0;
    quint32 m_largest = 0;
};

// Record functions of the metafile format that the generator writes.
enum : quint16 {
    kEndOfFile = 0x0000,
    kSelectObject = 0x012D,
    kSetBkMode = 0x0102,
    kLineTo = 0x0213,
    kMoveTo = 0x0214,
    kCreatePenIndirect = 0x02FA,
    kCreateBrushIndirect = 0x02FC,
    kRectangle = 0x041B,
};

// A colour fills two record parameters, low word first. The cast can turn a word negative, as with
// 0xC8C8, but i16 casts it back to the same bits.
qint16 lowWord(quint32 v) {
    return qint16(quint16(v & 0xFFFF));
}
qint16 highWord(quint32 v) {
    return qint16(quint16(v >> 16));
}

} // namespace

QImage drawChart(const QSize &size) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    const double w = size.width();
    const double h = size.height();
    const double left = 0.1 * w;
    const double right = 0.95 * w;
    const double top = 0.05 * h;
    const double bottom = 0.88 * h;
    // Line widths, text and markers scale with the shorter side: 4000 x 3000 gives 3 and labels of
    // 54 pixels. The floor of 1 stops them shrinking further in small pictures.
    const double unit = std::max(1.0, std::min(w, h) / 1000.0);

    // Grid, then axes frame with tick marks and labels.
    painter.setPen(QPen(QColor(200, 200, 200), unit));
    for (int i = 0; i <= 10; ++i) {
        const double x = left + (right - left) * i / 10.0;
        const double y = top + (bottom - top) * i / 10.0;
        painter.drawLine(QPointF(x, top), QPointF(x, bottom));
        painter.drawLine(QPointF(left, y), QPointF(right, y));
    }
    painter.setPen(QPen(Qt::black, 2 * unit));
    painter.drawRect(QRectF(QPointF(left, top), QPointF(right, bottom)));
    QFont font = painter.font();
    font.setPixelSize(int(18 * unit));
    painter.setFont(font);
    for (int i = 0; i <= 10; ++i) {
        const double x = left + (right - left) * i / 10.0;
        // Picture y grows downwards, so values count up from the bottom edge: i = 10 lands on the
        // top edge and is labelled 1.
        const double y = bottom - (bottom - top) * i / 10.0;
        painter.drawLine(QPointF(x, bottom), QPointF(x, bottom + 10 * unit));
        painter.drawLine(QPointF(left - 10 * unit, y), QPointF(left, y));
        painter.drawText(QPointF(x - 12 * unit, bottom + 34 * unit), QString::number(i * 10));
        painter.drawText(QPointF(left - 60 * unit, y + 6 * unit), QString::number(i / 10.0));
    }

    // Two curves, the first with square markers, as a plotted measurement series.
    painter.setRenderHint(QPainter::Antialiasing);
    const auto curve = [&](double (*f)(double), const QColor &color) {
        QPainterPath path;
        constexpr int steps = 400;
        for (int i = 0; i <= steps; ++i) {
            const double t = double(i) / steps;
            const QPointF p(left + (right - left) * t, bottom - (bottom - top) * f(t));
            if (i == 0) {
                path.moveTo(p);
            } else {
                path.lineTo(p);
            }
        }
        painter.setPen(QPen(color, 3 * unit));
        painter.drawPath(path);
    };
    curve(firstCurve, QColor(20, 60, 200));
    curve(secondCurve, QColor(200, 40, 30));
    // Set only after the curves are drawn, because drawPath also fills with the current brush and
    // would paint the area an open curve encloses.
    painter.setBrush(QColor(20, 60, 200));
    for (int i = 0; i <= 20; ++i) {
        const double t = i / 20.0;
        const QPointF p(left + (right - left) * t, bottom - (bottom - top) * firstCurve(t));
        painter.drawRect(QRectF(p - QPointF(6 * unit, 6 * unit), QSizeF(12 * unit, 12 * unit)));
    }
    painter.end();
    return image;
}

bool writeChartJpeg(const QString &path, const QSize &size) {
    return drawChart(size).save(path, "JPEG", 90);
}

QByteArray makeChartMetafile(int records) {
    // Logical units: a 20000 x 15000 box at 1920 units per inch, 1000 x 750 pixels at 96 dpi.
    constexpr qint16 boxWidth = 20000;
    constexpr qint16 boxHeight = 15000;
    constexpr quint16 unitsPerInch = 1920;

    RecordWriter body;
    const quint32 black = 0x00000000;
    const quint32 grey = 0x00C8C8C8;
    const quint32 blue = 0x00C83C14; // 0x00BBGGRR
    body.record(kSetBkMode, {1});
    // Each created object takes the lowest free slot, so this order fixes the numbers the select
    // records use, and the header's object count has to match it.
    body.record(kCreatePenIndirect, {0, 1, 0, lowWord(grey), highWord(grey)});   // object 0
    body.record(kCreatePenIndirect, {0, 3, 0, lowWord(black), highWord(black)}); // object 1
    body.record(kCreatePenIndirect, {0, 2, 0, lowWord(blue), highWord(blue)});   // object 2
    body.record(kCreateBrushIndirect, {0, lowWord(blue), highWord(blue), 0});    // object 3
    body.record(kSelectObject, {0});
    // A pass writes four records and runs only if they fit before the end-of-file record. With
    // records = 20, passes start at 6, 10 and 14 records; at 18 the test 22 < 19 fails and one
    // place is left for the curve.
    for (int i = 0; i <= 10 && body.records() + 4 < records - 1; ++i) {
        // Worked out in int and narrowed after the division, since 17000 * 10 does not fit in 16
        // bits.
        const auto x = qint16(2000 + 17000 * i / 10);
        const auto y = qint16(1000 + 12000 * i / 10);
        // The format stores parameters last to first, so y comes before x.
        body.record(kMoveTo, {1000, x});
        body.record(kLineTo, {13000, x});
        body.record(kMoveTo, {y, 2000});
        body.record(kLineTo, {y, 19000});
    }
    if (body.records() + 3 < records - 1) {
        body.record(kSelectObject, {1});
        body.record(kSelectObject, {3});
        body.record(kSelectObject, {2});
    }
    // The rest: one curve of short segments across the chart, a marker every 50 segments.
    const int remaining = std::max(0, records - 1 - body.records());
    const auto at = [&](int i, qint16 &x, qint16 &y) {
        // Dividing by remaining - 1 spreads the indices over 0..1; a single record would divide by
        // zero, so it takes t = 0.
        const double t = remaining > 1 ? double(i) / (remaining - 1) : 0.0;
        x = qint16(2000 + 17000 * t);
        y = qint16(13000 - 12000 * firstCurve(t));
    };
    qint16 x = 0;
    qint16 y = 0;
    // The record count ends the loop, not i. A marker spends two records on one step, so i stays
    // below remaining and t never passes 1.
    for (int i = 0; body.records() < records - 1; ++i) {
        at(i, x, y);
        if (i == 0) {
            body.record(kMoveTo, {y, x});
        } else if (i % 50 == 0 && body.records() + 2 <= records - 1) {
            // Bottom, right, top, left: a box of 120 units around the point. If only one record is
            // left, the test above fails and a line segment takes the place, which keeps the count
            // exact.
            body.record(kRectangle,
                        {qint16(y + 60), qint16(x + 60), qint16(y - 60), qint16(x - 60)});
            // A rectangle leaves the current position at the previous point, so the curve is
            // picked up again from the marker's centre.
            body.record(kMoveTo, {y, x});
        } else {
            body.record(kLineTo, {y, x});
        }
    }
    body.record(kEndOfFile, {});

    RecordWriter file;
    // Placeable header: key, handle, box, units per inch, reserved, checksum of the 10 words.
    const quint16 head[10] = {0xCDD7,       0x9AC6, 0, 0, 0, quint16(boxWidth), quint16(boxHeight),
                              unitsPerInch, 0,      0};
    quint16 checksum = 0;
    for (const quint16 word : head) {
        file.u16(word);
        // Exclusive or of the words; this box and unit give 0x2429.
        checksum ^= word;
    }
    file.u16(checksum);
    // Metafile header: on disk, 9 header words, version 3, size in words, 4 objects, largest
    // record, no parameters.
    const quint32 totalWords = quint32(9 + body.bytes().size() / 2);
    file.u16(1);
    file.u16(9);
    file.u16(0x0300);
    // Counts the 9 header words and the records, but not the placeable header in front.
    file.u32(totalWords);
    file.u16(4);
    file.u32(body.largest());
    file.u16(0);
    file.bytes().append(body.bytes());
    return file.bytes();
}

int countMetafileRecords(const QByteArray &bytes) {
    const auto u16At = [&](qsizetype at) {
        return qFromLittleEndian<quint16>(bytes.constData() + at);
    };
    const auto u32At = [&](qsizetype at) {
        return qFromLittleEndian<quint32>(bytes.constData() + at);
    };
    qsizetype offset = 0;
    // The key's low word is stored first, so 0xCDD7 and 0x9AC6 read back as this one value. Ten
    // words and the checksum make the 22 bytes to skip.
    if (bytes.size() >= 4 && u32At(0) == 0x9AC6CDD7) {
        offset = 22;
    }
    if (bytes.size() < offset + 18) {
        return 0;
    }
    // The header gives its own size in words, 9 for 18 bytes. A size beyond the data makes the
    // remainder negative, and the loop below counts nothing.
    offset += qsizetype(u16At(offset + 2)) * 2;
    int count = 0;
    while (bytes.size() - offset >= 6) {
        const quint32 words = u32At(offset);
        const quint16 function = u16At(offset + 4);
        // A size below the 3-word head would misplace the next record, and zero would never
        // advance. The 64-bit product cannot wrap, and a record cut off by the end is not counted.
        if (words < 3 || qint64(words) * 2 > bytes.size() - offset) {
            break;
        }
        ++count;
        if (function == kEndOfFile) {
            break;
        }
        offset += qsizetype(words) * 2;
    }
    return count;
}

QString scratchFilePath(const QString &name) {
    // One folder serves the whole process, so equal names give equal paths. Only the path is made,
    // not the file.
    static QTemporaryDir dir;
    return dir.filePath(name);
}

QString corpusDir() {
    const QString fromEnvironment = qEnvironmentVariable("QUORVANE_CORPUS_DIR");
    return fromEnvironment.isEmpty() ? QStringLiteral(QUORVANE_BENCH_CORPUS_DIR) : fromEnvironment;
}

int walkPointer(benchmark::State &state, QWidget *surface, const QSize &visible) {
    // The floor of 2 keeps the remainders below from dividing by zero when the visible area is 4
    // pixels or less.
    const int spanX = std::max(2, visible.width() - 4);
    const int spanY = std::max(2, visible.height() - 4);
    int step = 0;
    for (auto _ : state) {
        // Moves 7 across and 5 down, wrapping on each axis. For a visible width of 404 the span is
        // 400, and step 60 gives x = 2 + 420 % 400 = 22.
        const QPointF at(2 + (step * 7) % spanX, 2 + (step * 5) % spanY);
        ++step;
        QMouseEvent move(QEvent::MouseMove, at, surface->mapToGlobal(at), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        // sendEvent delivers before it returns and does not take ownership, so the event can live
        // on the stack.
        QCoreApplication::sendEvent(surface, &move);
        QCoreApplication::processEvents();
    }
    return step;
}

} // namespace bench
