// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/wmf/WmfDocument.h"

#include "picture/metafile/Reader.h"
#include "picture/wmf/WmfConstants.h"
#include "picture/wmf/WmfPlayer.h"
#include "picture/wmf/WmfPlayerSupport.h"
#include "picture/wmf/WmfRecord.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace picture::wmf {

namespace {

// Checks a metafile's headers, settles its natural size and plays its records through a WmfPlayer.
// parse takes the size from the placeable box, else from the first window, else from a trial run
// without a painter, and stores the matching frame in m_frame. Each playback derives its own
// scaled copy through frameFor and makes a new player, so a document can be played repeatedly. The
// records are a view into m_bytes, which the document keeps for that purpose.
constexpr quint32 kPlaceableKey = 0x9AC6CDD7;
constexpr qsizetype kPlaceableHeaderBytes = 22;
constexpr qsizetype kHeaderBytes = 18;
constexpr double kDefaultUnitsPerInch = 1440;
constexpr double kMeasureLimit = 1.0e7;
constexpr qint64 kMaxImageBytes = qint64(1) << 30;

bool hasPlaceableKey(QByteArrayView bytes) {
    metafile::Reader reader(bytes.first(std::min<qsizetype>(bytes.size(), 4)));
    return reader.readUInt32() == kPlaceableKey && reader.ok();
}

// Recognises the header by three fields together, since none is distinctive alone: the type, a
// header length of 9 words (the 18 bytes of kHeaderBytes) and one of two version numbers.
bool isMetafileHeader(QByteArrayView bytes) {
    if (bytes.size() < kHeaderBytes) {
        return false;
    }
    metafile::Reader reader(bytes.first(std::min<qsizetype>(bytes.size(), kHeaderBytes)));
    const quint16 type = reader.readUInt16();
    const quint16 headerWords = reader.readUInt16();
    const quint16 version = reader.readUInt16();
    return reader.ok() && (type == 1 || type == 2) && headerWords == 9 &&
           (version == 0x0100 || version == 0x0300);
}

// The file's size in bytes as its header gives it (a count of 16-bit words).
qint64 declaredFileBytes(QByteArrayView header) {
    metafile::Reader reader(header.first(std::min<qsizetype>(header.size(), kHeaderBytes)));
    reader.skip(6);
    // Widened before doubling, as a large word count times 2 would not fit 32 bits.
    return qint64(reader.readUInt32()) * 2;
}

struct FirstWindow {
    std::optional<QPointF> origin;
    std::optional<QSizeF> extent;
};

// The window a plain file sets up first; its size stands for the picture's.
FirstWindow findFirstWindow(QByteArrayView records) {
    // The first origin found is kept, and the search ends at the first extent with two nonzero
    // sides, so an origin set after that is not seen. An origin without an extent is no use to
    // parse, which then measures the drawing.
    FirstWindow window;
    WmfRecordWalker walker(records);
    for (qsizetype count = 0; count < kMaxMetafileRecords; ++count) {
        const std::optional<WmfRecord> record = walker.next();
        if (!record) {
            break;
        }
        metafile::Reader params(record->params);
        // These records store y before x.
        const qint16 y = params.readInt16();
        const qint16 x = params.readInt16();
        if (params.ok() && record->function == SetWindowOrg && !window.origin) {
            window.origin = QPointF(x, y);
        } else if (params.ok() && record->function == SetWindowExt && x != 0 && y != 0) {
            window.extent = QSizeF(x, y);
            break;
        }
    }
    return window;
}

// Scales a size in pixels down so its longer side fits the limit for files without a size.
double plainScale(double width, double height) {
    // Only ever shrinks: a longer side of twice the limit gives 0.5, one within the limit gives 1.
    const double longest = std::max(width, height);
    return longest > kPlainWmfLongestSide ? kPlainWmfLongestSide / longest : 1.0;
}

QSize roundedSize(double width, double height) {
    // Bounded at four times the picture limit, not at the limit itself, so that an oversized
    // picture stays oversized and parse refuses it instead of silently shrinking it. The lower
    // bound keeps each side at 1 pixel or more.
    return QSize(boundedInt(width, 1, kMaxPictureSide * 4),
                 boundedInt(height, 1, kMaxPictureSide * 4));
}

} // namespace

