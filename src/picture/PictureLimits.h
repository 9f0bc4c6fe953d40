// SPDX-License-Identifier: GPL-3.0-or-later
// The limits every picture is held to, whatever its kind: its size at 100 %, the memory its
// decode may take, the bytes read from a file or the clipboard, and the cost of a zoomed render.
// A loader refuses a picture past them with PictureRefusal::TooLarge.
#pragma once

#include <QSize>
#include <QtGlobal>

namespace picture {

// Pixels a side of a picture at 100 %.
constexpr int kMaxPictureSide = 16384;
// A decoded picture at 100 %, at four bytes a pixel: 1 GiB.
constexpr qint64 kMaxDecodedPictureBytes = qint64(1) << 30;
constexpr qint64 kPictureBytesPerPixel = 4;
// No file larger decodes within the limit; a file is never read beyond it, whatever its size.
constexpr qint64 kMaxPictureFileBytes = kMaxDecodedPictureBytes;
// Everything one picture held in this process may cost at once: its decoded pixels, the working
// buffers of its decode (a copy into a layout that paints, the decoder's own), the file's bytes
// kept for the project and the reduced copy the view draws from. Together with the window's own
// memory and an idle render process it keeps the program within 1.2 GiB above its idle size; a
// picture that would need more is refused before it is decoded.
constexpr qint64 kMaxPictureMemoryBytes = qint64(1120) << 20;
// A pasted picture is held to its own limit, set for each paste.
constexpr qint64 kMaxClipboardPictureBytes = qint64(1) << 30;

// A compressed SVG drawing that inflates past this is refused as too large.
constexpr qsizetype kMaxSvgTextBytes = qsizetype(128) << 20;
// Real encoders write one scan per component and pass, a few dozen at most; each scan of a
// progressive JPEG costs a pass over every block, so a file of thousands of empty scans is
// work without a picture.
constexpr int kMaxJpegScans = 64;

// A zoomed render of the visible part of a vector picture never takes more than this: about
// four 4K screens.
constexpr qint64 kMaxVectorRenderPixels = qint64(32) << 20;
// The longest side a re-render may scale the whole picture to: 16384 pixels at 3200 % on a
// display of ratio 8, far within what an int and the renderers hold.
constexpr double kMaxVectorScaledSide = double(1 << 22);

// Whether a raster picture of this size fits the limit once decoded.
inline bool isDecodedSizeAllowed(const QSize &size) {
    return size.width() > 0 && size.height() > 0 &&
           qint64(size.width()) * size.height() <= kMaxDecodedPictureBytes / kPictureBytesPerPixel;
}

// Whether a vector picture of this many pixels may be rendered at 100 %.
inline bool isVectorPictureSizeAllowed(double width, double height) {
    return width >= 1 && height >= 1 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
           width * height * kPictureBytesPerPixel <= double(kMaxDecodedPictureBytes);
}

// Metafiles (WMF and EMF, played by one core): limits against hostile files, beyond which
// playback stops, a part is left out, or the file is refused. The picture itself is held to
// kMaxPictureSide and kMaxDecodedPictureBytes like every other kind.
constexpr qsizetype kMaxMetafileRecords = qsizetype(1) << 22; // records played from one file
constexpr int kMaxMetafileSaveDepth = 1024; // SAVEDC states kept; deeper ones are only counted
// Object table slots: WMF indexes them from 0, EMF names them from 1; either way 65,535.
constexpr int kMaxMetafileObjectSlots = 65535;
constexpr qint64 kMaxMetafileDibBytes = qint64(128) << 20; // one decoded bitmap of a record
// Elements of the path a metafile records between its begin and end; a part that would pass it
// is left out, with everything after it, so the path holds some 40 MB at most.
constexpr qsizetype kMaxMetafilePathElements = qsizetype(1) << 20;
// Pattern brush bitmaps one playback makes and keeps, all together.
constexpr qint64 kMaxMetafileKeptBitmapBytes = qint64(64) << 20;
constexpr int kMaxMetafileRegionRects = 10000; // a region or clip with more is not used
// Output coordinates are clamped to this, so that Qt never sees values it cannot rasterise.
constexpr double kMaxMetafileCoordinate = 1.0e7;
constexpr double kMaxMetafileTextPixels = 16384; // taller fonts are not drawn
// Vertices and marker centres noted for snapping, each.
constexpr qsizetype kMaxMetafileFeaturePoints = qsizetype(1) << 20;
// The work one playback may do, in units of one solidly painted pixel (some 0.8 ns on the
// raster engine): about two seconds. A file needing more is refused at load, or drawn up to
// there, and a cancelled load stops at its next spend.
constexpr qint64 kMetafileWorkBudget = qint64(2500) * 1000 * 1000;
constexpr qint64 kMetafileRecordCost = 40; // reading and dispatching one record

} // namespace picture
