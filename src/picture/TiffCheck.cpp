// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/TiffCheck.h"

#include <vector>

namespace picture {

namespace {

constexpr quint16 kImageWidth = 256;
constexpr quint16 kImageLength = 257;
constexpr quint16 kBitsPerSample = 258;
constexpr quint16 kStripOffsets = 273;
constexpr quint16 kSamplesPerPixel = 277;
constexpr quint16 kStripByteCounts = 279;
constexpr quint16 kTileOffsets = 324;
constexpr quint16 kTileByteCounts = 325;
constexpr quint16 kSampleFormat = 339;
constexpr quint16 kTypeShort = 3;
constexpr quint16 kTypeLong = 4;

class TiffReader {
public:
    // Anything but "II" is read as big-endian, so readTiffFacts checks the signature before it
    // builds a reader.
    explicit TiffReader(QByteArrayView bytes) : m_bytes(bytes), m_little(bytes.startsWith("II")) {}
    // The callers make sure that the bytes at this position exist before they read.
    quint32 u16(qint64 at) const {
        return m_little ? readLe16(m_bytes, at) : readBe16(m_bytes, at);
    }
    quint32 u32(qint64 at) const {
        return m_little ? readLe32(m_bytes, at) : readBe32(m_bytes, at);
    }
    QByteArrayView bytes() const { return m_bytes; }

private:
    QByteArrayView m_bytes;
    bool m_little;
};

struct Entry {
    // Type 0 stays when the directory lacks the tag; it has no width, so values() then gives
    // nothing.
    quint16 type = 0;
    quint32 count = 0;
    qint64 valueAt = -1; // where the values are: in the entry itself or at its offset
};

// The values of a SHORT or LONG entry, or nothing if they do not lie inside the file.
std::optional<std::vector<quint32>> values(const TiffReader &reader, const Entry &entry) {
    const int width = entry.type == kTypeShort ? 2 : entry.type == kTypeLong ? 4 : 0;
    // The product is taken in 64 bits because a count near 2^32 times 4 would wrap in 32. Checking
    // before the reserve below also keeps a false count from claiming more memory than the file's
    // size justifies.
    if (width == 0 || !holds(reader.bytes(), entry.valueAt, qint64(entry.count) * width)) {
        return std::nullopt;
    }
    std::vector<quint32> out;
    out.reserve(entry.count);
    for (quint32 i = 0; i < entry.count; ++i) {
        const qint64 at = entry.valueAt + qint64(i) * width;
        out.push_back(width == 2 ? reader.u16(at) : reader.u32(at));
    }
    return out;
}

std::optional<quint32> firstValue(const TiffReader &reader, const Entry &entry) {
    // Needed because the count is set to 1 below, which would turn an empty entry into one that
    // seems to hold a value.
    if (entry.count == 0) {
        return std::nullopt;
    }
    // valueAt was worked out from the full count and is kept, so the first of three SHORTs is
    // still read from the offset where they lie.
    Entry one = entry;
    one.count = 1;
    const auto list = values(reader, one);
    return list ? std::optional<quint32>(list->front()) : std::nullopt;
}

// Every block (strip or tile) lies inside the file, with as many counts as offsets.
bool blocksInside(const TiffReader &reader, const Entry &offsets, const Entry &counts) {
    const auto starts = values(reader, offsets);
    const auto lengths = values(reader, counts);
    // Offsets and lengths are paired by index, so lists of different length cannot be checked.
    if (!starts || !lengths || starts->empty() || starts->size() != lengths->size()) {
        return false;
    }
    for (size_t i = 0; i < starts->size(); ++i) {
        if (!holds(reader.bytes(), (*starts)[i], (*lengths)[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

// The lengths are given because the signatures contain a zero byte. BigTIFF has 43 in place of '*'
// (42) and does not match.
bool looksLikeTiff(QByteArrayView bytes) {
    return bytes.startsWith(QByteArrayView("II*\0", 4)) ||
           bytes.startsWith(QByteArrayView("MM\0*", 4));
}

std::optional<RasterFacts> readTiffFacts(QByteArrayView bytes) {
    if (!looksLikeTiff(bytes) || bytes.size() < 8) {
        return std::nullopt;
    }
    const TiffReader reader(bytes);
    // Only the first directory is read, so the facts describe the first picture of a file with
    // several pages.
    const qint64 directory = reader.u32(4);
    if (!holds(bytes, directory, 2)) {
        return std::nullopt;
    }
    const qint64 count = reader.u16(directory);
    // An entry takes 12 bytes, so 10 entries need 120 after the two-byte count. This one check
    // covers all the entry reads in the loop below.
    if (!holds(bytes, directory + 2, count * 12)) {
        return std::nullopt;
    }
    Entry width, length, bits, samples, sampleFormat, stripOffsets, stripCounts, tileOffsets,
        tileCounts;
    for (qint64 i = 0; i < count; ++i) {
        const qint64 at = directory + 2 + i * 12;
        Entry entry;
        entry.type = quint16(reader.u16(at + 2));
        entry.count = reader.u32(at + 4);
        const int size = entry.type == kTypeShort ? 2 : entry.type == kTypeLong ? 4 : 0;
        // Values of up to four bytes sit in the entry itself: one LONG or two SHORTs are read at
        // at + 8. Three SHORTs need six bytes, so that field holds their offset instead.
        entry.valueAt = qint64(entry.count) * size <= 4 ? at + 8 : qint64(reader.u32(at + 8));
        // If a tag is repeated, the last entry wins.
        switch (reader.u16(at)) {
        case kImageWidth:
            width = entry;
            break;
        case kImageLength:
            length = entry;
            break;
        case kBitsPerSample:
            bits = entry;
            break;
        case kSamplesPerPixel:
            samples = entry;
            break;
        case kSampleFormat:
            sampleFormat = entry;
            break;
        case kStripOffsets:
            stripOffsets = entry;
            break;
        case kStripByteCounts:
            stripCounts = entry;
            break;
        case kTileOffsets:
            tileOffsets = entry;
            break;
        case kTileByteCounts:
            tileCounts = entry;
            break;
        default:
            break;
        }
    }
    const auto columns = firstValue(reader, width);
    const auto rows = firstValue(reader, length);
    // The upper bound keeps both sides within the int that QSize stores.
    if (!columns || !rows || *columns == 0 || *rows == 0 || *columns > 0x7FFFFFFF ||
        *rows > 0x7FFFFFFF) {
        return std::nullopt;
    }
    RasterFacts facts;
    facts.size = QSize(int(*columns), int(*rows));
    // Qt keeps deeper samples: 16-bit channels in eight bytes a pixel, floats in sixteen; one
    // sample of at most eight bits (grey, palette) in one byte.
    const quint32 depth = firstValue(reader, bits).value_or(1);
    const bool floating = firstValue(reader, sampleFormat).value_or(1) == 3;
    const bool onePlane = firstValue(reader, samples).value_or(1) == 1;
    // Eight-bit RGB gives 4, sixteen-bit RGB 8, eight-bit grey 1, and any float or deeper sample
    // 16.
    facts.decodedBytesPerPixel = floating || depth > 16 ? 16 : depth > 8 ? 8 : onePlane ? 1 : 4;
    // Tiles take precedence when their offsets are present. Blocks that fail the check only clear
    // this flag; the size and pixel depth are still returned.
    facts.complete = tileOffsets.count > 0 ? blocksInside(reader, tileOffsets, tileCounts)
                                           : blocksInside(reader, stripOffsets, stripCounts);
    return facts;
}

} // namespace picture
