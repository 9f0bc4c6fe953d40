// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/PictureLoader.h"

#include "picture/BmpCheck.h"
#include "picture/GifCheck.h"
#include "picture/IcoCheck.h"
#include "picture/ImageAllocationLimit.h"
#include "picture/JpegCheck.h"
#include "picture/NativePath.h"
#include "picture/PictureLog.h"
#include "picture/PictureMemory.h"
#include "picture/PngCheck.h"
#include "picture/RasterFacts.h"
#include "picture/RemoteDocuments.h"
#include "picture/RenderClient.h"
#include "picture/StallLimitedFile.h"
#include "picture/StoppableDevice.h"
#include "picture/SvgDocument.h"
#include "picture/TiffCheck.h"
#include "picture/WebpCheck.h"
#include "picture/emf/EmfDocument.h"
#include "picture/wmf/WmfRender.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <algorithm>
#include <memory>
#include <optional>

namespace picture {

namespace {

constexpr qint64 kReadBlockBytes = 1 << 20;

// Every refusal of a load passes here, so the log sees each one with its reason.
PictureLoadResult refused(PictureRefusal refusal, QStringView reason) {
    qCInfo(pictureLog).noquote() << "refused:" << refusalName(refusal) << "-" << reason;
    PictureLoadResult result;
    result.refusal = refusal;
    return result;
}

PictureLoadResult refused(const std::optional<PictureRefused> &refusal) {
    return refusal ? refused(refusal->refusal, refusal->reason)
                   : refused(PictureRefusal::Malformed, u"no reason given");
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

PictureLoadResult accepted(QImage image) {
    makeCheapToPaint(image);
    if (image.isNull()) {
        return refused(PictureRefusal::TooLarge, u"no memory to convert the picture");
    }
    PictureLoadResult result;
    result.document = std::make_shared<const RasterDocument>(image);
    result.image = std::move(image);
    return result;
}

// The one decode of every raster kind: the checked facts decide before any pixel memory is
// taken, and Qt's reader gets the same limit for the decode alone. The picture's whole cost
// (with device's bytes, which are kept for the project, and the view's reduced copy) is held
// to the memory rule.
PictureLoadResult decodeRaster(QIODevice &device, const char *format, const RasterFacts &facts,
                               int imageIndex, qint64 limitBytes, const std::atomic_bool *stop,
                               qint64 heldBytes, const DecodeTarget &target = {}) {
    const qint64 peak = facts.peakBytes();
    if (peak < 0 || peak > limitBytes) {
        return facts.size.isEmpty() ? refused(PictureRefusal::Malformed, u"no size in the header")
                                    : refused(PictureRefusal::TooLarge, u"decode past the limit");
    }
    const qint64 cost = rasterPictureCost(facts.size, peak, device.size());
    if (cost > kMaxPictureMemoryBytes) {
        return refused(PictureRefusal::TooLarge, u"picture and its copies past the memory limit");
    }
    if (!facts.complete || !device.seek(0)) {
        return refused(PictureRefusal::Malformed, u"cut short");
    }
    if (heldBytes > 0 && cost > kMaxPictureMemoryBytes - heldBytes) {
        qCInfo(pictureLog) << "needs the memory of the picture shown:" << cost << "beside"
                           << heldBytes;
        PictureLoadResult result;
        result.needsRoom = true;
        return result;
    }
    // Once stopped, the decoder's next read fails and the decode ends there.
    StoppableDevice stoppable(device, stop);
    QImageReader reader(&stoppable, format);
    reader.setDecideFormatFromContent(false);
    // The format is known: a reader left to detect it asks every image plugin, loading the
    // ones (Qt SVG, TIFF, WebP) only the render process needs.
    reader.setAutoDetectImageFormat(false);
    if (imageIndex >= 0 && !reader.jumpToImage(imageIndex)) {
        return refused(PictureRefusal::Malformed, u"no such icon entry");
    }
    // Offered an image of the size and format the reader announces, a decoder that takes it
    // writes its pixels there rather than into memory of its own.
    QImage image;
    if (target && reader.imageFormat() != QImage::Format_Invalid) {
        image = target(facts.size, reader.imageFormat());
    }
    {
        const ScopedImageAllocationLimit limit(limitBytes);
        if (!reader.read(&image)) {
            image = QImage();
        }
    }
    if (stoppable.stopped()) {
        return refused(PictureRefusal::Malformed, u"stopped");
    }
    // A decoder that disagrees with the header it was checked by gives no picture.
    if (image.isNull() || image.size() != facts.size) {
        return refused(PictureRefusal::Malformed, u"the decoder disagrees with the header");
    }
    return accepted(std::move(image));
}

PictureLoadResult loadBmp(QIODevice &device, qint64 limitBytes, const std::atomic_bool *stop,
                          qint64 heldBytes) {
    const std::optional<RasterFacts> facts = readBmpFacts(device, limitBytes);
    if (!facts) {
        return refused(PictureRefusal::Malformed, u"BMP header or data inconsistent");
    }
    return decodeRaster(device, "bmp", *facts, -1, limitBytes, stop, heldBytes);
}

bool looksLikeJpeg(QByteArrayView bytes) {
    return bytes.startsWith(QByteArrayView("\xFF\xD8\xFF", 3));
}

bool looksLikeGif(QByteArrayView bytes) {
    return bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a");
}

bool looksLikeIcon(QByteArrayView bytes) {
    return bytes.startsWith(QByteArrayView("\0\0\1\0", 4)) ||
           bytes.startsWith(QByteArrayView("\0\0\2\0", 4));
}

// A GIF's decoded size is its logical screen, which Qt's reader reports from the header.
std::optional<RasterFacts> readGifFacts(QIODevice &device) {
    QImageReader reader(&device, "gif");
    reader.setAutoDetectImageFormat(false);
    RasterFacts facts;
    facts.size = reader.size(); // decoded into a 32-bit image of that size
    if (!facts.size.isValid()) {
        return std::nullopt;
    }
    return facts;
}

} // namespace

PictureLoadResult decodeEncodedRaster(const QByteArray &bytes, qint64 limitBytes,
                                      const std::atomic_bool *stop, qint64 heldBytes,
                                      const DecodeTarget &target) {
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
        if (const std::optional<IconChoice> choice = chooseIconEntry(bytes)) {
            facts = choice->facts;
            imageIndex = choice->index;
        }
        format = "ico";
    }
    if (!facts) {
        return format ? refused(PictureRefusal::Malformed, u"header or structure inconsistent")
                      : refused(PictureRefusal::NotThisKind, u"no known signature");
    }
    return decodeRaster(buffer, format, *facts, imageIndex, limitBytes, stop, heldBytes, target);
}

namespace {

// Every kind but BMP and the metafiles: decoded from the bytes in memory, after its check;
// TIFF and WebP, whose readers are not ours to bound, in the render process.
PictureLoadResult loadEncoded(const QByteArray &bytes, qint64 limitBytes,
                              const std::atomic_bool *stop, qint64 heldBytes) {
    if (looksLikeTiff(bytes) || looksLikeWebp(bytes)) {
        std::optional<PictureRefused> why;
        bool needsRoom = false;
        QImage image = decodeRemoteRaster(RenderClient::shared(), bytes, limitBytes, heldBytes,
                                          stop, &why, &needsRoom);
        if (needsRoom) {
            PictureLoadResult result;
            result.needsRoom = true;
            return result;
        }
        return image.isNull() ? refused(why) : accepted(std::move(image));
    }
    return decodeEncodedRaster(bytes, limitBytes, stop, heldBytes);
}

// A vector kind's document; its picture at 100 % is what the window shows until it draws the
// document itself.
PictureLoadResult shown(PictureDocumentPtr document) {
    if (!document || document->image().isNull()) {
        return refused(PictureRefusal::Malformed, u"no picture at 100 %");
    }
    PictureLoadResult result;
    result.image = document->image();
    result.document = std::move(document);
    return result;
}

// The metafile players' own refusals, as every other loader reports them. Kept here until the
// players return a PictureRefusal themselves.
PictureLoadResult loadWindowsMetafile(const QByteArray &bytes, const std::atomic_bool *stop) {
    std::optional<PictureRefusal> refusal;
    PictureDocumentPtr document = wmf::loadWmfDocument(bytes, &refusal, stop);
    if (!document) {
        return refused(refusal.value_or(PictureRefusal::Malformed), u"Windows metafile");
    }
    return shown(std::move(document));
}

PictureLoadResult loadEnhancedMetafile(const QByteArray &bytes, const std::atomic_bool *stop) {
    std::optional<PictureRefusal> refusal;
    PictureDocumentPtr document = emf::loadEmfDocument(bytes, &refusal, stop);
    if (!document) {
        return refused(refusal.value_or(PictureRefusal::Malformed), u"enhanced metafile");
    }
    return shown(std::move(document));
}

// A one-page file opens at once; with more pages the caller asks which one.
PictureLoadResult loadPdf(const QByteArray &bytes, const std::atomic_bool *stop) {
    std::optional<PictureRefused> why;
    std::optional<PdfFile> file = PdfFile::open(bytes, &why, stop);
    if (!file) {
        return refused(why);
    }
    if (file->pageCount() == 1) {
        return loadPdfPage(*file, 0, stop);
    }
    PictureLoadResult choice;
    choice.pages = std::move(file);
    return choice;
}

PictureLoadResult loadSvg(const QByteArray &bytes, const std::atomic_bool *stop) {
    std::optional<PictureRefused> why;
    PictureDocumentPtr document = loadSvgDocument(bytes, &why, stop);
    if (!document) {
        return refused(why);
    }
    return shown(std::move(document));
}

bool looksLikeEncodedRaster(QByteArrayView bytes) {
    return looksLikePng(bytes) || looksLikeJpeg(bytes) || looksLikeGif(bytes) ||
           looksLikeTiff(bytes) || looksLikeWebp(bytes) || looksLikeIcon(bytes);
}

// By content; the metafile players also look at `stop` while they draw.
PictureLoadResult decodePictureBytes(const QByteArray &bytes, const std::atomic_bool *stop,
                                     qint64 heldBytes) {
    if (bytes.isEmpty()) {
        return refused(PictureRefusal::Empty, u"no bytes");
    }
    // The kinds whose size is known here before a pixel is decoded are held to the exact rule
    // in decodeRaster; the others (drawn, or decoded in the render process) may come back as
    // large as any picture, so beside a large picture shown they wait for its memory first.
    const bool sizedHere = looksLikeBmp(bytes) || (looksLikeEncodedRaster(bytes) &&
                                                   !looksLikeTiff(bytes) && !looksLikeWebp(bytes));
    if (!sizedHere && heldBytes > 0 &&
        heldBytes > kMaxPictureMemoryBytes - kMaxDecodedPictureBytes - bytes.size()) {
        qCInfo(pictureLog) << "may need the memory of the picture shown, beside" << heldBytes;
        PictureLoadResult result;
        result.needsRoom = true;
        return result;
    }
    // By content, the kinds with a fixed signature first; SVG, known only by its text, last.
    if (emf::looksLikeEmf(bytes)) {
        return loadEnhancedMetafile(bytes, stop);
    }
    if (wmf::WmfDocument::looksLikeMetafile(bytes)) {
        return loadWindowsMetafile(bytes, stop);
    }
    if (looksLikeBmp(bytes)) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        return loadBmp(buffer, kMaxDecodedPictureBytes, stop, heldBytes);
    }
    if (looksLikeEncodedRaster(bytes)) {
        return loadEncoded(bytes, kMaxDecodedPictureBytes, stop, heldBytes);
    }
    if (looksLikePdf(bytes)) {
        return loadPdf(bytes, stop);
    }
    if (looksLikeSvg(bytes)) {
        return loadSvg(bytes, stop);
    }
    return refused(PictureRefusal::NotThisKind, u"no known kind");
}

} // namespace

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
        if (got <= 0) {
            break;
        }
    }
    return bytes;
}