bool WmfDocument::looksLikeMetafile(const QByteArray &bytes) {
    // The key settles the kind here, and only the room for both headers is checked; parse may
    // still refuse such a file.
    if (hasPlaceableKey(bytes)) {
        return bytes.size() >= kPlaceableHeaderBytes + kHeaderBytes;
    }
    return isMetafileHeader(bytes);
}

std::optional<WmfDocument> WmfDocument::parse(const QByteArray &bytes,
                                              std::optional<PictureRefusal> *refusal) {
    const auto fail = [refusal](PictureRefusal why) {
        if (refusal) {
            *refusal = why;
        }
        return std::nullopt;
    };
    WmfDocument document;
    document.m_bytes = bytes;
    const QByteArrayView view(bytes);
    qsizetype headerAt = 0;
    std::optional<QRectF> box;
    double unitsPerInch = kDefaultUnitsPerInch;
    if (hasPlaceableKey(view)) {
        metafile::Reader placeable(view.first(std::min(view.size(), kPlaceableHeaderBytes)));
        placeable.skip(6); // key and handle
        const metafile::RectL bounds = placeable.readRectS();
        const quint16 inch = placeable.readUInt16();
        if (!placeable.ok()) {
            return fail(PictureRefusal::Malformed);
        }
        // A value of 0 would be divided by below, so the default stays.
        if (inch != 0) {
            unitsPerInch = inch;
        }
        // A box without area gives no size; such files are sized like plain ones.
        if (bounds.left != bounds.right && bounds.top != bounds.bottom) {
            // Normalizing turns a box with swapped edges round, so that its width and height are
            // positive.
            box = QRectF(QPointF(bounds.left, bounds.top), QPointF(bounds.right, bounds.bottom))
                      .normalized();
        }
        document.m_placeable = true;
        headerAt = kPlaceableHeaderBytes;
    }
    // Behind a placeable key a bad header means a damaged metafile; without one the bytes are
    // simply some other format. The offset is clamped because the fields read above end at byte
    // 16, so a 20-byte file gets here although the placeable header takes 22.
    if (!isMetafileHeader(view.sliced(std::min(headerAt, view.size())))) {
        return fail(headerAt > 0 ? PictureRefusal::Malformed : PictureRefusal::NotThisKind);
    }
    // A file shorter than its header says was cut off: its drawing would be silently incomplete,
    // and a chart with points missing must not pass for the whole one. (A complete file whose
    // own records run wild still draws what it can.)
    if (declaredFileBytes(view.sliced(headerAt)) > view.size() - headerAt) {
        return fail(PictureRefusal::Malformed);
    }
    // Must be set before records() is called, which cuts the view at this offset.
    document.m_firstRecord = headerAt + kHeaderBytes;
    const QByteArrayView records = document.records();

    WmfFrame &frame = document.m_frame;
    if (box) {
        // A box 2880 units wide at 1440 units per inch is 2 inches, or 192 pixels.
        const double width = box->width() * 96.0 / unitsPerInch;
        const double height = box->height() * 96.0 / unitsPerInch;
        document.m_naturalSize = roundedSize(width, height);
        frame.windowOrg = box->topLeft();
        frame.windowExt = box->size();
        frame.viewportExt = document.m_naturalSize;
    } else if (const FirstWindow window = findFirstWindow(records); window.extent) {
        const double width = std::abs(window.extent->width());
        const double height = std::abs(window.extent->height());
        const double scale = plainScale(width, height);
        document.m_naturalSize = roundedSize(width * scale, height * scale);
        frame.windowOrg = window.origin.value_or(QPointF());
        // The extent keeps its sign, so an axis the file flips stays flipped; only the pixel size
        // uses absolute values.
        frame.windowExt = *window.extent;
        frame.viewportExt = document.m_naturalSize;
    } else {
        // No size anywhere: measure what the records draw, in logical units.
        WmfFrame measure;
        // The canvas is made huge because the player skips what falls outside it, and skipped
        // drawing would be missing from the bounds.
        measure.canvas =
            QRectF(-kMeasureLimit, -kMeasureLimit, 2 * kMeasureLimit, 2 * kMeasureLimit);
        WmfPlayer player(records, measure, nullptr);
        player.play();
        // Bounds from a run that was cut short could be too small, so they are not used.
        if (player.outOfWork()) {
            return fail(PictureRefusal::TooComplex);
        }
        const QRectF drawn = player.drawnBounds();
        // Written as a negation so that NaN is refused as well, along with a drawing that is flat
        // along one axis.
        if (!(drawn.width() > 0 && drawn.height() > 0)) {
            return fail(PictureRefusal::Empty);
        }
        const double scale = plainScale(drawn.width(), drawn.height());
        document.m_naturalSize = roundedSize(drawn.width() * scale, drawn.height() * scale);
        frame.outputScale = QPointF(scale, scale);
        // Moves the drawing's top left corner to the output's origin: with bounds starting at
        // (100, 50) and a scale of 0.5 the offset is (-50, -25).
        frame.outputOffset = -drawn.topLeft() * scale;
    }
    const QSize size = document.m_naturalSize;
    // The byte limit assumes 4 bytes per pixel: 16384 by 16384 comes to exactly 2^30 and passes
    // it. The cast comes first so that the product is formed in 64 bits.
    if (size.width() > kMaxPictureSide || size.height() > kMaxPictureSide ||
        qint64(size.width()) * size.height() * 4 > kMaxImageBytes) {
        return fail(PictureRefusal::TooLarge);
    }
    frame.canvas = QRectF(QPointF(0, 0), QSizeF(size));
    if (refusal) {
        refusal->reset();
    }
    return document;
}

