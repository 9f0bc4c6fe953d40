/*
 * Turns a picture file, bytes in memory or a clipboard image into a PictureLoadResult holding
 * either a picture or an error text. The kind is chosen by the leading bytes, not by the file
 * name. Raster kinds first yield RasterFacts from their own check and then meet in decodeRaster,
 * which compares the memory they need with a limit before decoding. Metafiles are rendered
 * instead, and a clipboard QImage needs only a size test. Successful paths end in accepted, which
 * also fixes the pixel format.
 */
#include "platform/PictureLoader.h"

#include "platform/BmpCheck.h"
#include "platform/GifCheck.h"
#include "platform/IcoCheck.h"
#include "platform/ImageAllocationLimit.h"
#include "platform/JpegCheck.h"
#include "platform/PngCheck.h"
#include "platform/RasterFacts.h"
#include "platform/TiffCheck.h"
#include "platform/WebpCheck.h"
#include "platform/wmf/WmfRender.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <algorithm>
#include <memory>
#include <optional>

namespace platform {

namespace {

constexpr qint64 kBytesPerPixel = 4;
constexpr qint64 kReadBlockBytes = 1 << 20;

PictureLoadResult refused(const QString &text) {
    return PictureLoadResult{nullptr, QImage(), text};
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
    // An indexed picture without transparency becomes RGB32; one with an alpha channel becomes
    // premultiplied ARGB32.
    image.convertTo(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                            : QImage::Format_RGB32);
}

PictureLoadResult accepted(QImage image) {
    makeCheapToPaint(image);
    // Tested after the conversion, which leaves a null image when its memory cannot be had; hence
    // the too-large text.
    if (image.isNull()) {
        return refused(pictureTooLargeErrorText());
    }
    // The document is built before the image is moved into the result, as the move leaves nothing
    // to build it from.
    auto document = std::make_shared<const RasterDocument>(image);
    return PictureLoadResult{std::move(document), std::move(image), QString()};
}

// The one decode of every raster kind: the checked facts decide before any pixel memory is
// taken, and Qt's reader gets the same limit for the decode alone.
PictureLoadResult decodeRaster(QIODevice &device, const char *format, const RasterFacts &facts,
                               int imageIndex, qint64 limitBytes) {
    const qint64 peak = facts.peakBytes();
    if (peak < 0 || peak > limitBytes) {
        // An empty size means the facts describe no picture, which is a load error; with a real
        // size the memory is what stands in the way.
        return refused(facts.size.isEmpty() ? pictureLoadErrorText() : pictureTooLargeErrorText());
    }
    // The check may have moved the read position, so decoding starts again from the first byte.
    if (!facts.complete || !device.seek(0)) {
        return refused(pictureLoadErrorText());
    }
    QImageReader reader(&device, format);
    // The decoder must be the one for the format that was checked, not one the reader picks from
    // the content.
    reader.setDecideFormatFromContent(false);
    // A negative index means the reader's first image; only icons name a particular one.
    if (imageIndex >= 0 && !reader.jumpToImage(imageIndex)) {
        return refused(pictureLoadErrorText());
    }
    QImage image;
    {
        const ScopedImageAllocationLimit limit(limitBytes);
        image = reader.read();
    }
    // A decoder that disagrees with the header it was checked by gives no picture.
    if (image.isNull() || image.size() != facts.size) {
        return refused(pictureLoadErrorText());
    }
    return accepted(std::move(image));
}

PictureLoadResult loadBmp(QIODevice &device, qint64 limitBytes) {
    const std::optional<RasterFacts> facts = readBmpFacts(device, limitBytes);
    if (!facts) {
        return refused(pictureLoadErrorText());
    }
    return decodeRaster(device, "bmp", *facts, -1, limitBytes);
}

bool looksLikeJpeg(QByteArrayView bytes) {
    return bytes.startsWith(QByteArrayView("\xFF\xD8\xFF", 3));
}

bool looksLikeGif(QByteArrayView bytes) {
    return bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a");
}

bool looksLikeIcon(QByteArrayView bytes) {
    // The lengths are given because the literals begin with a zero byte, where a plain C string
    // would end. The third byte is 1 for icons and 2 for cursors.
    return bytes.startsWith(QByteArrayView("\0\0\1\0", 4)) ||
           bytes.startsWith(QByteArrayView("\0\0\2\0", 4));
}

// A GIF's decoded size is its logical screen, which Qt's reader reports from the header.
std::optional<RasterFacts> readGifFacts(QIODevice &device) {
    QImageReader reader(&device, "gif");
    RasterFacts facts;
    facts.size = reader.size(); // decoded into a 32-bit image of that size
    // The reader reports an invalid size when it cannot make out the header.
    if (!facts.size.isValid()) {
        return std::nullopt;
    }
    return facts;
}

// Every kind but BMP and the metafiles: decoded from the bytes in memory, after its check.
PictureLoadResult loadEncoded(const QByteArray &bytes, qint64 limitBytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    std::optional<RasterFacts> facts;
    const char *format = nullptr;
    int imageIndex = -1;
    if (looksLikePng(bytes)) {
        facts = readPngFacts(bytes);
        format = "png";
    } else if (looksLikeJpeg(bytes)) {
        facts = readJpegFacts(bytes);
        format = "jpeg";
    } else if (looksLikeGif(bytes)) {
        facts = readGifFacts(buffer);
        if (facts) {
            // The size came from the header alone, so whether the first frame is all there is
            // settled separately, from the bytes.
            facts->complete = isGifFirstFrameComplete(bytes);
        }
        format = "gif";
    } else if (looksLikeTiff(bytes)) {
        facts = readTiffFacts(bytes);
        format = "tiff";
    } else if (looksLikeWebp(bytes)) {
        facts = readWebpFacts(bytes);
        format = "webp";
    } else if (looksLikeIcon(bytes)) {
        // The chosen entry supplies both the facts and the index, so the image decoded is the one
        // that was measured.
        if (const std::optional<IconChoice> choice = chooseIconEntry(bytes)) {
            facts = choice->facts;
            imageIndex = choice->index;
        }
        format = "ico";
    }
    // Unknown bytes and a failed check both end here. Past this point format is set, since each
    // branch that fills facts names one.
    if (!facts) {
        return refused(pictureLoadErrorText());
    }
    return decodeRaster(buffer, format, *facts, imageIndex, limitBytes);
}

PictureLoadResult loadMetafile(const QByteArray &bytes) {
    wmf::WmfError kind = wmf::WmfError::None;
    QImage image = wmf::renderWmf(bytes, nullptr, &kind);
    if (image.isNull()) {
        // Only TooLarge has its own text; other rendering failures share the general one.
        return refused(kind == wmf::WmfError::TooLarge ? pictureTooLargeErrorText()
                                                       : pictureLoadErrorText());
    }
    return accepted(std::move(image));
}

} // namespace

QString pictureLoadErrorText() {
    return QStringLiteral("ピクチャを読み込めません");
}

QString pictureTooLargeErrorText() {
    return QStringLiteral("ピクチャが大きすぎて読み込めません");
}

bool isDecodedSizeAllowed(const QSize &size) {
    // The cast makes the product 64-bit: 50000 x 50000 is 2,500,000,000, more than a 32-bit int
    // holds.
    return size.width() > 0 && size.height() > 0 &&
           qint64(size.width()) * size.height() <= kMaxDecodedPictureBytes / kBytesPerPixel;
}

// Returns up to maxBytes + 1 bytes; the extra one tells the caller that the data is over the
// limit. With a maximum of 100, a 250-byte file gives 101 bytes and a 100-byte file gives 100.
QByteArray readAtMost(QIODevice &device, qint64 maxBytes) {
    QByteArray bytes;
    // Reserved from the reported size when there is one, so a large file is not copied while
    // it grows; never beyond the cap.
    if (!device.isSequential()) {
        bytes.reserve(qsizetype(std::clamp<qint64>(device.size(), 0, maxBytes + 1)));
    }
    while (bytes.size() <= maxBytes) {
        const qint64 want = std::min<qint64>(kReadBlockBytes, maxBytes + 1 - bytes.size());
        const qsizetype at = bytes.size();
        bytes.resize(at + qsizetype(want));
        const qint64 got = device.read(bytes.data() + at, want);
        bytes.resize(at + qsizetype(std::max<qint64>(got, 0)));
        // End of data and a read error both stop the loop and keep what has come, so the caller
        // has to ask the device about errors.
        if (got <= 0) {
            break;
        }
    }
    return bytes;
}

PictureLoadResult loadPictureFile(const QString &path) {
    const QFileInfo info(path);
    // A missing path or a folder ends here.
    if (!info.isFile()) {
        return refused(pictureLoadErrorText());
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return refused(pictureLoadErrorText());
    }
    // A BMP is checked from its first bytes and its end and decoded from the file itself, so
    // the file's bytes are never held beside the decoded picture.
    if (looksLikeBmp(file.peek(kBmpHeaderBytes))) {
        // peek left the position at the start, and this branch comes before the file size limit,
        // which therefore does not apply to a BMP.
        return loadBmp(file, kMaxDecodedPictureBytes);
    }
    if (file.size() > kMaxPictureFileBytes) {
        return refused(pictureTooLargeErrorText());
    }
    const QByteArray bytes = readAtMost(file, kMaxPictureFileBytes);
    if (file.error() != QFileDevice::NoError) {
        return refused(pictureLoadErrorText());
    }
    // Tested again on the bytes read, because the file may have grown since its size was asked.
    if (bytes.size() > kMaxPictureFileBytes) {
        return refused(pictureTooLargeErrorText());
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
    // Reached by callers that hold the bytes themselves; loadPictureFile has already dealt with
    // BMP files.
    if (looksLikeBmp(bytes)) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        return loadBmp(buffer, kMaxDecodedPictureBytes);
    }
    return loadEncoded(bytes, kMaxDecodedPictureBytes);
}

PictureLoadResult loadClipboardImage(const QImage &image) {
    if (image.isNull()) {
        return refused(pictureLoadErrorText());
    }
    // Dividing the limit keeps the comparison in pixels, at four bytes each. The image is already
    // decoded, so this bounds what is kept.
    if (qint64(image.width()) * image.height() > kMaxClipboardPictureBytes / kBytesPerPixel) {
        return refused(pictureTooLargeErrorText());
    }
    return accepted(image);
}

PictureLoadResult loadClipboardPng(const QByteArray &png) {
    // loadEncoded would accept other kinds too, so this test confines the call to PNG; the
    // clipboard's own limit then applies.
    if (!looksLikePng(png)) {
        return refused(pictureLoadErrorText());
    }
    return loadEncoded(png, kMaxClipboardPictureBytes);
}

} // namespace platform
