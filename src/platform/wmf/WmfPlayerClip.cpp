// SPDX-License-Identifier: GPL-3.0-or-later
// The player's clipping and region records: clip rectangles, clip regions, and regions filled,
// framed, painted and inverted.
#include "platform/wmf/WmfConstants.h"
#include "platform/wmf/WmfPlayer.h"
#include "platform/wmf/WmfPlayerSupport.h"
#include "platform/wmf/WmfRecordReader.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace platform::wmf {

void WmfPlayer::clipRect(const WmfRecord &record) {
    WmfRecordReader r(record.params);
    const LogicalBox box = readBox(r);
    if (!r.ok()) {
        return;
    }
    const QRegion rect(toDeviceClipRect(box.left, box.top, box.right, box.bottom));
    // Having no clip means the whole canvas is open, so the first rectangle is combined with the
    // canvas. This gives exclusion something to cut from: with a canvas of columns 0 to 99,
    // excluding 40 to 59 leaves 0 to 39 and 60 to 99.
    const QRegion base = m_dc.clip ? *m_dc.clip : QRegion(m_frame.canvas.toAlignedRect());
    setClip(record.function == IntersectClipRect ? base.intersected(rect) : base.subtracted(rect));
}

void WmfPlayer::offsetClipRegion(const WmfRecord &record) {
    WmfRecordReader r(record.params);
    if (const auto offset = readPoint(r); offset && m_dc.clip) {
        // An offset is a distance, so it is multiplied by the scale and the origin is left out: 10
        // logical units at scale 0.5 move the clip 5 pixels. Without a clip there is nothing to
        // move and the record has no effect.
        const QPointF s = scale();
        // The clamp comes before the cast because converting a double outside int's range is
        // undefined.
        const QPoint shift(int(clampCoordinate(std::round(offset->x() * s.x()))),
                           int(clampCoordinate(std::round(offset->y() * s.y()))));
        setClip(m_dc.clip->translated(shift).intersected(m_frame.canvas.toAlignedRect()));
    }
}

void WmfPlayer::selectClipRegion(const WmfRecord &record) {
    WmfRecordReader r(record.params);
    const quint16 index = r.readUInt16();
    if (!r.ok()) {
        return;
    }
    const WmfObject *object = m_objects.find(index);
    // A region is mapped to device pixels here, once, so later changes to the mapping leave the
    // clip where it is. An index that finds no object, or one of another kind, removes the clip
    // altogether.
    if (const auto *region = object ? std::get_if<QRegion>(object) : nullptr) {
        setClip(toDeviceRegion(*region));
    } else {
        setClip(std::nullopt);
    }
}

void WmfPlayer::regionRecord(const WmfRecord &record) {
    WmfRecordReader r(record.params);
    const quint16 function = record.function;
    // Parameters are read in stored order: region, brush, then frame height before width. Reads
    // past the end yield zero, so the single ok() check below covers them all before an index is
    // used.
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
    // Painting uses the brush of the device context. Filling and framing replace it with the brush
    // named in the record, and draw nothing if that index does not hold a brush.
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
        // The lower bound of 1 keeps a frame visible when scaling makes it thinner than a pixel.
        const int w = std::clamp(int(std::lround(std::abs(frameWidth * s.x()))), 1, 4096);
        const int h = std::clamp(int(std::lround(std::abs(frameHeight * s.y()))), 1, 4096);
        // A pixel is inside when it survives all four shifts. For columns 0 to 99 and w = 2, the
        // shifts cover 2 to 101 and -2 to 97, so 2 to 97 is inner and two columns remain on either
        // side.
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

QRect WmfPlayer::toDeviceClipRect(double left, double top, double right, double bottom) const {
    const QRectF rect = toDeviceRect(left, top, right, bottom);
    const QPoint topLeft(int(std::lround(rect.left())), int(std::lround(rect.top())));
    // QRect's corner constructor includes the bottom right pixel, hence the -1: edges 10.4 and
    // 20.6 round to 10 and 21 and give columns 10 to 20. Neighbours sharing an edge therefore
    // neither overlap nor leave a gap.
    const QPoint bottomRight(int(std::lround(rect.right())) - 1,
                             int(std::lround(rect.bottom())) - 1);
    return QRect(topLeft, bottomRight).intersected(m_frame.canvas.toAlignedRect());
}

QRegion WmfPlayer::toDeviceRegion(const QRegion &logical) const {
    QVector<QRect> rects;
    rects.reserve(logical.rectCount());
    for (const QRect &rect : logical) {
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

void WmfPlayer::applyClip() {
    if (!m_painter) {
        return;
    }
    if (m_dc.clip) {
        m_painter->setClipRegion(*m_dc.clip);
    } else {
        // Clipping is switched off rather than given an empty region, which would hide everything
        // drawn afterwards.
        m_painter->setClipping(false);
    }
}

void WmfPlayer::setClip(std::optional<QRegion> clip) {
    // The clip is stored before applyClip() reads it, which keeps the painter in step with the
    // device context.
    m_dc.clip = std::move(clip);
    applyClip();
}

} // namespace platform::wmf