QByteArrayView WmfDocument::records() const {
    const QByteArrayView view(m_bytes);
    return view.sliced(std::min(m_firstRecord, view.size()));
}

WmfFrame WmfDocument::frameFor(const QSize &target) const {
    // parse leaves no side of the natural size below 1, so neither division is by zero. The canvas
    // is replaced afterwards because the other overload leaves it at the natural size.
    WmfFrame frame = frameFor(double(target.width()) / m_naturalSize.width(),
                              double(target.height()) / m_naturalSize.height());
    frame.canvas = QRectF(QPointF(0, 0), QSizeF(target));
    return frame;
}

WmfFrame WmfDocument::frameFor(double scaleX, double scaleY) const {
    WmfFrame frame = m_frame;
    frame.outputScale = QPointF(frame.outputScale.x() * scaleX, frame.outputScale.y() * scaleY);
    // The offset is in output pixels, so it must grow with the scale, or a measured drawing would
    // drift from the origin.
    frame.outputOffset = QPointF(frame.outputOffset.x() * scaleX, frame.outputOffset.y() * scaleY);
    return frame;
}

bool WmfDocument::play(QPainter &painter) const {
    return play(painter, m_naturalSize);
}

bool WmfDocument::play(QPainter &painter, const QSize &target) const {
    if (target.isEmpty()) {
        // Nothing to draw is not a spent budget, so this counts as success.
        return true;
    }
    WmfPlayer player(records(), frameFor(target), &painter);
    player.play();
    return !player.outOfWork();
}

bool WmfDocument::play(QPainter &painter, VectorFeatures &features,
                       const std::atomic_bool *stop) const {
    WmfPlayer player(records(), frameFor(m_naturalSize), &painter, &features, stop);
    player.play();
    return !player.outOfWork() && !player.stopped();
}

WmfDocument::Playback WmfDocument::playPart(QPainter &painter, const QRectF &target,
                                            const QRectF &source,
                                            const std::atomic_bool *stop) const {
    if (target.isEmpty() || source.isEmpty()) {
        return Playback::Whole;
    }
    const double scaleX = target.width() / source.width();
    const double scaleY = target.height() / source.height();
    // A tiny source side can make the quotient overflow to infinity, which would spoil the frame.
    if (!std::isfinite(scaleX) || !std::isfinite(scaleY)) {
        return Playback::Whole;
    }
    // The picture's whole drawing at that scale, moved so that the part lands on the target;
    // the player skips what falls outside it.
    WmfFrame frame = frameFor(scaleX, scaleY);
    // With a scale of 2, a source starting at x = 100 and a target at 0, the shift is -200, so
    // picture pixel 100 lands on 0.
    frame.outputOffset += target.topLeft() - QPointF(source.left() * scaleX, source.top() * scaleY);
    frame.canvas = target;
    frame.clipToCanvas = true;
    WmfPlayer player(records(), frame, &painter, nullptr, stop);
    player.play();
    // Asked first, so a run that was both stopped and out of work reports Stopped.
    if (player.stopped()) {
        return Playback::Stopped;
    }
    return player.outOfWork() ? Playback::OutOfWork : Playback::Whole;
}

} // namespace picture::wmf
