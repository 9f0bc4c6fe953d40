// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/JpegCheck.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace picture {

namespace {

// Walks a JPEG's marker segments without decoding a pixel. readJpegFacts steps along by the stated
// segment lengths, takes size and component sampling from the first frame header, and has
// skipEntropyCodedData jump over the data of each scan. Malformed markers give nothing, whereas
// data that merely stops after a frame header still gives facts, with complete never set by the
// walk. coefficientBytes comes last, since the number of scans is known only then.
constexpr quint8 kSoi = 0xD8;
constexpr quint8 kEoi = 0xD9;
constexpr quint8 kSos = 0xDA;

// C4, C8 and CC lie inside the frame range but start no frame: they are Huffman tables, a reserved
// code and arithmetic-coding conditioning.
bool isFrameMarker(quint8 marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool isProgressive(quint8 marker) {
    return marker == 0xC2 || marker == 0xC6 || marker == 0xCA || marker == 0xCE;
}

struct Component {
    int horizontal = 1;
    int vertical = 1;
};

// For a value of at least 0 and a step of at least 1: roundUp(3, 2) is 4 / 2 * 2 = 4.
qint64 roundUp(qint64 value, qint64 step) {
    return (value + step - 1) / step * step;
}

// libjpeg keeps every coefficient of a multi-scan file until its last scan: per component,
// its blocks (padded to whole sampling units) of 64 two-byte coefficients.
qint64 coefficientBytes(const QSize &size, const std::vector<Component> &components) {
    int maxHorizontal = 1;
    int maxVertical = 1;
    for (const Component &component : components) {
        maxHorizontal = std::max(maxHorizontal, component.horizontal);
        maxVertical = std::max(maxVertical, component.vertical);
    }
    qint64 total = 0;
    for (const Component &component : components) {
        const qint64 columns =
            (qint64(size.width()) * component.horizontal + maxHorizontal - 1) / maxHorizontal;
        const qint64 rows =
            (qint64(size.height()) * component.vertical + maxVertical - 1) / maxVertical;
        // For a 17 x 17 picture with 2x2 luma and two 1x1 chroma components, luma has 17 columns,
        // so 3 blocks, padded to 4; chroma has 9 columns, so 2 blocks. Rows come out alike: (16 +
        // 4 + 4) * 128 = 3072 bytes.
        const qint64 blocksAcross = roundUp((columns + 7) / 8, component.horizontal);
        const qint64 blocksDown = roundUp((rows + 7) / 8, component.vertical);
        total += blocksAcross * blocksDown * 64 * 2;
    }
    return total;
}

// The offset just past the entropy-coded data that starts at `at`: its bytes never hold a
// marker, only stuffed zeros and restart markers after 0xFF. -1 if the data runs to the end.
qsizetype skipEntropyCodedData(QByteArrayView bytes, qsizetype at) {
    while (true) {
        const void *ff = std::memchr(bytes.data() + at, 0xFF, size_t(bytes.size() - at));
        if (ff == nullptr) {
            return -1;
        }
        at = static_cast<const char *>(ff) - bytes.data();
        if (at + 1 >= bytes.size()) {
            return -1;
        }
        const quint8 next = quint8(bytes[at + 1]);
        if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
            // After FF FF only one byte is skipped, because the second FF may itself begin a
            // marker: in FF FF D9 the next turn finds FF D9.
            at += next == 0xFF ? 1 : 2;
            continue;
        }
        return at;
    }
}

} // namespace

std::optional<RasterFacts> readJpegFacts(QByteArrayView bytes) {
    if (bytes.size() < 4 || quint8(bytes[0]) != 0xFF || quint8(bytes[1]) != kSoi) {
        return std::nullopt;
    }
    RasterFacts facts;
    std::vector<Component> components;
    bool progressive = false;
    bool haveFrame = false;
    int scans = 0;
    qsizetype at = 2;
    while (at < bytes.size()) {
        if (quint8(bytes[at]) != 0xFF) {
            return std::nullopt;
        }
        while (at < bytes.size() && quint8(bytes[at]) == 0xFF) {
            ++at; // fill bytes before a marker
        }
        if (at >= bytes.size()) {
            break;
        }
        const quint8 marker = quint8(bytes[at++]);
        if (marker == kEoi) {
            facts.complete = haveFrame && scans > 0;
            break;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            // No length follows these, so reading one would take the next marker for a length and
            // lose the place.
            continue; // markers without a segment
        }
        if (!holds(bytes, at, 2)) {
            break;
        }
        const qsizetype length = qsizetype(readBe16(bytes, at));
        // The length counts its own two bytes; a smaller one could not be stepped over properly,
        // and 0 would not advance at all.
        if (length < 2) {
            return std::nullopt;
        }
        if (!holds(bytes, at, length)) {
            // A segment cut off by the end of the data stops the walk without refusing, so a frame
            // read earlier still gives its size.
            break;
        }
        if (isFrameMarker(marker) && !haveFrame) {
            const int height = int(readBe16(bytes, at + 3));
            const int width = int(readBe16(bytes, at + 5));
            const int count = length >= 8 ? quint8(bytes[at + 7]) : 0;
            // A height of 0 is given later by a DNL marker, which libjpeg does not read.
            if (width == 0 || height == 0 || count == 0 || 8 + 3 * count > length) {
                return std::nullopt;
            }
            for (int i = 0; i < count; ++i) {
                const quint8 sampling = quint8(bytes[at + 8 + 3 * i + 1]);
                // One byte holds both factors: 0x21 is 2 across and 1 down.
                const Component component{sampling >> 4, sampling & 0x0F};
                // A factor of 0 would make roundUp divide by zero.
                if (component.horizontal < 1 || component.horizontal > 4 ||
                    component.vertical < 1 || component.vertical > 4) {
                    return std::nullopt;
                }
                components.push_back(component);
            }
            facts.size = QSize(width, height);
            facts.decodedBytesPerPixel = count == 1 ? 1 : 4; // Qt decodes grey as grey
            progressive = isProgressive(marker);
            haveFrame = true;
        }
        at += length;
        if (marker == kSos) {
            if (!haveFrame || ++scans > kMaxJpegScans) {
                return std::nullopt;
            }
            at = skipEntropyCodedData(bytes, at);
            if (at < 0) {
                break;
            }
        }
    }
    if (!haveFrame) {
        return std::nullopt;
    }
    // More than one scan also catches a sequential file that stores its components in separate
    // scans.
    if (progressive || scans > 1) {
        facts.workingBytes = coefficientBytes(facts.size, components);
    }
    return facts;
}

} // namespace picture
