// SPDX-License-Identifier: GPL-3.0-or-later
// The player's clipping and region records: clip rectangles, regions and paths combined and
// handed to Qt, and regions filled, framed, painted and inverted.
#include "picture/emf/EmfConstants.h"
#include "picture/emf/EmfPlayer.h"
#include "picture/emf/EmfPlayerSupport.h"
#include "picture/emf/EmfRecord.h"
#include "picture/metafile/Reader.h"
#include "picture/metafile/Region.h"

#include <QPainter>

namespace picture::emf {

std::optional<QRegion> EmfPlayer::regionFromData(QByteArrayView data, const QTransform &toOutput) {
    const std::optional<std::vector<QRectF>> rects = readRegionData(data);
    if (!rects) {
        return std::nullopt;
    }
    std::vector<QRect> pixels;
    pixels.reserve(rects->size());
    for (const QRectF &rect : *rects) {
        pixels.push_back(toPixelRect(rect, toOutput, m_setup.canvas));
    }
    return uniteRects(std::move(pixels), m_budget);
}

QRegion EmfPlayer::clipOrCanvas() const {
    return m_dc.clipRegion ? *m_dc.clipRegion : QRegion(m_setup.canvas);
}

void EmfPlayer::combineClip(const QRegion &region, quint32 mode) {
    if (m_dc.clipPath && mode != kRgnAnd && mode != kRgnCopy) {
        // A clip path joins region arithmetic as the pixels it covers.
        const QRegion covered = pathRegion(*m_dc.clipPath, m_setup.canvas);
        m_dc.clipRegion = clipOrCanvas().intersected(covered);
        m_dc.clipPath.reset();
    }
    const QRegion base = clipOrCanvas();
    if (!m_budget.spend((qint64(base.rectCount()) + region.rectCount()) * EmfCost::kRegionRect)) {
        return;
    }
    QRegion result;
    switch (mode) {
    case kRgnAnd:
        result = base.intersected(region);
        break;
    case kRgnOr:
        if (!m_dc.clipRegion) {
            return; // the whole canvas already
        }
        result = base.united(region);
        break;
    case kRgnXor:
        result = base.xored(region);
        break;
    case kRgnDiff:
        result = base.subtracted(region);
        break;
    case kRgnCopy:
        result = region;
        m_dc.clipPath.reset();
        break;
    default:
        return;
    }
    // A region too intricate to hand over clips by its bounding box instead.
    if (!regionIsSimpleEnough(result)) {
        result = QRegion(result.boundingRect());
    }
    m_dc.clipRegion = result;
    applyClip();
}

void EmfPlayer::clipPathRecord(quint32 mode) {
    QPainterPath path = m_path;
    path.setFillRule(m_dc.windingFill ? Qt::WindingFill : Qt::OddEvenFill);
    m_path = QPainterPath();
    m_pathVertices.clear();
    if (!m_budget.spend(qint64(path.elementCount()) * EmfCost::kRegionRect)) {
        return;
    }
    if (mode == kRgnCopy) {
        m_dc.clipRegion.reset();
        m_dc.clipPath = path;
    } else if (mode == kRgnAnd) {
        if (m_dc.clipPath) {
            // Path arithmetic grows with the product of the two outlines.
            if (!m_budget.spend(qint64(m_dc.clipPath->elementCount()) * path.elementCount() * 4)) {
                return;
            }
            m_dc.clipPath = m_dc.clipPath->intersected(path);
        } else {
            m_dc.clipPath = path;
        }
    } else {
        const QRegion covered = pathRegion(path, m_setup.canvas);
        combineClip(regionIsSimpleEnough(covered) ? covered : QRegion(covered.boundingRect()),
                    mode);
        return;
    }
    applyClip();
}

void EmfPlayer::applyClip() {
    if (m_dc.clipRegion) {
        m_painter.setClipRegion(*m_dc.clipRegion);
    } else {
        m_painter.setClipRect(m_setup.canvas);
    }
    if (m_dc.clipPath) {
        // Qt sets a clip path up at once, drawn through or not: every hand-over is paid for,
        // in every playback, or a file that brings one back again and again (by RESTOREDC,
        // say) keeps the program busy without drawing anything.
        if (m_budget.spend(clipSetUpCost())) {
            m_painter.setClipPath(*m_dc.clipPath, Qt::IntersectClip);
        }
        m_clipSetUpPending = false;
        return;
    }
    m_clipSetUpPending = true;
}

qint64 EmfPlayer::clipSetUpCost() const {
    // Qt sets a region up when it is first drawn through, a path when it is handed over; a
    // region's cost grows with its rectangles and the canvas height, a path's with its
    // elements and the height.
    const qint64 height = std::max(m_setup.canvas.height(), 1);
    qint64 cost = 0;
    if (m_dc.clipRegion && m_dc.clipRegion->rectCount() > 1) {
        cost += qint64(m_dc.clipRegion->rectCount()) * height / 4;
    }
    if (m_dc.clipPath) {
        cost += qint64(m_dc.clipPath->elementCount()) * height * 8;
    }
    return cost;
}

// [MS-EMF] 2.3.5 EMR_FILLRGN, EMR_FRAMERGN, EMR_PAINTRGN; [MS-EMF] 2.3 EMR_INVERTRGN
void EmfPlayer::regionRecord(const EmfRecord &record) {
    metafile::Reader r(record.params());
    r.readRectL(); // bounds
    const quint32 size = r.readUInt32();
    quint32 brushIndex = 0;
    QPoint stroke(1, 1);
    if (record.type == EmrFillRgn || record.type == EmrFrameRgn) {
        brushIndex = r.readUInt32();
    }
    if (record.type == EmrFrameRgn) {
        stroke = r.readPointL();
    }
    if (!r.ok()) {
        return;
    }
    // The region of a drawing record is in logical units.
    if (!transformUsable()) {
        return;
    }
    std::optional<QRegion> region =
        regionFromData(record.part(quint32(8 + r.position()), size), m_transform);
    if (!region) {
        return;
    }
    QBrush brush = outputBrush(m_dc.brush);
    if (brushIndex != 0) {
        std::optional<metafile::Object> stock;
        const metafile::Object *object = nullptr;
        if (brushIndex & kStockObjectFlag) {
            stock = stockObject(brushIndex);
            object = stock ? &*stock : nullptr;
        } else {
            object = m_objects.find(brushIndex);
        }
        const auto *logical = object ? std::get_if<metafile::Brush>(object) : nullptr;
        if (!logical) {
            return;
        }
        brush = outputBrush(*logical);
    }
    if (record.type == EmrFrameRgn) {
        const double sx = lengthOf(QPointF(1, 0));
        const double sy = lengthOf(QPointF(0, 1));
        const int w = std::clamp(checkedInt(std::abs(double(stroke.x())) * sx, 1), 1, 4096);
        const int h = std::clamp(checkedInt(std::abs(double(stroke.y())) * sy, 1), 1, 4096);
        if (!m_budget.spend(qint64(region->rectCount()) * 8 * EmfCost::kRegionRect)) {
            return;
        }
        const QRegion inner = region->translated(w, 0) & region->translated(-w, 0) &
                              region->translated(0, h) & region->translated(0, -h);
        *region -= inner;
    }
    if (record.type == EmrInvertRgn) {
        fillRegion(*region, QBrush(Qt::white), QPainter::RasterOp_NotDestination);
    } else {
        fillRegion(*region, brush, -1);
    }
}

// [MS-EMF] 2.3.2 EMR_INTERSECTCLIPRECT, EMR_EXCLUDECLIPRECT
void EmfPlayer::clipRect(const EmfRecord &record) {
    metafile::Reader r(record.params());
    const metafile::RectL box = r.readRectL();
    if (!r.ok() || !transformUsable()) {
        return;
    }
    const QRectF logical(QPointF(box.left, box.top), QPointF(box.right, box.bottom));
    const QRect rect = toPixelRect(logical.normalized(), m_transform, m_setup.canvas);
    combineClip(QRegion(rect), record.type == EmrIntersectClipRect ? kRgnAnd : kRgnDiff);
}

// [MS-EMF] 2.3.2 EMR_OFFSETCLIPRGN
void EmfPlayer::offsetClip(const EmfRecord &record) {
    metafile::Reader r(record.params());
    const QPoint offset = r.readPointL();
    if (!r.ok() || !transformUsable()) {
        return;
    }
    const QPointF shift = m_transform.map(QPointF(offset)) - m_transform.map(QPointF(0, 0));
    if (m_dc.clipRegion) {
        const QPoint pixels(checkedInt(shift.x()), checkedInt(shift.y()));
        m_dc.clipRegion = m_dc.clipRegion->translated(pixels).intersected(m_setup.canvas);
    }
    if (m_dc.clipPath) {
        m_dc.clipPath->translate(clampCoordinate(shift.x()), clampCoordinate(shift.y()));
    }
    applyClip();
}

// [MS-EMF] 2.3.2 EMR_SETMETARGN
void EmfPlayer::setMetaRegion(const EmfRecord &) {
    m_dc.clipRegion.reset();
    m_dc.clipPath.reset();
    applyClip();
}

// [MS-EMF] 2.3.2 EMR_EXTSELECTCLIPRGN
void EmfPlayer::selectClipRegion(const EmfRecord &record) {
    metafile::Reader r(record.params());
    const quint32 size = r.readUInt32();
    const quint32 mode = r.readUInt32();
    if (!r.ok()) {
        return;
    }
    if (mode == kRgnCopy && size == 0) {
        m_dc.clipRegion.reset();
        m_dc.clipPath.reset();
        applyClip();
        return;
    }
    // A clip region is in the reference device's pixels, outside the logical mapping.
    if (const std::optional<QRegion> region =
            regionFromData(record.part(16, size), m_dc.referenceToOutput)) {
        combineClip(*region, mode);
    }
}

// [MS-EMF] 2.3.2 EMR_SELECTCLIPPATH
void EmfPlayer::selectClipPath(const EmfRecord &record) {
    metafile::Reader r(record.params());
    const quint32 mode = r.readUInt32();
    if (r.ok() && !m_inPath) {
        clipPathRecord(mode);
    }
}

} // namespace picture::emf
