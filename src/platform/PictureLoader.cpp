#include "platform/PictureLoader.h"

#include "platform/wmf/WmfRender.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <limits>
#include <optional>

namespace platform {

namespace {

constexpr qint64 kBytesPerPixel = 4;
constexpr int kAllocationLimitMiB = int(kMaxDecodedPictureBytes >> 20);

PictureLoadResult refused(const QString &text) {
    return PictureLoadResult{QImage(), text};
}

// The picture kinds a user may open; other formats Qt could read are refused by content too.
bool isAcceptedFormat(const QByteArray &format) {
    return format == "bmp" || format == "dib" || format == "ico" || format == "jpeg" ||
           format == "jpg" || format == "gif";
}

struct BmpFacts {
    QSize size;
    bool complete = false;
};

quint32 readLe32(const QByteArray &bytes, qsizetype at) {
    quint32 value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | quint8(bytes[at + i]);
    }
    return value;
}

// Reads a BMP file's own header: Qt's reader reports nothing for a header it dislikes and
// shows a file whose pixels are cut off as a partly black picture.
std::optional<BmpFacts> readBmpFacts(const QByteArray &bytes) {
    if (bytes.size() < 26 || !bytes.startsWith("BM")) {
        return std::nullopt;
    }
    const quint32 bitsOffset = readLe32(bytes, 10);
    const quint32 headerSize = readLe32(bytes, 14);
    qint64 width = 0;
    qint64 height = 0;
    quint32 bitCount = 0;
    quint32 compression = 0;
    if (headerSize == 12) {
        width = readLe32(bytes, 18) & 0xFFFF;
        height = readLe32(bytes, 18) >> 16;
        bitCount = readLe32(bytes, 22) >> 16;
    } else if (headerSize >= 40 && bytes.size() >= 34) {
        width = qint32(readLe32(bytes, 18));
        height = qint32(readLe32(bytes, 22));
        bitCount = readLe32(bytes, 26) >> 16;
        compression = readLe32(bytes, 30);
    } else {
        return std::nullopt;
    }
    BmpFacts facts;
    facts.size = QSize(int(std::clamp<qint64>(width, 0, std::numeric_limits<int>::max())),
                       int(std::clamp<qint64>(qAbs(height), 0, std::numeric_limits<int>::max())));
    const bool uncompressed = compression == 0 || compression == 3;
    if (!uncompressed) {
        facts.complete = true; // run-length data has no fixed size; Qt's reader checks it
        return facts;
    }
    // Compared by division: the product of a hostile header's width and height overflows.
    const qint64 stride = ((qAbs(width) * std::min<quint32>(bitCount, 64) + 31) / 32) * 4;
    const qint64 available = qint64(bytes.size()) - bitsOffset;
    facts.complete =
        width > 0 && height != 0 && available >= 0 && stride <= available / qAbs(height);
    return facts;
}

// A JPEG cut short still decodes, grey below the cut; its last scan must reach the end marker.
// Entropy-coded data never holds a marker, so the search cannot be fooled by pixel bytes.
bool isJpegComplete(const QByteArray &bytes) {
    const qsizetype lastScan = bytes.lastIndexOf(QByteArrayView("\xFF\xDA", 2));
    return lastScan >= 0 && bytes.indexOf(QByteArrayView("\xFF\xD9", 2), lastScan) >= 0;
}

// Walks a GIF's blocks up to the end of its first frame's data: Qt shows a frame cut short
// as a partly empty picture.
bool isGifFirstFrameComplete(const QByteArray &bytes) {
    const auto byteAt = [&bytes](qsizetype at) {
        return at < bytes.size() ? quint8(bytes[at]) : -1;
    };
    const auto skipSubBlocks = [&byteAt](qsizetype at) -> qsizetype {
        for (int length = byteAt(at); length > 0; length = byteAt(at)) {
            at += 1 + length;
        }
        return byteAt(at) == 0 ? at + 1 : -1;
    };
    const int screenFlags = byteAt(10);
    if (screenFlags < 0) {
        return false;
    }
    qsizetype at = 13 + ((screenFlags & 0x80) ? 3 * (qsizetype(2) << (screenFlags & 7)) : 0);
    while (at >= 0) {
        const int introducer = byteAt(at);
        if (introducer == 0x21) {
            at = skipSubBlocks(at + 2);
        } else if (introducer == 0x2C) {
            const int flags = byteAt(at + 9);
            if (flags < 0) {
                return false;
            }
            at += 10 + ((flags & 0x80) ? 3 * (qsizetype(2) << (flags & 7)) : 0);
            return byteAt(at) >= 0 && skipSubBlocks(at + 1) >= 0;
        } else {
            return false;
        }
    }
    return false;
}

// Picks the largest image of an icon file; other formats have one image (GIF: its first frame).
QSize chooseImage(QImageReader &reader) {
    if (reader.format() != "ico") {
        return reader.size();
    }
    int best = -1;
    QSize bestSize;
    for (int i = 0; i < reader.imageCount(); ++i) {
        if (!reader.jumpToImage(i)) {
            continue;
        }
        const QSize size = reader.size();
        if (size.isValid() && (best < 0 || qint64(size.width()) * size.height() >
                                               qint64(bestSize.width()) * bestSize.height())) {
            best = i;
            bestSize = size;
        }
    }
    if (best < 0) {
        return {};
    }
    reader.jumpToImage(best);
    return bestSize;
}

// Keeps the image in a format that paints without conversion, converting in place if it can.
void makeCheapToPaint(QImage &image) {
    switch (image.format()) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied:
        return;
    default:
        break;
    }
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                            : QImage::Format_RGB32);
}

