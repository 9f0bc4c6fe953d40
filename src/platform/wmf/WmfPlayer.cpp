/*
 * Replays the records of a Windows metafile through a QPainter or, when there is no painter, only
 * measures where they would draw. The record loop hands each record to one dispatcher, which
 * changes the device context, fills the object table or draws. Drawing records turn logical units
 * into device pixels with the mapping in force at that moment, then ask a common gate for leave to
 * paint. That gate grows the drawn bounds and counts painted pixels, and it ends playback when the
 * budget is spent. Objects are numbered by creation order, so a record that fails to describe its
 * object still takes up a slot.
 */
#include "platform/wmf/WmfPlayer.h"

#include "platform/wmf/WmfConstants.h"
#include "platform/wmf/WmfDib.h"
#include "platform/wmf/WmfRecordReader.h"
#include "platform/wmf/WmfText.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>

namespace platform::wmf {

namespace {

// Style numbers as pen and brush records store them. They are compared with the stored value, so
// they must keep the Windows numbering.
constexpr quint16 kPenNull = 5;
constexpr quint16 kBrushSolid = 0;
constexpr quint16 kBrushNull = 1;
constexpr quint16 kBrushHatched = 2;
constexpr quint16 kBrushPattern = 3;
constexpr quint16 kBrushDibPattern = 5;
// The horizontal and vertical fields are two bits wide, and the centre and baseline values equal
// their masks. A field must therefore be masked and compared as a whole: testing the right-align
// bit 0x0002 alone would also match centred text, 0x0006.
constexpr quint16 kTextAlignUpdateCp = 0x0001;
constexpr quint16 kTextAlignHorizontal = 0x0006;
constexpr quint16 kTextAlignRight = 0x0002;
constexpr quint16 kTextAlignCenter = 0x0006;
constexpr quint16 kTextAlignVertical = 0x0018;
constexpr quint16 kTextAlignBottom = 0x0008;
constexpr quint16 kTextAlignBaseline = 0x0018;
constexpr quint16 kEtoOpaque = 0x0002;
constexpr quint16 kEtoClipped = 0x0004;
// Text that would be taller than this many device pixels is not drawn at all; see deviceFont().
constexpr double kMaxTextPixels = 16384;
// Device coordinates are held within ten million either way, which leaves room for later rounding
// to int and for adding widths and margins.
constexpr double kDeviceCoordinateLimit = 1.0e7;
const QColor kPatternFallback(128, 128, 128);

// Red is in the lowest byte, and the top byte is ignored: 0x00FF8000 gives red 0, green 128, blue
// 255.
QColor colorRef(quint32 value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

bool isFiniteRect(const QRectF &rect) {
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

double clampCoordinate(double value) {
    return std::clamp(value, -kDeviceCoordinateLimit, kDeviceCoordinateLimit);
}

// The entry of a table indexed by a Windows number, or fallback for a number it does not list.
template <typename T, std::size_t N>
T pick(const std::array<T, N> &table, unsigned index, T fallback) {
    return index < N ? table[index] : fallback;
}

// Qt's counterparts of the Windows hatch numbers and of the pen's line style, end cap and join
// numbers, in the order Windows numbers them.
constexpr std::array kHatchStyles{Qt::HorPattern, Qt::VerPattern, Qt::FDiagPattern,
                                  Qt::BDiagPattern, Qt::CrossPattern};
constexpr std::array kPenStyles{Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                Qt::DashDotDotLine};
constexpr std::array kPenCaps{Qt::RoundCap, Qt::SquareCap, Qt::FlatCap};
constexpr std::array kPenJoins{Qt::RoundJoin, Qt::BevelJoin, Qt::MiterJoin};

// A point as records store it, y before x; empty when the record ends before it.
std::optional<QPointF> readPoint(WmfRecordReader &r) {
    // Both values are read before the single check, so a record that ends between them gives no
    // half-read point.
    const qint16 y = r.readInt16();
    const qint16 x = r.readInt16();
    if (!r.ok()) {
        return std::nullopt;
    }
    return QPointF(x, y);
}

// A 16-bit parameter; empty when the record ends before it.
std::optional<quint16> readWord(WmfRecordReader &r) {
    const quint16 value = r.readUInt16();
    if (!r.ok()) {
        return std::nullopt;
    }
    return value;
}

// A COLORREF parameter; empty when the record ends before it.
std::optional<QColor> readColor(WmfRecordReader &r) {
    const quint32 value = r.readUInt32();
    if (!r.ok()) {
        return std::nullopt;
    }
    return colorRef(value);
}

// The bounding box of a shape or clip record in logical units.
struct LogicalBox {
    qint16 left = 0;
    qint16 top = 0;
    qint16 right = 0;
    qint16 bottom = 0;
};

// A bounding box as shape and clip records store it, from the bottom edge to the left one.
LogicalBox readBox(WmfRecordReader &r) {
    LogicalBox box;
    box.bottom = r.readInt16();
    box.right = r.readInt16();
    box.top = r.readInt16();
    box.left = r.readInt16();
    return box;
}

// The parametric angle, in degrees as Qt counts them, of the point where the ray from the
// centre through `point` leaves the ellipse inscribed in `rect`.
double ellipseAngle(const QRectF &rect, const QPointF &point) {
    // Dividing by the radii turns the ellipse into a unit circle, and y is negated because device
    // y grows downwards while Qt's angles run counter-clockwise. For a 200 by 100 rectangle at the
    // origin, the point (200, 0) gives d = (100, -50) and atan2(1, 1), so 45 degrees. The
    // rectangle must have a width and a height, which arcLike() checks before calling.
    const QPointF d = point - rect.center();
    const double rx = rect.width() / 2;
    const double ry = rect.height() / 2;
    return qRadiansToDegrees(std::atan2(-d.y() / ry, d.x() / rx));
}

// Qt's brush for a metafile brush. Only a decoded bitmap makes a pattern brush: the records
// that create one turn a bitmap they cannot decode into the grey fallback.
QBrush qtBrush(const WmfBrush &brush) {
    switch (brush.style) {
    case kBrushNull:
        return Qt::NoBrush;
    case kBrushHatched:
        // The diagonal cross is the sixth Windows hatch, number 5, so it is reached through the
        // fallback, as are numbers beyond it.
        return QBrush(brush.color, pick(kHatchStyles, brush.hatch, Qt::DiagCrossPattern));
    case kBrushDibPattern:
        return QBrush(brush.pattern);
    default:
        return QBrush(brush.color);
    }
}

// Maps the raster operations that combine a source bitmap with the destination. A plain copy falls
// to the default, as does any operation not listed, so an unknown one paints the bitmap over what
// is there. dibBlit() takes out the operations that need no source before they get this far.
QPainter::CompositionMode blitComposition(quint32 rasterOp) {
    switch (rasterOp) {
    case SrcAnd:
        return QPainter::RasterOp_SourceAndDestination;
    case SrcPaint:
        return QPainter::RasterOp_SourceOrDestination;
    case SrcInvert:
        return QPainter::RasterOp_SourceXorDestination;
    case NotSrcCopy:
        return QPainter::RasterOp_NotSource;
    case NotSrcErase:
        // Windows defines this one as the inverse of (source or destination), which equals
        // inverted source and inverted destination.
        return QPainter::RasterOp_NotSourceAndNotDestination;
    case MergePaint:
        return QPainter::RasterOp_NotSourceOrDestination;
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

} // namespace

// Takes the starting mapping from the frame; later records change it in m_dc. The window extent
// must not be zero in either direction, because scale() divides by it. The painter may be null,
// and play() then measures without drawing.
WmfPlayer::WmfPlayer(QByteArrayView records, const WmfFrame &frame, QPainter *painter)
    : m_records(records), m_frame(frame), m_painter(painter) {
    m_dc.windowOrg = frame.windowOrg;
    m_dc.windowExt = frame.windowExt;
    m_dc.viewportExt = frame.viewportExt;
    m_dc.deviceScale = frame.deviceScale;
    m_dc.deviceOffset = frame.deviceOffset;
}

void WmfPlayer::play() {
    // The save is paired with the restore at the end, so the caller gets its hints, clip and other
    // painter state back however the loop ends.
    if (m_painter) {
        m_painter->save();
        m_painter->setRenderHint(QPainter::Antialiasing, false);
        m_painter->setRenderHint(QPainter::TextAntialiasing, true);
        // Windows stretches bitmaps in metafiles without smoothing.
        m_painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        // The painter starts without a clip of its own, which is what applyClip() sets for a
        // device context that has none.
        m_painter->setClipping(false);
    }
    WmfRecordWalker walker(m_records);
    // admit() sets m_stop when the pixel budget is spent; the record being played still finishes,
    // and no further one is fetched.
    while (!m_stop) {
        const std::optional<WmfRecord> record = walker.next();
        if (!record) {
            // Files that end without an end record are common enough; what they drew stays.
            m_stoppedEarly = walker.broken();
            break;
        }
        // The limit is tested only once another record has been found, so a file with exactly
        // kMaxRecords records plays whole and is not reported as stopped early.
        if (m_recordsPlayed >= kMaxRecords) {
            m_stoppedEarly = true;
            break;
        }
        ++m_recordsPlayed;
        // A reader for this record's parameters alone: a handler that reads too little or too much
        // cannot shift the start of the next record.
        WmfRecordReader reader(record->params);
        playRecord(record->function, record->words, reader);
    }
    if (m_stop) {
        m_stoppedEarly = true;
    }
    if (m_painter) {
        m_painter->restore();
    }
}

// Parameters must be read in the order the record stores them, often the reverse of the matching
// Windows call. Records that change the device context are checked for truncation first, so a
// short one leaves the state as it was. The record length is needed only by dibBlit(), to tell
// whether a bitmap follows.
void WmfPlayer::playRecord(quint16 function, quint32 recordWords, WmfRecordReader &r) {
    switch (function) {
    case SaveDc:
        // Past the depth limit a save is only counted. The count keeps later restores paired with
        // the right save, and because it grows only while m_saved is full, the counted saves are
        // the newest ones; restoreDc() relies on that.
        if (m_saved.size() < size_t(kMaxSaveDepth)) {
            m_saved.push_back(m_dc);
        } else {
            ++m_unsavedDepth;
        }
        break;
    case RestoreDc: {
        const qint16 which = r.readInt16();
        if (r.ok()) {
            restoreDc(which);
        }
        break;
    }
    case CreatePenIndirect: {
        WmfPen pen;
        pen.style = r.readUInt16();
        pen.width = r.readInt16();
        // The width is stored as a point; its y part is read only to reach the colour behind it.
        r.readInt16();
        pen.color = colorRef(r.readUInt32());
        // A truncated record still creates an object, so the indexes after it stay right.
        m_objects.insert(r.ok() ? WmfObject(pen) : WmfObject(WmfPlaceholder{}));
        break;
    }
    case CreateBrushIndirect: {
        WmfBrush brush;
        brush.style = r.readUInt16();
        brush.color = colorRef(r.readUInt32());
        brush.hatch = r.readUInt16();
        // This record has no room for a bitmap, so a brush that claims a pattern becomes solid
        // grey.
        if (brush.style == kBrushPattern || brush.style == kBrushDibPattern) {
            brush.style = kBrushSolid;
            brush.color = kPatternFallback;
        }
        m_objects.insert(r.ok() ? WmfObject(brush) : WmfObject(WmfPlaceholder{}));
        break;
    }
    case DibCreatePatternBrush: {
        WmfBrush brush;
        r.readUInt16(); // style: the bitmap follows either way
        const quint16 usage = r.readUInt16();
        brush.pattern = decodeWmfDib(r.rest(), usage);
        // A bitmap that could not be decoded still yields a brush, so the object takes its slot
        // and later indexes stay right.
        if (brush.pattern.isNull()) {
            brush.style = kBrushSolid;
            brush.color = kPatternFallback;
        } else {
            brush.style = kBrushDibPattern;
        }
        m_objects.insert(brush);
        break;
    }
    case CreatePatternBrush: {
        WmfBrush brush;
        // The record's bitmap is not read; the grey brush stands in for it and holds the slot.
        brush.color = kPatternFallback;
        m_objects.insert(brush);
        break;
    }
    case CreateFontIndirect:
        createFont(r);
        break;
    case CreateRegion:
        createRegion(r);
        break;
    case CreatePalette:
        // Palettes are not used, but they share the numbering with pens, brushes and fonts.
        // Selecting the placeholder does nothing, since selectObject() has no case for it.
        m_objects.insert(WmfPlaceholder{});
        break;
    case SelectObject:
        if (const auto index = readWord(r)) {
            selectObject(*index);
        }
        break;
    case DeleteObject:
        if (const auto index = readWord(r)) {
            // Selecting an object copies it into the device context, so deleting it here leaves
            // the current pen, brush or font as it is and only frees the slot.
            m_objects.remove(*index);
        }
        break;
    case SetTextColor:
        if (const auto color = readColor(r)) {
            m_dc.textColor = *color;
        }
        break;
    case SetBkColor:
        if (const auto color = readColor(r)) {
            m_dc.bkColor = *color;
        }
        break;
    case SetBkMode:
        if (const auto mode = readWord(r)) {
            // Mode 2 is opaque; any other number counts as transparent.
            m_dc.bkOpaque = *mode == 2;
        }
        break;
    case SetPolyFillMode:
        if (const auto mode = readWord(r)) {
            // Mode 2 is the winding rule; any other number counts as the alternate, odd-even rule.
            m_dc.windingFill = *mode == 2;
        }
        break;
    case SetTextAlign:
        if (const auto align = readWord(r)) {
            m_dc.textAlign = *align;
        }
        break;
    case SetRop2:
        if (const auto rop = readWord(r)) {
            m_dc.rop2 = *rop;
        }
        break;
    case SetMapMode:
        if (const auto mode = readWord(r)) {
            // scale() looks only for the isotropic mode; under any other number the two extents
            // alone decide the mapping.
            m_dc.mapMode = *mode;
        }
        break;
    case SetWindowOrg:
        if (const auto origin = readPoint(r)) {
            m_dc.windowOrg = *origin;
        }
        break;
    case SetWindowExt:
        // A zero extent is ignored because scale() divides by the window extent. Negative ones are
        // kept: they flip the axis.
        if (const auto ext = readPoint(r); ext && ext->x() != 0 && ext->y() != 0) {
            m_dc.windowExt = QSizeF(ext->x(), ext->y());
        }
        break;
    case SetViewportOrg:
        if (const auto origin = readPoint(r)) {
            m_dc.viewportOrg = *origin;
        }
        break;
    case SetViewportExt:
        // Zero is refused here as well, since setViewportExt() divides by the new extent.
        if (const auto ext = readPoint(r); ext && ext->x() != 0 && ext->y() != 0) {
            setViewportExt(ext->x(), ext->y());
        }
        break;
    case OffsetWindowOrg:
        if (const auto offset = readPoint(r)) {
            m_dc.windowOrg += *offset;
        }
        break;
    case OffsetViewportOrg:
        if (const auto offset = readPoint(r)) {
            m_dc.viewportOrg += *offset;
        }
        break;
    case ScaleWindowExt:
    case ScaleViewportExt: {
        const qint16 yDenom = r.readInt16();
        const qint16 yNum = r.readInt16();
        const qint16 xDenom = r.readInt16();
        const qint16 xNum = r.readInt16();
        // A zero denominator cannot be divided by, and a zero numerator would make the extent
        // zero, so either leaves both axes unchanged.
        if (!r.ok() || xDenom == 0 || yDenom == 0 || xNum == 0 || yNum == 0) {
            break;
        }
        // The viewport case changes the current extent directly. It does not go through
        // setViewportExt() and so does not count as the first viewport extent.
        QSizeF &ext = function == ScaleWindowExt ? m_dc.windowExt : m_dc.viewportExt;
        const QSizeF scaled(ext.width() * xNum / xDenom, ext.height() * yNum / yDenom);
        // Repeated scaling could run the extent up without limit or down to zero, so a result
        // outside the range is dropped and the old extent stays. An extent of 1000 scaled by 1/2
        // becomes 500.
        if (scaled.width() != 0 && scaled.height() != 0 && std::abs(scaled.width()) < 1e9 &&
            std::abs(scaled.height()) < 1e9) {
            ext = scaled;
        }
        break;
    }
    case MoveTo:
        if (const auto to = readPoint(r)) {
            // The position is kept in logical units, so a mapping change before the next LineTo
            // moves the start of that line too.
            m_dc.currentPosition = *to;
        }
        break;
    case LineTo:
        if (const auto to = readPoint(r)) {
            QPainterPath path(toDevice(m_dc.currentPosition.x(), m_dc.currentPosition.y()));
            path.lineTo(toDevice(to->x(), to->y()));
            drawShape(path, false, true);
            // The position moves on even when drawShape() drew nothing, for example with a null
            // pen.
            m_dc.currentPosition = *to;
        }
        break;
    case Polyline:
    case Polygon: {
        const qint16 count = r.readInt16();
        const QPolygonF points = readPoints(r, count);
        // readPoints() gives an empty polygon when the record holds fewer points than it
        // announces, so a truncated shape is dropped whole rather than drawn in part.
        if (points.size() < 2) {
            break;
        }
        QPainterPath path;
        path.setFillRule(m_dc.windingFill ? Qt::WindingFill : Qt::OddEvenFill);
        path.addPolygon(points);
        // Adding a polygon to a path does not close it, so the last edge would be missing from the
        // outline.
        if (function == Polygon) {
            path.closeSubpath();
        }
        drawShape(path, function == Polygon, true);
        break;
    }
    case PolyPolygon:
        polyPolygon(r);
        break;
    case Rectangle:
    case Ellipse:
    case RoundRect: {
        qint16 cornerHeight = 0;
        qint16 cornerWidth = 0;
        // A rounded rectangle stores its corner size before the box, so these two must be read
        // first.
        if (function == RoundRect) {
            cornerHeight = r.readInt16();
            cornerWidth = r.readInt16();
        }
        const LogicalBox box = readBox(r);
        if (!r.ok()) {
            break;
        }
        const QRectF rect = toDeviceRect(box.left, box.top, box.right, box.bottom);
        QPainterPath path;
        if (function == Rectangle) {
            path.addRect(rect);
        } else if (function == Ellipse) {
            path.addEllipse(rect);
        } else {
            const QPointF s = scale();
            // The record gives the full width and height of the corner ellipse, while Qt wants
            // radii: a corner 20 units wide at a scale of 1.5 gives a radius of 15 pixels.
            path.addRoundedRect(rect, std::abs(cornerWidth * s.x()) / 2,
                                std::abs(cornerHeight * s.y()) / 2);
        }
        drawShape(path, true, true);
        break;
    }
    case Arc:
    case Pie:
    case Chord:
        arcLike(function, r);
        break;
    case SetPixel: {
        const quint32 color = r.readUInt32();
        if (const auto at = readPoint(r)) {
            const QPointF p = toDevice(at->x(), at->y());
            QPainterPath path;
            // A pixel stays one device pixel whatever the scale: the point (10.7, 3.2) fills the
            // square from (10, 3) to (11, 4).
            path.addRect(QRectF(std::floor(p.x()), std::floor(p.y()), 1, 1));
            fillDeviceArea(path, QBrush(colorRef(color)));
        }
        break;
    }
    case TextOut:
        textOut(r);
        break;
    case ExtTextOut:
        extTextOut(r);
        break;
    case IntersectClipRect:
    case ExcludeClipRect: {
        const LogicalBox box = readBox(r);
        if (!r.ok()) {
            break;
        }
        const QRegion rect(toDeviceClipRect(box.left, box.top, box.right, box.bottom));
        // Without a clip the whole canvas is visible, so it is the area to cut from or to cut
        // into.
        const QRegion base = m_dc.clip ? *m_dc.clip : QRegion(m_frame.canvas.toAlignedRect());
        setClip(function == IntersectClipRect ? base.intersected(rect) : base.subtracted(rect));
        break;
    }
    case OffsetClipRegion:
        if (const auto offset = readPoint(r); offset && m_dc.clip) {
            // A clip is held in device pixels, so the offset is only scaled, without the origins:
            // 10 units at a scale of 1.5 shift it by 15 pixels. What moves off the canvas is cut
            // away and does not return when a later record shifts the clip back.
            const QPointF s = scale();
            const QPoint shift(int(clampCoordinate(std::round(offset->x() * s.x()))),
                               int(clampCoordinate(std::round(offset->y() * s.y()))));
            setClip(m_dc.clip->translated(shift).intersected(m_frame.canvas.toAlignedRect()));
        }
        break;
    case SelectClipRegion: {
        const quint16 index = r.readUInt16();
        if (!r.ok()) {
            break;
        }
        const WmfObject *object = m_objects.find(index);
        if (const auto *region = object ? std::get_if<QRegion>(object) : nullptr) {
            // The region is converted with the mapping of this moment; later mapping records do
            // not move the clip.
            setClip(toDeviceRegion(*region));
        } else {
            // An index that names no region removes the clip instead of leaving the old one in
            // force.
            setClip(std::nullopt);
        }
        break;
    }
    case FillRegion:
    case FrameRegion:
    case PaintRegion:
    case InvertRegion:
        regionRecord(function, r);
        break;
    case PatBlt: {
        const quint32 rop = r.readUInt32();
        const qint16 height = r.readInt16();
        const qint16 width = r.readInt16();
        const qint16 y = r.readInt16();
        const qint16 x = r.readInt16();
        // A negative width or height is let through; the device rectangle is normalised later.
        if (r.ok()) {
            blitWithoutSource(rop, QRectF(x, y, width, height));
        }
        break;
    }
    case DibBitBlt:
    case DibStretchBlt:
    case StretchDib:
    case BitBlt:
    case StretchBlt:
        dibBlit(function, recordWords, r);
        break;
    case SetDibToDev:
        setDibToDev(r);
        break;
    default:
        // Escapes, palettes, and records without a visible effect here are skipped.
        break;
    }
}

// Device pixels per logical unit, with the sign telling whether an axis is flipped. A 200 by 100
// viewport over a 1000 by 1000 window gives 0.2 and 0.1, or 0.1 for both in isotropic mode; the
// device scale is applied after that.
QPointF WmfPlayer::scale() const {
    double sx = m_dc.viewportExt.width() / m_dc.windowExt.width();
    double sy = m_dc.viewportExt.height() / m_dc.windowExt.height();
    if (m_dc.mapMode == MapIsotropic) {
        // Isotropic mapping keeps units square by shrinking the larger extent.
        const double unit = std::min(std::abs(sx), std::abs(sy));
        // Only the size is made equal, so an axis that was flipped stays flipped.
        sx = std::copysign(unit, sx);
        sy = std::copysign(unit, sy);
    }
    return {sx * m_dc.deviceScale.x(), sy * m_dc.deviceScale.y()};
}

QPointF WmfPlayer::toDevice(double x, double y) const {
    const QPointF s = scale();
    // The viewport origin is in viewport units and takes the device scale alone, which scale() has
    // already worked into s. With window origin 100, s 0.5, viewport origin 10, device scale 2 and
    // offset 3, x = 300 lands at 200 * 0.5 + 20 + 3 = 123.
    const double dx = (x - m_dc.windowOrg.x()) * s.x() +
                      m_dc.viewportOrg.x() * m_dc.deviceScale.x() + m_dc.deviceOffset.x();
    const double dy = (y - m_dc.windowOrg.y()) * s.y() +
                      m_dc.viewportOrg.y() * m_dc.deviceScale.y() + m_dc.deviceOffset.y();
    return {clampCoordinate(dx), clampCoordinate(dy)};
}

QRectF WmfPlayer::toDeviceRect(double left, double top, double right, double bottom) const {
    // Flipped axes and boxes stored with swapped corners both come out with a positive width and
    // height.
    return QRectF(toDevice(left, top), toDevice(right, bottom)).normalized();
}

QRect WmfPlayer::toDeviceClipRect(double left, double top, double right, double bottom) const {
    const QRectF rect = toDeviceRect(left, top, right, bottom);
    // Edges are rounded, and the right and bottom ones are exclusive, hence the minus one for
    // QRect's inclusive corners. A span from 10.4 to 20.6 covers pixels 10 to 20, and a neighbour
    // starting at 20.6 begins at 21, so the two neither overlap nor leave a gap. A span whose
    // edges round to the same pixel comes out empty.
    const QPoint topLeft(int(std::lround(rect.left())), int(std::lround(rect.top())));
    const QPoint bottomRight(int(std::lround(rect.right())) - 1,
                             int(std::lround(rect.bottom())) - 1);
    return QRect(topLeft, bottomRight).intersected(m_frame.canvas.toAlignedRect());
}

QRegion WmfPlayer::toDeviceRegion(const QRegion &logical) const {
    QVector<QRect> rects;
    rects.reserve(logical.rectCount());
    for (const QRect &rect : logical) {
        // QRect's right and bottom are the last units inside, so one is added to get the outer
        // edge that toDeviceClipRect() expects.
        const QRect device =
            toDeviceClipRect(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1);
        if (!device.isEmpty()) {
            rects.append(device);
        }
    }
    QRegion region;
    region.setRects(rects.constData(), int(rects.size()));
    return region;
}

// Reads points stored x before y, unlike readPoint(), and returns them already in device pixels.
QPolygonF WmfPlayer::readPoints(WmfRecordReader &reader, int count) const {
    QPolygonF points;
    // Each point takes four bytes. If they are not all there nothing is read and the result is
    // empty, so the announced count cannot cause a large allocation.
    if (count <= 0 || qint64(count) * 4 > reader.remaining()) {
        return points;
    }
    points.reserve(count);
    for (int i = 0; i < count; ++i) {
        const qint16 x = reader.readInt16();
        const qint16 y = reader.readInt16();
        points.append(toDevice(x, y));
    }
    return points;
}

// Called once for each thing about to be painted, and only true allows the caller to touch the
// painter. It is false without a painter, which is why the drawing methods need no null check
// after it.
bool WmfPlayer::admit(const QRectF &deviceBounds) {
    if (!isFiniteRect(deviceBounds)) {
        return false;
    }
    // The bounds grow before the painter and canvas are looked at, so they also cover drawing that
    // lies off the canvas or is only being measured.
    m_drawnBounds = m_drawnBounds.isNull() ? deviceBounds : m_drawnBounds.united(deviceBounds);
    if (!m_painter) {
        return false;
    }
    const QRectF visible = deviceBounds.intersected(m_frame.canvas);
    if (visible.isEmpty()) {
        return false;
    }
    // The visible part of the bounding box is charged, not the pixels really covered, and painting
    // the same place twice is charged twice. The extra one makes tiny shapes count as well: 100.5
    // by 10 pixels cost 1006.
    m_paintedPixels += qint64(visible.width() * visible.height()) + 1;
    if (m_paintedPixels > kMaxPaintedPixels) {
        m_stop = true;
        return false;
    }
    return true;
}

QPen WmfPlayer::devicePen() const {
    // The low four bits hold the line style, the third hex digit the end cap and the fourth the
    // join: 0x0201 is a dashed line with flat caps and round joins.
    const quint16 style = m_dc.pen.style & 0x000F;
    if (style == kPenNull) {
        return Qt::NoPen;
    }
    QPen pen(m_dc.pen.color);
    // The pen width follows the horizontal scale alone; its sign does not matter.
    const double width = std::abs(m_dc.pen.width * scale().x());
    // Windows draws a pen thinner than a device pixel one pixel wide.
    pen.setWidthF(width <= 1.0 ? 0.0 : std::min(width, kDeviceCoordinateLimit));
    // Styles past the known ones (such as the inside-frame pen) draw solid.
    pen.setStyle(pick(kPenStyles, style, Qt::SolidLine));
    pen.setCapStyle(pick(kPenCaps, (m_dc.pen.style & 0x0F00) >> 8, Qt::RoundCap));
    pen.setJoinStyle(pick(kPenJoins, (m_dc.pen.style & 0xF000) >> 12, Qt::RoundJoin));
    return pen;
}

// Applies the binary raster operation of the device context; false when nothing is drawn.
bool WmfPlayer::prepareRop2(QPen &pen, QBrush &brush) const {
    // Operations not listed below draw as plain painting. This needs a painter, so drawShape()
    // calls it only after admit() has said yes.
    QPainter::CompositionMode mode = QPainter::CompositionMode_SourceOver;
    switch (m_dc.rop2) {
    case 1:    // R2_BLACK
    case 16: { // R2_WHITE
        const QColor color = m_dc.rop2 == 1 ? QColor(Qt::black) : QColor(Qt::white);
        pen.setColor(color);
        // The shape takes the fixed colour, but a null brush must stay null or an unfilled outline
        // would become filled.
        if (brush.style() != Qt::NoBrush) {
            brush = QBrush(color);
        }
        break;
    }
    case 6: // R2_NOT
        mode = QPainter::RasterOp_NotDestination;
        break;
    case 7: // R2_XORPEN
        mode = QPainter::RasterOp_SourceXorDestination;
        break;
    case 9: // R2_MASKPEN
        mode = QPainter::RasterOp_SourceAndDestination;
        break;
    case 11: // R2_NOP
        return false;
    case 15: // R2_MERGEPEN
        mode = QPainter::RasterOp_SourceOrDestination;
        break;
    default:
        break;
    }
    m_painter->setCompositionMode(mode);
    return true;
}

void WmfPlayer::drawShape(const QPainterPath &devicePath, bool fill, bool stroke) {
    QPen pen = stroke ? devicePen() : QPen(Qt::NoPen);
    QBrush brush = fill ? qtBrush(m_dc.brush) : QBrush(Qt::NoBrush);
    // A shape with neither outline nor filling leaves before admit(), so it adds nothing to the
    // bounds or the pixel count.
    if (pen.style() == Qt::NoPen && brush.style() == Qt::NoBrush) {
        return;
    }
    // Half the pen lies outside the path, and one pixel more is allowed for rounding: a 6-pixel
    // pen gives a margin of 4. The margin also gives a horizontal or vertical line a box that is
    // not empty, which admit() would otherwise turn away.
    const double margin = pen.style() == Qt::NoPen ? 1.0 : pen.widthF() / 2 + 1.0;
    const QRectF bounds = devicePath.controlPointRect().adjusted(-margin, -margin, margin, margin);
    if (!admit(bounds) || !prepareRop2(pen, brush)) {
        return;
    }
    m_painter->setPen(pen);
    m_painter->setBrush(brush);
    // In opaque mode the background colour fills the gaps between hatch lines and dashes.
    m_painter->setBackground(m_dc.bkColor);
    m_painter->setBackgroundMode(m_dc.bkOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
    m_painter->drawPath(devicePath);
    // Reset for the next drawing: the opaque rectangle in drawText() is filled without setting a
    // mode of its own.
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

void WmfPlayer::fillDeviceArea(const QPainterPath &devicePath, const QBrush &brush,
                               int compositionMode) {
    // admit() runs before the brush is looked at, so an area with a null brush still counts in the
    // drawn bounds. A negative mode stands for plain painting.
    if (!admit(devicePath.controlPointRect()) || brush.style() == Qt::NoBrush) {
        return;
    }
    m_painter->setCompositionMode(compositionMode < 0 ? QPainter::CompositionMode_SourceOver
                                                      : QPainter::CompositionMode(compositionMode));
    m_painter->setBackground(m_dc.bkColor);
    m_painter->setBackgroundMode(m_dc.bkOpaque ? Qt::OpaqueMode : Qt::TransparentMode);
    m_painter->fillPath(devicePath, brush);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

std::optional<QFont> WmfPlayer::deviceFont() const {
    const WmfFont &logical = m_dc.font;
    const QPointF s = scale();
    // A height of zero asks for a default size, here 12 pixels whatever the scale.
    const double pixels = logical.height == 0 ? 12.0 : std::abs(logical.height * s.y());
    // Written as a negated range so that a size that is not a number is refused too. With no font
    // drawText() draws no characters.
    if (!(pixels >= 0.5 && pixels <= kMaxTextPixels)) {
        return std::nullopt;
    }
    QFont font;
    font.setFamilies(wmfFontFamilies(logical.faceName, logical.charset, logical.pitchAndFamily));
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    if (logical.height > 0) {
        // A positive height is the character cell (ascent plus descent), not the em size.
        const double cell = QFontMetricsF(font).height();
        if (cell > 0) {
            // The font was first set to the wanted cell height to see how tall its cell becomes,
            // and is then shrunk in proportion: 20 wanted pixels that give a cell of 25 lead to 20
            // * 20 / 25 = 16.
            font.setPixelSize(std::max(1, int(std::lround(pixels * pixels / cell))));
        }
    }
    // Weight zero means no preference and becomes the normal 400; other values are held within the
    // 100 to 900 that fonts use.
    const int weight = logical.weight == 0 ? 400 : std::clamp(logical.weight, 100, 900);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(logical.italic);
    font.setUnderline(logical.underline);
    font.setStrikeOut(logical.strikeOut);
    // A width of zero keeps the font's own proportions. Otherwise the stretch is a percentage of
    // the average character width, which depends on family, size and weight and so is measured
    // after they are set: 6 pixels wanted against an average of 8 gives 75.
    if (logical.width != 0) {
        const double average = QFontMetricsF(font).averageCharWidth();
        const double wanted = std::abs(logical.width * s.x());
        if (average > 0) {
            font.setStretch(std::clamp(int(std::lround(100 * wanted / average)), 1, 4000));
        }
    }
    return font;
}

// Draws the text of both text records. It fills the optional rectangle, measures the text, works
// out its place from the alignment, moves the current position and only then asks admit() whether
// to paint. An empty dx means that no advances were stored.
void WmfPlayer::drawText(QPointF logicalRef, QByteArrayView bytes, const std::vector<qint16> &dx,
                         quint16 options, const std::optional<QRectF> &logicalRect) {
    const QPointF s = scale();
    std::optional<QRectF> deviceRect;
    if (logicalRect) {
        deviceRect = toDeviceRect(logicalRect->left(), logicalRect->top(), logicalRect->right(),
                                  logicalRect->bottom());
        // This comes before the test for empty text, so a record with a rectangle and no
        // characters still paints the rectangle.
        if ((options & kEtoOpaque) && admit(*deviceRect)) {
            m_painter->fillRect(*deviceRect, m_dc.bkColor);
        }
    }
    if (bytes.isEmpty()) {
        return;
    }
    const std::optional<QFont> font = deviceFont();
    if (!font) {
        return;
    }
    const WmfFont &logical = m_dc.font;
    const QFontMetricsF metrics(*font);

    // With an advance per byte the text is placed character by character, as it was laid out.
    QStringList pieces;
    std::vector<double> advances;
    double width = 0;
    // Advances are used only when there is one for each byte; with fewer, the string is drawn in
    // one piece with the font's own spacing.
    const bool placed = !dx.empty() && qsizetype(dx.size()) >= bytes.size();
    if (placed) {
        size_t byteIndex = 0;
        for (const QByteArrayView character : splitWmfCharacters(bytes, logical.charset)) {
            double advance = 0;
            for (qsizetype i = 0; i < character.size(); ++i) {
                // Advances are stored per byte, so a two-byte character adds up two of them: 8 and
                // 8 make one step of 16 units.
                advance += dx[byteIndex++];
            }
            pieces.append(decodeWmfText(character, logical.charset, logical.faceName));
            // The size of the scale is used without its sign, so a flipped axis does not make the
            // text run backwards.
            advances.push_back(advance * std::abs(s.x()));
            width += advances.back();
        }
    } else {
        pieces.append(decodeWmfText(bytes, logical.charset, logical.faceName));
        width = metrics.horizontalAdvance(pieces.front());
    }

    // With this flag the point in the record is ignored and the text starts at the current
    // position.
    const bool updateCp = m_dc.textAlign & kTextAlignUpdateCp;
    const QPointF ref = updateCp ? toDevice(m_dc.currentPosition.x(), m_dc.currentPosition.y())
                                 : toDevice(logicalRef.x(), logicalRef.y());
    double x0 = 0;
    switch (m_dc.textAlign & kTextAlignHorizontal) {
    case kTextAlignRight:
        x0 = -width;
        break;
    case kTextAlignCenter:
        x0 = -width / 2;
        break;
    default:
        break;
    }
    // The offset from the reference point down to the baseline. With an ascent of 16 and a descent
    // of 4 it is 16 for top alignment, -4 for bottom and 0 for baseline.
    double baseline = metrics.ascent();
    switch (m_dc.textAlign & kTextAlignVertical) {
    case kTextAlignBottom:
        baseline = -metrics.descent();
        break;
    case kTextAlignBaseline:
        baseline = 0;
        break;
    default:
        break;
    }
    // Left-aligned text moves the position to its right end, right-aligned text to its left end,
    // and centred text leaves it. The width is in pixels and goes back to logical units: 60 pixels
    // at a scale of 0.5 are 120 units. This happens before admit(), so text that is off the canvas
    // or only measured still moves what follows.
    if (updateCp) {
        const double shift = (m_dc.textAlign & kTextAlignHorizontal) == kTextAlignCenter  ? 0
                             : (m_dc.textAlign & kTextAlignHorizontal) == kTextAlignRight ? -width
                                                                                          : width;
        if (s.x() != 0) {
            m_dc.currentPosition.rx() += shift / s.x();
        }
    }

    QTransform transform;
    // Translating first makes the reference point the centre of the rotation. The escapement is in
    // tenths of a degree counter-clockwise, while Qt turns clockwise for positive angles, so 900
    // becomes -90 and the text reads upwards.
    transform.translate(ref.x(), ref.y());
    transform.rotate(-logical.escapement / 10.0);
    // At least one pixel wide, because admit() turns away an empty box.
    const QRectF box(x0, baseline - metrics.ascent(), std::max(width, 1.0), metrics.height());
    if (!admit(transform.mapRect(box))) {
        return;
    }
    m_painter->save();
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The rectangle is in device pixels, so it must be applied before the text's own transform,
    // which would rotate and shift it. It narrows the clip already in force, and the restore below
    // takes it off again.
    if (deviceRect && (options & kEtoClipped)) {
        m_painter->setClipRect(*deviceRect, Qt::IntersectClip);
    }
    m_painter->setTransform(transform);
    if (m_dc.bkOpaque) {
        m_painter->fillRect(box, m_dc.bkColor);
    }
    // The background was filled above where wanted; Qt must not fill it again per glyph run.
    m_painter->setBackgroundMode(Qt::TransparentMode);
    m_painter->setFont(*font);
    m_painter->setPen(m_dc.textColor);
    if (placed) {
        double x = x0;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            m_painter->drawText(QPointF(x, baseline), pieces[i]);
            x += advances[size_t(i)];
        }
    } else {
        m_painter->drawText(QPointF(x0, baseline), pieces.front());
    }
    m_painter->restore();
}

void WmfPlayer::drawBitmap(quint32 rasterOp, const QRectF &logicalDest, const QRect &source,
                           QImage image) {
    // Only the part of the source that lies inside the bitmap can be copied; with none left there
    // is nothing to draw.
    const QRect sourceRect = source.intersected(image.rect());
    if (image.isNull() || sourceRect.isEmpty()) {
        return;
    }
    // The two corners are mapped separately and compared before normalising, since their order
    // tells whether the bitmap is mirrored. A width of -100 at x = 300 on an unflipped axis puts b
    // to the left of a: the picture covers 200 to 300 and is turned left to right.
    const QPointF a = toDevice(logicalDest.left(), logicalDest.top());
    const QPointF b = toDevice(logicalDest.left() + logicalDest.width(),
                               logicalDest.top() + logicalDest.height());
    const QRectF dest = QRectF(a, b).normalized();
    if (!admit(dest)) {
        return;
    }
    const bool mirrorX = b.x() < a.x();
    const bool mirrorY = b.y() < a.y();
    QRect from = sourceRect;
    if (mirrorX || mirrorY) {
        // The source part is cut out before mirroring, while its coordinates still fit the bitmap;
        // from then on the whole of the copy is the source.
        image = image.copy(sourceRect).mirrored(mirrorX, mirrorY);
        from = image.rect();
    }
    m_painter->setCompositionMode(blitComposition(rasterOp));
    m_painter->drawImage(dest, image, from);
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
}

// Serves the raster operations that need no bitmap, for PatBlt as well as for the bitmap records.
// An operation not listed draws nothing.
void WmfPlayer::blitWithoutSource(quint32 rasterOp, const QRectF &logicalDest) {
    QPainterPath path;
    path.addRect(toDeviceRect(logicalDest.left(), logicalDest.top(), logicalDest.right(),
                              logicalDest.bottom()));
    switch (rasterOp) {
    case Blackness:
        fillDeviceArea(path, QBrush(Qt::black));
        break;
    case Whiteness:
        fillDeviceArea(path, QBrush(Qt::white));
        break;
    case PatCopy:
        fillDeviceArea(path, qtBrush(m_dc.brush));
        break;
    case PatInvert:
        fillDeviceArea(path, qtBrush(m_dc.brush), QPainter::RasterOp_SourceXorDestination);
        break;
    case DstInvert:
        // The inversion does not depend on the brush colour, but fillDeviceArea() skips a null
        // brush, so some solid brush has to be given.
        fillDeviceArea(path, QBrush(Qt::white), QPainter::RasterOp_NotDestination);
        break;
    default:
        break;
    }
}

void WmfPlayer::applyClip() {
    // While only measuring, the clip is still kept in m_dc, so saves, restores and offsets work
    // the same way.
    if (!m_painter) {
        return;
    }
    // An empty region is not the same as none: it is still set as the clip, whereas none switches
    // clipping off.
    if (m_dc.clip) {
        m_painter->setClipRegion(*m_dc.clip);
    } else {
        m_painter->setClipping(false);
    }
}

// Takes a clip in device pixels. Changes to the clip go through here so that m_dc and the painter
// agree; restoreDc() replaces the whole context and calls applyClip() itself.
void WmfPlayer::setClip(std::optional<QRegion> clip) {
    m_dc.clip = std::move(clip);
    applyClip();
}

void WmfPlayer::createFont(WmfRecordReader &r) {
    WmfFont font;
    // The sign is kept because deviceFont() reads a positive height as the cell and a negative one
    // as the character size.
    font.height = r.readInt16();
    font.width = r.readInt16();
    font.escapement = r.readInt16();
    r.readInt16(); // orientation: Windows uses the escapement for both
    font.weight = r.readInt16();
    font.italic = r.readUInt8() != 0;
    font.underline = r.readUInt8() != 0;
    font.strikeOut = r.readUInt8() != 0;
    font.charset = r.readUInt8();
    r.skip(3); // precisions and quality
    font.pitchAndFamily = r.readUInt8();
    if (!r.ok()) {
        m_objects.insert(WmfPlaceholder{});
        return;
    }
    // The name fills at most 32 bytes and may be shorter if the record ends sooner. It is decoded
    // by the character set, which therefore has to be read first.
    font.faceName =
        decodeWmfFaceName(r.readBytes(std::min<qsizetype>(r.remaining(), 32)), font.charset);
    m_objects.insert(font);
}

// Builds the region from its scan lines and keeps it in logical units; it is converted to pixels
// each time it is used, with the mapping of that moment.
void WmfPlayer::createRegion(WmfRecordReader &r) {
    r.skip(10); // chain, object type, object count, region size
    const quint16 scanCount = r.readUInt16();
    r.readUInt16(); // longest scan
    const qint16 left = r.readInt16();
    const qint16 top = r.readInt16();
    const qint16 right = r.readInt16();
    const qint16 bottom = r.readInt16();
    if (!r.ok()) {
        m_objects.insert(WmfPlaceholder{});
        return;
    }
    QVector<QRect> rects;
    bool scansOk = true;
    for (int scan = 0; scan < scanCount && scansOk; ++scan) {
        const quint16 count = r.readUInt16();
        const qint16 scanTop = r.readInt16();
        const qint16 scanBottom = r.readInt16();
        // The count is the number of x values, two bytes each, and the count is repeated after
        // them, which takes two bytes more. A scan that does not fit ends the reading.
        if (!r.ok() || qint64(count) * 2 + 2 > r.remaining()) {
            scansOk = false;
            break;
        }
        for (int i = 0; i + 1 < count; i += 2) {
            const qint16 x1 = r.readInt16();
            const qint16 x2 = r.readInt16();
            if (x2 > x1 && scanBottom > scanTop) {
                // The stored right and bottom edges lie just outside the span, so one is taken
                // off: 10 to 20 becomes columns 10 to 19, ten units wide.
                rects.append(QRect(QPoint(x1, scanTop), QPoint(x2 - 1, scanBottom - 1)));
            }
        }
        // A last x without a partner makes no span but must be read, or the repeated count would
        // be taken from the wrong place.
        if (count % 2 != 0) {
            r.readInt16();
        }
        r.readUInt16(); // the count again
        scansOk = r.ok();
    }
    QRegion region;
    // If a scan was damaged or none held a usable span, the rectangles read so far are dropped and
    // the bounding box is used. With an empty box as well, an empty region is stored and keeps the
    // slot.
    if (scansOk && !rects.isEmpty()) {
        region.setRects(rects.constData(), int(rects.size()));
    } else if (right > left && bottom > top) {
        region = QRegion(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    }
    m_objects.insert(region);
}

// The kind of the stored object decides what is replaced. A region becomes the clip at once; an
// unknown index or a placeholder changes nothing.
void WmfPlayer::selectObject(int index) {
    const WmfObject *object = m_objects.find(index);
    if (!object) {
        return;
    }
    if (const auto *pen = std::get_if<WmfPen>(object)) {
        m_dc.pen = *pen;
    } else if (const auto *brush = std::get_if<WmfBrush>(object)) {
        m_dc.brush = *brush;
    } else if (const auto *font = std::get_if<WmfFont>(object)) {
        m_dc.font = *font;
    } else if (const auto *region = std::get_if<QRegion>(object)) {
        setClip(toDeviceRegion(*region));
    }
}

void WmfPlayer::restoreDc(int which) {
    // Saves that were only counted belong to the depth too, so numbers in the file mean the same
    // with or without the limit.
    const qint64 depth = qint64(m_saved.size()) + m_unsavedDepth;
    qint64 pops = 0;
    // A negative number counts back from the latest save and is cut to what exists. At depth 3, -1
    // undoes one save, while 2 undoes 3 - 2 + 1 = 2 and returns to the state of the second save.
    if (which < 0) {
        pops = std::min<qint64>(-qint64(which), depth);
    } else if (which > 0 && which <= depth) {
        // A positive number names a saved state counted from the first SAVEDC.
        pops = depth - which + 1;
    }
    if (pops == 0) {
        return;
    }
    // The saves that were only counted are the newest, so they are used up first. If they cover
    // the whole request, the current state stays, as no copy of an earlier one was kept.
    const qint64 fromUnsaved = std::min(pops, m_unsavedDepth);
    m_unsavedDepth -= fromUnsaved;
    pops -= fromUnsaved;
    if (pops > 0) {
        // The oldest of the states being undone is the one to return to: with three saved and two
        // to undo, entry 1 is copied and entry 0 remains.
        m_dc = m_saved[m_saved.size() - size_t(pops)];
        m_saved.resize(m_saved.size() - size_t(pops));
    }
    // The painter does not know that m_dc was replaced, so the restored clip has to be set again.
    applyClip();
}

// With a frame extent of 800, a first extent of 400 doubles the device scale and the picture keeps
// its size; a second extent of 200 then halves it. The absolute value leaves the sign to the
// extent itself, so a negative one still flips the axis. Both arguments must be non-zero.
void WmfPlayer::setViewportExt(double width, double height) {
    if (!m_dc.viewportExtSet) {
        // The first viewport extent is in the recording device's units, which mean nothing
        // here: rescale so that it keeps the size the frame gave, and let later changes count.
        m_dc.deviceScale.rx() *= std::abs(m_dc.viewportExt.width() / width);
        m_dc.deviceScale.ry() *= std::abs(m_dc.viewportExt.height() / height);
        m_dc.viewportExtSet = true;
    }
    m_dc.viewportExt = QSizeF(width, height);
}

void WmfPlayer::textOut(WmfRecordReader &r) {
    const qint16 count = r.readInt16();
    if (!r.ok() || count <= 0) {
        return;
    }
    const QByteArrayView bytes = r.readBytes(count);
    // The text is padded to a whole number of 16-bit words, and the position follows the padding.
    if (count % 2 != 0) {
        r.skip(1);
    }
    const qint16 y = r.readInt16();
    const qint16 x = r.readInt16();
    if (r.ok()) {
        drawText(QPointF(x, y), bytes, {}, 0, std::nullopt);
    }
}

void WmfPlayer::extTextOut(WmfRecordReader &r) {
    const qint16 y = r.readInt16();
    const qint16 x = r.readInt16();
    const qint16 count = r.readInt16();
    const quint16 options = r.readUInt16();
    if (!r.ok() || count < 0) {
        return;
    }
    std::optional<QRectF> rect;
    // The rectangle is present only when one of these options is set, and its edges run from left
    // to bottom, the reverse of what readBox() reads.
    if (options & (kEtoOpaque | kEtoClipped)) {
        const qint16 left = r.readInt16();
        const qint16 top = r.readInt16();
        const qint16 right = r.readInt16();
        const qint16 bottom = r.readInt16();
        if (!r.ok()) {
            return;
        }
        rect = QRectF(QPointF(left, top), QPointF(right, bottom));
    }
    const QByteArrayView bytes = r.readBytes(count);
    if (!r.ok()) {
        return;
    }
    // The text has already been checked, so a record that ends without the padding byte still
    // draws its characters.
    if (count % 2 != 0) {
        r.skip(1);
    }
    std::vector<qint16> dx;
    // The advances are optional: when they are missing or cut short, dx stays empty and drawText()
    // uses the font's spacing.
    if (r.ok() && r.remaining() >= qsizetype(count) * 2) {
        dx.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            dx.push_back(r.readInt16());
        }
    }
    drawText(QPointF(x, y), bytes, dx, options, rect);
}

void WmfPlayer::arcLike(quint16 function, WmfRecordReader &r) {
    // The end point is stored before the start point. Swapping them would draw the other part of
    // the ellipse.
    const qint16 yEnd = r.readInt16();
    const qint16 xEnd = r.readInt16();
    const qint16 yStart = r.readInt16();
    const qint16 xStart = r.readInt16();
    const LogicalBox box = readBox(r);
    if (!r.ok()) {
        return;
    }
    const QRectF rect = toDeviceRect(box.left, box.top, box.right, box.bottom);
    // ellipseAngle() divides by half the width and half the height.
    if (rect.width() <= 0 || rect.height() <= 0) {
        return;
    }
    const double startAngle = ellipseAngle(rect, toDevice(xStart, yStart));
    const double endAngle = ellipseAngle(rect, toDevice(xEnd, yEnd));
    // Counter-clockwise from the start to the end; equal ends make the whole ellipse.
    double sweep = endAngle - startAngle;
    // Angles lie between -180 and 180, so the difference can be negative: from 90 to -90 gives
    // -180, which becomes a sweep of 180.
    while (sweep <= 0) {
        sweep += 360;
    }
    QPainterPath path;
    if (function == Pie) {
        // Starting at the centre makes arcTo() draw the first straight side, and closing the path
        // draws the second.
        path.moveTo(rect.center());
        path.arcTo(rect, startAngle, sweep);
        path.closeSubpath();
    } else {
        // Moving to the start of the arc first avoids a line to it from the path's origin.
        path.arcMoveTo(rect, startAngle);
        path.arcTo(rect, startAngle, sweep);
        if (function == Chord) {
            path.closeSubpath();
        }
    }
    drawShape(path, function != Arc, true);
}

// The counts of the polygons come first, then the points of them all. Everything goes into one
// path, so the fill rule can make holes where polygons overlap.
void WmfPlayer::polyPolygon(WmfRecordReader &r) {
    const quint16 polygons = r.readUInt16();
    if (!r.ok() || qint64(polygons) * 2 > r.remaining()) {
        return;
    }
    std::vector<int> counts;
    counts.reserve(polygons);
    qint64 total = 0;
    for (int i = 0; i < polygons; ++i) {
        counts.push_back(r.readUInt16());
        total += counts.back();
    }
    // If any points are missing the whole record is dropped, so readPoints() below cannot run
    // short.
    if (total * 4 > r.remaining()) {
        return;
    }
    QPainterPath path;
    path.setFillRule(m_dc.windingFill ? Qt::WindingFill : Qt::OddEvenFill);
    for (const int count : counts) {
        const QPolygonF points = readPoints(r, count);
        // A polygon of a single point draws nothing, but its point has been read, so the next
        // polygon starts at the right place.
        if (points.size() >= 2) {
            path.addPolygon(points);
            path.closeSubpath();
        }
    }
    if (!path.isEmpty()) {
        drawShape(path, true, true);
    }
}

// Handles five bitmap records whose fields differ slightly. The high byte of the function number
// gives the count of fixed parameter words, and three more words hold the size and the function
// itself: a high byte of 11 makes 14 words, and a record of just that length has no bitmap.
void WmfPlayer::dibBlit(quint16 function, quint32 recordWords, WmfRecordReader &r) {
    const quint32 rop = r.readUInt32();
    // The bitmap is absent when the record has just the fixed fields.
    const bool hasBitmap = recordWords != quint32(function >> 8) + 3;
    quint16 usage = 0;
    if (function == StretchDib) {
        usage = r.readUInt16();
    }
    qint16 srcHeight = 0;
    qint16 srcWidth = 0;
    qint16 srcY = 0;
    qint16 srcX = 0;
    if (function == DibBitBlt || function == BitBlt) {
        srcY = r.readInt16();
        srcX = r.readInt16();
        // Without a bitmap the record has an unused word here, which must be passed over to reach
        // the destination fields.
        if (!hasBitmap) {
            r.readInt16();
        }
    } else {
        srcHeight = r.readInt16();
        srcWidth = r.readInt16();
        srcY = r.readInt16();
        srcX = r.readInt16();
        if (!hasBitmap && (function == DibStretchBlt || function == StretchBlt)) {
            r.readInt16();
        }
    }
    const qint16 destHeight = r.readInt16();
    const qint16 destWidth = r.readInt16();
    const qint16 destY = r.readInt16();
    const qint16 destX = r.readInt16();
    if (!r.ok()) {
        return;
    }
    const QRectF dest(destX, destY, destWidth, destHeight);
    if (!hasBitmap) {
        blitWithoutSource(rop, dest);
        return;
    }
    if (rop == NoOperation) {
        return;
    }
    // These operations ignore the source, so the bitmap is not decoded even though it is there.
    if (rop == Blackness || rop == Whiteness || rop == PatCopy || rop == PatInvert ||
        rop == DstInvert) {
        blitWithoutSource(rop, dest);
        return;
    }
    // Measuring needs only the destination, so the work of decoding is saved. The result of
    // admit() does not matter here; it is called for the bounds.
    if (!m_painter) {
        admit(toDeviceRect(destX, destY, destX + destWidth, destY + destHeight));
        return;
    }
    const bool oldBitmap = function == BitBlt || function == StretchBlt;
    const QImage image = oldBitmap ? decodeWmfBitmap16(r.rest(), m_dc.textColor, m_dc.bkColor)
                                   : decodeWmfDib(r.rest(), usage);
    if (image.isNull()) {
        return;
    }
    // These two records have no source size: the copy takes as many bitmap pixels as the
    // destination has units.
    if (function == DibBitBlt || function == BitBlt) {
        srcWidth = destWidth;
        srcHeight = destHeight;
    }
    QRect source(srcX, srcY, std::abs(srcWidth), std::abs(srcHeight));
    // For a bitmap 100 rows high, 30 rows from source row 10 start at 100 - 10 - 30 = 60 counted
    // from the top.
    if (function == StretchDib) {
        // StretchDIBits counts source rows from the bottom of the bitmap.
        source.moveTop(image.height() - srcY - std::abs(srcHeight));
    }
    drawBitmap(rop, dest, source, image);
}

void WmfPlayer::setDibToDev(WmfRecordReader &r) {
    const quint16 usage = r.readUInt16();
    r.readUInt16(); // scan count
    r.readUInt16(); // start scan
    const qint16 srcY = r.readInt16();
    const qint16 srcX = r.readInt16();
    const qint16 height = r.readInt16();
    const qint16 width = r.readInt16();
    const qint16 destY = r.readInt16();
    const qint16 destX = r.readInt16();
    if (!r.ok()) {
        return;
    }
    if (!m_painter) {
        admit(toDeviceRect(destX, destY, destX + width, destY + height));
        return;
    }
    const QImage image = decodeWmfDib(r.rest(), usage);
    if (!image.isNull()) {
        // The record stores one size for both sides. The destination keeps its sign, which
        // drawBitmap() turns into mirroring, while the source rectangle must be positive.
        drawBitmap(SrcCopy, QRectF(destX, destY, width, height),
                   QRect(srcX, srcY, std::abs(width), std::abs(height)), image);
    }
}

// The four region records share their first field; only filling and framing name a brush, and only
// framing has a thickness. A missing region or brush object means that nothing is drawn.
void WmfPlayer::regionRecord(quint16 function, WmfRecordReader &r) {
    const quint16 regionIndex = r.readUInt16();
    quint16 brushIndex = 0;
    qint16 frameHeight = 1;
    qint16 frameWidth = 1;
    if (function == FillRegion || function == FrameRegion) {
        brushIndex = r.readUInt16();
    }
    if (function == FrameRegion) {
        frameHeight = r.readInt16();
        frameWidth = r.readInt16();
    }
    if (!r.ok()) {
        return;
    }
    const WmfObject *regionObject = m_objects.find(regionIndex);
    const auto *logicalRegion = regionObject ? std::get_if<QRegion>(regionObject) : nullptr;
    if (!logicalRegion) {
        return;
    }
    // Painting a region uses the brush selected at the moment; filling and framing replace it
    // below.
    QBrush brush = qtBrush(m_dc.brush);
    if (function == FillRegion || function == FrameRegion) {
        const WmfObject *brushObject = m_objects.find(brushIndex);
        const auto *logicalBrush = brushObject ? std::get_if<WmfBrush>(brushObject) : nullptr;
        if (!logicalBrush) {
            return;
        }
        brush = qtBrush(*logicalBrush);
    }
    QRegion region = toDeviceRegion(*logicalRegion);
    if (function == FrameRegion) {
        const QPointF s = scale();
        // The frame is at least one pixel thick, so it does not vanish when the picture is scaled
        // down.
        const int w = std::clamp(int(std::lround(std::abs(frameWidth * s.x()))), 1, 4096);
        const int h = std::clamp(int(std::lround(std::abs(frameHeight * s.y()))), 1, 4096);
        // A pixel is inside if the region also covers the pixels w to its left and right and h
        // above and below. For a region of 100 by 50 pixels with both at 5, the inner part is 90
        // by 40, and taking it away leaves a border of 5.
        const QRegion inner = region.translated(w, 0) & region.translated(-w, 0) &
                              region.translated(0, h) & region.translated(0, -h);
        region -= inner;
    }
    QPainterPath path;
    path.addRegion(region);
    if (function == InvertRegion) {
        fillDeviceArea(path, QBrush(Qt::white), QPainter::RasterOp_NotDestination);
    } else {
        fillDeviceArea(path, brush);
    }
}

} // namespace platform::wmf