PictureLoadResult loadPictureFile(const QString &path, const std::atomic_bool *stop,
                                  qint64 heldBytes) {
    return loadPictureFile(path, stop, systemFileReader(), kPictureReadStallMs, heldBytes);
}

PictureLoadResult loadPictureFile(const QString &path, const std::atomic_bool *stop,
                                  std::shared_ptr<FileReader> reader, int stallMs,
                                  qint64 heldBytes) {
    // Opened by the name's own bytes, and judged by what was opened, not by a second look; read
    // on a thread of its own, so a read that never returns is given up.
    StallLimitedFile file(std::move(reader), stop, stallMs);
    if (!file.openFile(path)) {
        return refused(PictureRefusal::NotThisKind,
                       file.stalled() ? u"the open did not return" : u"not a file that opens");
    }
    // A BMP is checked from its first bytes and its end and decoded from the file itself, so
    // the file's bytes are never held beside the decoded picture.
    if (looksLikeBmp(file.peek(kBmpHeaderBytes))) {
        PictureLoadResult result = loadBmp(file, kMaxDecodedPictureBytes, stop, heldBytes);
        return file.stalled() ? refused(PictureRefusal::Malformed, u"a read did not return")
                              : result;
    }
    if (file.size() > kMaxPictureFileBytes) {
        return refused(PictureRefusal::TooLarge, u"file past the limit");
    }
    const QByteArray bytes = readAtMost(file, kMaxPictureFileBytes);
    if (file.stalled()) {
        return refused(PictureRefusal::Malformed, u"a read did not return");
    }
    if (file.failed()) {
        return refused(PictureRefusal::Malformed, u"read failed");
    }
    if (bytes.size() > kMaxPictureFileBytes) {
        return refused(PictureRefusal::TooLarge, u"file past the limit");
    }
    if (stop != nullptr && stop->load()) {
        return refused(PictureRefusal::Malformed, u"stopped");
    }
    PictureLoadResult result = decodePictureBytes(bytes, stop, heldBytes);
    if (result.ok() || result.needsPageChoice()) {
        result.fileBytes = bytes;
    }
    return result;
}

