// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/IcoCheck.h"

#include "picture/PngCheck.h"

namespace picture {

namespace {

// A bitmap entry: its header, colour table, colour rows and mask rows, all inside the entry.
std::optional<RasterFacts> readDibEntry(QByteArrayView entry) {
    if (!holds(entry, 0, 40) || readLe32(entry, 0) < 40) {
        return std::nullopt;
    }
    const qint64 width = qint32(readLe32(entry, 4));
    const qint64 height = qint32(readLe32(entry, 8)) / 2; // colour rows and mask rows
    const qint64 bitCount = readLe16(entry, 14);
    if (width <= 0 || height <= 0 || bitCount == 0 || bitCount > 32) {
        return std::nullopt;
    }
    RasterFacts facts;
    facts.size = QSize(int(width), int(height));
    const qint64 colours =
        bitCount <= 8 ? (readLe32(entry, 32) ? readLe32(entry, 32) : 1 << bitCount) : 0;
    const qint64 colourStride = ((width * bitCount + 31) / 32) * 4;
    const qint64 maskStride = ((width + 31) / 32) * 4;
    const qint64 available = entry.size() - readLe32(entry, 0) - 4 * colours;
    facts.complete = available >= 0 && colourStride + maskStride <= available / height;
    return facts;
}

} // namespace

std::optional<IconChoice> chooseIconEntry(QByteArrayView bytes) {
    if (!holds(bytes, 0, 6) || readLe16(bytes, 0) != 0 ||
        (readLe16(bytes, 2) != 1 && readLe16(bytes, 2) != 2)) {
        return std::nullopt;
    }
    const qint64 count = readLe16(bytes, 4);
    if (count == 0 || !holds(bytes, 6, 16 * count)) {
        return std::nullopt;
    }
    // Each entry is judged by its header alone; only the chosen PNG's chunks are walked, so a
    // directory of many entries sharing one long PNG costs one walk, not one per entry.
    IconChoice best;
    QByteArrayView bestPng;
    qint64 bestPixels = -1;
    for (int i = 0; i < count; ++i) {
        const qint64 at = 6 + 16 * qint64(i);
        const qint64 length = readLe32(bytes, at + 8);
        const qint64 offset = readLe32(bytes, at + 12);
        std::optional<RasterFacts> facts;
        QByteArrayView png;
        if (!holds(bytes, offset, length)) {
            facts = RasterFacts{}; // cut short: refused if it is the one chosen
            facts->size = QSize(bytes[at] ? quint8(bytes[at]) : 256,
                                bytes[at + 1] ? quint8(bytes[at + 1]) : 256);
        } else {
            const QByteArrayView entry = bytes.sliced(offset, length);
            if (looksLikePng(entry)) {
                png = entry;
                facts = readPngHeaderFacts(entry);
            } else {
                facts = readDibEntry(entry);
            }
        }
        if (!facts) {
            return std::nullopt;
        }
        const qint64 pixels = qint64(facts->size.width()) * facts->size.height();
        if (pixels > bestPixels) {
            bestPixels = pixels;
            best = IconChoice{i, *facts};
            bestPng = png;
        }
    }
    if (!bestPng.isEmpty()) {
        best.facts.complete = isPngComplete(bestPng);
    }
    return best;
}

} // namespace picture
