// SPDX-License-Identifier: GPL-3.0-or-later
// The player's clipping and region records: clip rectangles, clip regions, and regions filled,
// framed, painted and inverted.
#include "picture/metafile/Reader.h"
#include "picture/metafile/Region.h"
#include "picture/wmf/WmfConstants.h"
#include "picture/wmf/WmfPlayer.h"
#include "picture/wmf/WmfPlayerSupport.h"
#include "picture/wmf/WmfRecord.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace picture::wmf {

// [MS-WMF] 2.3.5 META_INTERSECTCLIPRECT, META_EXCLUDECLIPRECT
void WmfPlayer::clipRect(const WmfRecord &record) {
    metafile::Reader r(record.params);
    const LogicalBox box = readBox(r);
    if (!r.ok()) {
        return;
    }
    const QRegion rect(toOutputClipRect(box.left, box.top, box.right, box.bottom));
    const QRegion base =
        m_dc.clipRegion ? *m_dc.clipRegion : QRegion(m_frame.canvas.toAlignedRect());
    if (!spend((base.rectCount() + 1) * kRegionRectCost)) {
        return;
    }
    setClip(record.function == IntersectClipRect ? base.intersected(rect) : base.subtracted(rect));
}

// [MS-WMF] 2.3.5 META_OFFSETCLIPRGN
void WmfPlayer::offsetClipRegion(const WmfRecord &record) {
    metafile::Reader r(record.params);
    const auto offset = readPoint(r);
    if (!offset || !m_dc.clipRegion || !spend(m_dc.clipRegion->rectCount() * kRegionRectCost)) {
        return;
    }
    const QPointF s = scale();
    const int limit = int(kMaxMetafileCoordinate);
    const QPoint shift(boundedInt(offset->x() * s.x(), -limit, limit),
                       boundedInt(offset->y() * s.y(), -limit, limit));
    setClip(m_dc.clipRegion->translated(shift).intersected(m_frame.canvas.toAlignedRect()));
}

// [MS-WMF] 2.3.4.9 META_SELECTCLIPREGION
void WmfPlayer::selectClipRegion(const WmfRecord &record) {
    metafile::Reader r(record.params);
    const quint16 index = r.readUInt16();
    if (!r.ok()) {
        return;
    }
    const metafile::Object *object = m_objects.find(index);
    if (const auto *region = object ? std::get_if<QRegion>(object) : nullptr) {
        setClip(toOutputRegion(*region));
    } else {
        setClip(std::nullopt);
    }
}

// [MS-WMF] 2.3.3.6 META_FILLREGION, 2.3.3.8 META_FRAMEREGION, 2.3.3.9 META_INVERTREGION,
// 2.3.3.11 META_PAINTREGION
void WmfPlayer::regionRecord(const WmfRecord &record) {
    metafile::Reader r(record.params);
    const quint16 function = record.function;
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
    const metafile::Object *regionObject = m_objects.find(regionIndex);
    const auto *logicalRegion = regionObject ? std::get_if<QRegion>(regionObject) : nullptr;
    if (!logicalRegion) {
        return;
    }
    QBrush brush = outputBrush(m_dc.brush);
    if (function == FillRegion || function == FrameRegion) {
        const metafile::Object *brushObject = m_objects.find(brushIndex);
        const auto *logicalBrush =
            brushObject ? std::get_if<metafile::Brush>(brushObject) : nullptr;
        if (!logicalBrush) {
            return;
        }
        brush = outputBrush(*logicalBrush);
    }
    std::optional<QRegion> region = toOutputRegion(*logicalRegion);
    if (!region) {
        return;
    }
    if (function == FrameRegion) {
        // Four shifted copies and their intersections.
        if (!spend(region->rectCount() * 8 * kRegionRectCost)) {
            return;
        }
        const QPointF s = scale();
        const int w = boundedInt(std::abs(frameWidth * s.x()), 1, 4096);
        const int h = boundedInt(std::abs(frameHeight * s.y()), 1, 4096);
        const QRegion inner = region->translated(w, 0) & region->translated(-w, 0) &
                              region->translated(0, h) & region->translated(0, -h);
        *region -= inner;
    }
    if (!spend(region->rectCount() * kRegionFillRectCost)) {
        return;
    }
    QPainterPath path;
    path.addRegion(*region);
    if (function == InvertRegion) {
        fillOutputArea(path, QBrush(Qt::white), QPainter::RasterOp_NotDestination);
    } else {
        fillOutputArea(path, brush);
    }
}

QRect WmfPlayer::toOutputClipRect(double left, double top, double right, double bottom) const {
    const QRectF rect = toOutputRect(left, top, right, bottom);
    const int limit = int(kMaxMetafileCoordinate);
    const QPoint topLeft(boundedInt(rect.left(), -limit, limit),
                         boundedInt(rect.top(), -limit, limit));
    const QPoint bottomRight(boundedInt(rect.right(), -limit, limit) - 1,
                             boundedInt(rect.bottom(), -limit, limit) - 1);
    return QRect(topLeft, bottomRight).intersected(m_frame.canvas.toAlignedRect());
}

std::optional<QRegion> WmfPlayer::toOutputRegion(const QRegion &logical) {
    // Mapping may turn the rectangles' order around (a y axis pointing up reverses the bands),
    // so the output region is built anew rather than from the rectangles in their old order.
    std::vector<QRect> rects;
    rects.reserve(size_t(logical.rectCount()));
    for (const QRect &rect : logical) {
        rects.push_back(
            toOutputClipRect(rect.left(), rect.top(), rect.right() + 1, rect.bottom() + 1));
    }
    return uniteRegion(std::move(rects));
}

std::optional<QRegion> WmfPlayer::uniteRegion(std::vector<QRect> rects) {
    std::optional<QRegion> region = metafile::uniteRects(std::move(rects), m_budget);
    if (m_budget.exhausted() || m_budget.stopped()) {
        m_stop = true;
    }
    // A region too complex to clip with is not used at all, for clipping or filling.
    if (region && !regionIsSimpleEnough(*region)) {
        region.reset();
    }
    return region;
}

void WmfPlayer::applyClip() {
    m_clipRects = m_dc.clipRegion ? m_dc.clipRegion->rectCount() : 0;
    m_clipSpans = m_dc.clipRegion ? regionSpans(*m_dc.clipRegion) : 0;
    if (!m_painter) {
        return;
    }
    if (m_dc.clipRegion) {
        // Handed to Qt only when something is drawn with it (see admit()): files change the
        // clip far more often than they draw, and each change costs Qt a pass over its rows.
        m_clipSetUpPending = true;
    } else if (m_frame.clipToCanvas) {
        m_clipSetUpPending = false;
        m_painter->setClipRect(m_frame.canvas);
    } else {
        m_clipSetUpPending = false;
        m_painter->setClipping(false);
    }
}

void WmfPlayer::setClip(std::optional<QRegion> clip) {
    // A clip too complex for Qt is not used: drawing goes on without a clip until the next
    // clip record, rather than risking the raster engine's clip buffers.
    if (clip && !regionIsSimpleEnough(*clip)) {
        clip.reset();
    }
    m_dc.clipRegion = std::move(clip);
    applyClip();
}

} // namespace picture::wmf