PictureLoadResult loadPictureBytes(const QByteArray &bytes, qint64 heldBytes) {
    return decodePictureBytes(bytes, nullptr, heldBytes);
}

PictureLoadResult loadPdfPage(const PdfFile &file, int index, const std::atomic_bool *stop) {
    std::optional<PictureRefused> why;
    PictureDocumentPtr document = file.page(index, &why, stop);
    if (!document) {
        return refused(why);
    }
    return shown(std::move(document));
}

PictureLoadResult loadClipboardImage(const QImage &image) {
    if (image.isNull()) {
        return refused(PictureRefusal::Empty, u"no clipboard image");
    }
    const qint64 pixels = qint64(image.width()) * image.height();
    if (pixels > kMaxClipboardPictureBytes / kPictureBytesPerPixel) {
        return refused(PictureRefusal::TooLarge, u"clipboard image past the limit");
    }
    // Held beside its copy into a layout that paints, when it needs one.
    const bool converts = image.format() != QImage::Format_RGB32 &&
                          image.format() != QImage::Format_ARGB32_Premultiplied;
    const qint64 peak = image.sizeInBytes() + (converts ? pixels * kPictureBytesPerPixel : 0);
    if (rasterPictureCost(image.size(), peak, 0) > kMaxPictureMemoryBytes) {
        return refused(PictureRefusal::TooLarge, u"clipboard image and its copies past the limit");
    }
    return accepted(image);
}

