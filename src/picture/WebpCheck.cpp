// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/WebpCheck.h"

#include <algorithm>

namespace picture {

namespace {

constexpr quint8 kAnimationFlag = 0x02;

// A third byte beyond the end counts as 0 instead of being read. Bytes 7F 02 00 give 639.
quint32 readLe24(QByteArrayView bytes, qsizetype at) {
    return readLe16(bytes, at) |
           (holds(bytes, at + 2, 1) ? quint32(quint8(bytes[at + 2])) << 16 : 0);
}

// The canvas size given by the first chunk (extended header, lossy or lossless bitstream).
std::optional<QSize> canvasSize(QByteArrayView type, QByteArrayView data, bool *animated) {
    // The extended header stores each side less one, in three bytes, so 639 means 640.
    if (type == QByteArrayView("VP8X") && data.size() >= 10) {
        *animated = (quint8(data[0]) & kAnimationFlag) != 0;
        return QSize(int(readLe24(data, 4) + 1), int(readLe24(data, 7) + 1));
    }
    if (type == QByteArrayView("VP8L") && data.size() >= 5 && quint8(data[0]) == 0x2F) {
        // Two 14-bit fields hold width and height, each less one: 0x77C27F splits into 639 and
        // 479, a canvas of 640 x 480.
        const quint32 bits = readLe32(data, 1);
        return QSize(int((bits & 0x3FFF) + 1), int(((bits >> 14) & 0x3FFF) + 1));
    }
    if (type == QByteArrayView("VP8 ") && data.size() >= 10 &&
        data.sliced(3, 3) == QByteArrayView("\x9d\x01\x2a", 3)) {
        // Here the sides are stored as they are. The mask drops the two upscaling bits above each,
        // and a zero side counts as no size.
        const QSize size(int(readLe16(data, 6) & 0x3FFF), int(readLe16(data, 8) & 0x3FFF));
        return size.isEmpty() ? std::nullopt : std::optional<QSize>(size);
    }
    return std::nullopt;
}

} // namespace

bool looksLikeWebp(QByteArrayView bytes) {
    // The length test has to come first, as sliced() needs bytes 8 to 11 to exist.
    return bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.sliced(8, 4) == "WEBP";
}

std::optional<RasterFacts> readWebpFacts(QByteArrayView bytes) {
    if (!looksLikeWebp(bytes) || !holds(bytes, 12, 8)) {
        return std::nullopt;
    }
    // The RIFF length leaves out its own 8-byte header: a file of 1000 bytes states 992.
    const qint64 riffEnd = qint64(readLe32(bytes, 4)) + 8;
    const qint64 end = std::min<qint64>(riffEnd, bytes.size());
    bool animated = false;
    // The length is cut to the bytes present, so slicing stays in range and a truncated file can
    // still yield its size.
    const qint64 firstLength =
        std::clamp<qint64>(readLe32(bytes, 16), 0, std::max<qint64>(end - 20, 0));
    const auto size = canvasSize(bytes.sliced(12, 4), bytes.sliced(20, firstLength), &animated);
    if (!size) {
        return std::nullopt;
    }
    RasterFacts facts;
    facts.size = *size;
    // An animation is composed on a canvas of its own besides the frame decoded into it.
    facts.workingBytes = animated ? qint64(size->width()) * size->height() * 4 : 0;
    facts.complete = riffEnd <= bytes.size();
    for (qint64 at = 12; facts.complete && at < riffEnd;) {
        const qint64 length = readLe32(bytes, at + 4);
        // Chunks of odd length are followed by a padding byte: at 12 with length 5 the next begins
        // at 26. The check below leaves the padding out, so a last chunk without it still passes.
        const qint64 next = at + 8 + length + (length & 1);
        facts.complete = at + 8 <= riffEnd && at + 8 + length <= riffEnd;
        at = next;
    }
    return facts;
}

} // namespace picture
