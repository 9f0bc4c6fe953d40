// SPDX-License-Identifier: GPL-3.0-or-later
// Decodes a picture file by its content into a picture document: BMP, ICO, JPEG, GIF and PNG
// through Qt's readers after checking their structure, Windows and enhanced metafiles through
// our own players; TIFF and WebP (Qt's readers), SVG (Qt SVG) and PDF pages (Poppler) in the
// render process under the kernel's limits; each within a memory limit of its own.
#pragma once

#include "picture/PdfDocument.h"
#include "picture/PictureDocument.h"
#include "picture/PictureLimits.h"
#include "picture/PictureRefusal.h"
#include "picture/StallLimitedFile.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QIODevice;

namespace picture {

struct PictureLoadResult {
    PictureDocumentPtr document;
    QImage image; // the document's picture at 100 %, for windows that show an image
    std::optional<PictureRefusal> refusal; // why there is no picture: see refusalMessage()
    // A PDF file of more than one page: which page to show is the user's choice, so the
    // result holds the opened file and no document yet.
    std::optional<PdfFile> pages;
    // A picture that fits the memory limit alone but not beside the picture shown (or, for a
    // kind whose size is known only once drawn, may not), left undecoded: loaded again once the
    // shown picture's memory is free.
    bool needsRoom = false;
    // The file's bytes as they were read (none for a BMP, decoded from the file itself): the
    // same buffer a drawing keeps to open again, so a project keeping them holds no copy.
    QByteArray fileBytes;
    bool ok() const { return !refusal && document != nullptr && !image.isNull(); }
    bool needsPageChoice() const { return !refusal && pages.has_value() && !document; }
};

// stop, when given, is looked at between reading and decoding, by a raster decoder at each of
// its reads (its next block of rows) and by the metafile players while they draw: once it is
// true the load ends there, refused. heldBytes is the memory the picture shown holds: a raster
// that does not fit beside it comes back with needsRoom, before it is decoded.
PictureLoadResult loadPictureFile(const QString &path, const std::atomic_bool *stop = nullptr,
                                  qint64 heldBytes = 0);
// The same, read through reader on a thread of its own: a read that gives nothing for stallMs
// (or once stop is true) is abandoned and the load refused.
PictureLoadResult loadPictureFile(const QString &path, const std::atomic_bool *stop,
                                  std::shared_ptr<FileReader> reader, int stallMs,
                                  qint64 heldBytes = 0);
PictureLoadResult loadPictureBytes(const QByteArray &bytes, qint64 heldBytes = 0);
// One page of an opened PDF file (0 for the first), as a load result.
PictureLoadResult loadPdfPage(const PdfFile &file, int index,
                              const std::atomic_bool *stop = nullptr);

// Where a decode may put its pixels: an image of the size and format asked for (or null), which
// a decoder that takes it fills in place of memory of its own.
using DecodeTarget = std::function<QImage(const QSize &size, QImage::Format format)>;

// A raster picture of any kind Qt's readers decode (not BMP), checked and decoded in this
// process within limitBytes: what the render process runs for the kinds it decodes, offering
// its shared buffer as target. heldBytes: as for loadPictureFile.
PictureLoadResult decodeEncodedRaster(const QByteArray &bytes, qint64 limitBytes,
                                      const std::atomic_bool *stop = nullptr, qint64 heldBytes = 0,
                                      const DecodeTarget &target = {});

// A picture from the clipboard: an image Qt already decoded, or the clipboard's PNG bytes,
// which get the same header check as a file.
PictureLoadResult loadClipboardImage(const QImage &image);
PictureLoadResult loadClipboardPng(const QByteArray &png);
// The clipboard's types of encoded raster bytes that are taken as bytes, in the order they are
// preferred, so Qt never decodes them unchecked.
QStringList pastedRasterMimeTypes();
// Pasted bytes of any raster kind, by content, with every check a file of that kind gets and
// the clipboard's memory limit.
PictureLoadResult loadClipboardRaster(const QByteArray &bytes,
                                      const std::atomic_bool *stop = nullptr, qint64 heldBytes = 0);
// The clipboard's SVG drawing, taken as it is (not through a bitmap), with a file's limits.
PictureLoadResult loadClipboardSvg(const QByteArray &svg, const std::atomic_bool *stop = nullptr);

// Reads at most maxBytes + 1 bytes, so a caller sees that there was more, whatever size the
// file system reports (a /proc file says 0).
QByteArray readAtMost(QIODevice &device, qint64 maxBytes);

} // namespace picture