PictureLoadResult loadClipboardPng(const QByteArray &png) {
    if (!looksLikePng(png)) {
        return refused(PictureRefusal::NotThisKind, u"clipboard bytes are no PNG");
    }
    return loadEncoded(png, kMaxClipboardPictureBytes, nullptr, 0);
}

QStringList pastedRasterMimeTypes() {
    return {QStringLiteral("image/png"),
            QStringLiteral("image/jpeg"),
            QStringLiteral("image/gif"),
            QStringLiteral("image/bmp"),
            QStringLiteral("image/x-bmp"),
            QStringLiteral("image/tiff"),
            QStringLiteral("image/webp"),
            QStringLiteral("image/x-icon"),
            QStringLiteral("image/vnd.microsoft.icon")};
}

PictureLoadResult loadClipboardRaster(const QByteArray &bytes, const std::atomic_bool *stop,
                                      qint64 heldBytes) {
    if (bytes.isEmpty()) {
        return refused(PictureRefusal::Empty, u"no clipboard bytes");
    }
    if (looksLikeBmp(bytes)) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        return loadBmp(buffer, kMaxClipboardPictureBytes, stop, heldBytes);
    }
    if (!looksLikeEncodedRaster(bytes)) {
        return refused(PictureRefusal::NotThisKind, u"clipboard bytes are no raster picture");
    }
    return loadEncoded(bytes, kMaxClipboardPictureBytes, stop, heldBytes);
}

PictureLoadResult loadClipboardSvg(const QByteArray &svg, const std::atomic_bool *stop) {
    if (!looksLikeSvg(svg)) {
        return refused(PictureRefusal::NotThisKind, u"clipboard bytes are no SVG");
    }
    return loadSvg(svg, stop);
}

} // namespace picture