PictureLoadResult loadMetafile(const QByteArray &bytes) {
    wmf::WmfError kind = wmf::WmfError::None;
    QImage image = wmf::renderWmf(bytes, nullptr, &kind);
    if (image.isNull()) {
        return refused(kind == wmf::WmfError::TooLarge ? pictureTooLargeErrorText()
                                                       : pictureLoadErrorText());
    }
    return PictureLoadResult{std::move(image), QString()};
}

} // namespace

QString pictureLoadErrorText() {
    return QStringLiteral("ピクチャを読み込めません");
}

QString pictureTooLargeErrorText() {
    return QStringLiteral("ピクチャが大きすぎて読み込めません");
}

bool isDecodedSizeAllowed(const QSize &size) {
    return size.width() > 0 && size.height() > 0 &&
           qint64(size.width()) * size.height() <= kMaxDecodedPictureBytes / kBytesPerPixel;
}

PictureLoadResult loadPictureFile(const QString &path) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        return refused(pictureLoadErrorText());
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return refused(pictureLoadErrorText());
    }
    // No picture file this large decodes within the limit; do not even read it.
    if (file.size() > kMaxDecodedPictureBytes) {
        return refused(pictureTooLargeErrorText());
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        return refused(pictureLoadErrorText());
    }
    return loadPictureBytes(bytes);
}

PictureLoadResult loadPictureBytes(const QByteArray &bytes) {
    if (bytes.isEmpty()) {
        return refused(pictureLoadErrorText());
    }
    if (wmf::WmfDocument::looksLikeMetafile(bytes)) {
        return loadMetafile(bytes);
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    reader.setAllocationLimit(kAllocationLimitMiB);
    if (!isAcceptedFormat(reader.format())) {
        return refused(pictureLoadErrorText());
    }
    // The size the header claims decides before any pixel memory is taken.
    const std::optional<BmpFacts> bmp =
        reader.format() == "bmp" ? readBmpFacts(bytes) : std::nullopt;
    const QSize claimed = bmp ? bmp->size : chooseImage(reader);
    if (!claimed.isValid()) {
        return refused(pictureLoadErrorText());
    }
    if (!isDecodedSizeAllowed(claimed)) {
        return refused(claimed.isEmpty() ? pictureLoadErrorText() : pictureTooLargeErrorText());
    }
    if ((bmp && !bmp->complete) || (reader.format() == "jpeg" && !isJpegComplete(bytes)) ||
        (reader.format() == "gif" && !isGifFirstFrameComplete(bytes))) {
        return refused(pictureLoadErrorText());
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return refused(pictureLoadErrorText());
    }
    makeCheapToPaint(image);
    if (image.isNull()) {
        return refused(pictureTooLargeErrorText());
    }
    return PictureLoadResult{std::move(image), QString()};
}

} // namespace platform
