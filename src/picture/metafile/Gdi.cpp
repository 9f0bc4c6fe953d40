// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/metafile/Gdi.h"

#include "picture/PictureLimits.h"

#include <QtMath>
#include <algorithm>
#include <cmath>

namespace picture::metafile {

namespace {

// Qt's counterparts of the Windows hatch, pen style, end cap and join numbers, in the order
// Windows numbers them.
constexpr std::array kHatchStyles{Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                  Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
constexpr std::array kPenStyles{Qt::SolidLine, Qt::DashLine, Qt::DotLine, Qt::DashDotLine,
                                Qt::DashDotDotLine};
// Indexed by the style's cap field once shifted down to start at 0, as the joins are by theirs.
constexpr std::array kPenCaps{Qt::RoundCap, Qt::SquareCap, Qt::FlatCap};
constexpr std::array kPenJoins{Qt::RoundJoin, Qt::BevelJoin, Qt::MiterJoin};

// The parametric angle, in degrees as Qt counts them, of the point where the ray from the
// centre through `point` leaves the ellipse inscribed in `rect`.
double ellipseAngle(const QRectF &rect, const QPointF &point) {
    const QPointF d = point - rect.center();
    // Dividing by the half axes turns the ellipse into a unit circle, and negating y makes angles
    // grow counter-clockwise although y points down. In a 200 by 100 box at the origin, the point
    // (100, 0) gives atan2(1, 0), which is 90 degrees.
    return qRadiansToDegrees(std::atan2(-d.y() / (rect.height() / 2), d.x() / (rect.width() / 2)));
}

} // namespace

bool drawsWithoutSource(quint32 rasterOp) {
    return rasterOp == Blackness || rasterOp == Whiteness || rasterOp == PatCopy ||
           rasterOp == PatInvert || rasterOp == DstInvert;
}

QColor colorRef(quint32 value) {
    // Red is in the lowest byte and the top byte is ignored: 0x000080FF gives red 255, green 128,
    // blue 0.
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

Qt::BrushStyle hatchStyle(quint32 hatch) {
    return pick(kHatchStyles, hatch, Qt::DiagCrossPattern);
}

void applyPenStyle(QPen &pen, quint32 style) {
    // PenNull is 5, past the end of this five-entry table, and so comes out solid: an invisible
    // pen has to be handled apart from this function.
    pen.setStyle(pick(kPenStyles, style & PenStyleMask, Qt::SolidLine));
    // A style of 0x0200 gives index 2, the flat cap.
    pen.setCapStyle(pick(kPenCaps, (style & PenCapMask) >> 8, Qt::RoundCap));
    pen.setJoinStyle(pick(kPenJoins, (style & PenJoinMask) >> 12, Qt::RoundJoin));
}

std::optional<QPainter::CompositionMode> rop2Composition(quint32 rop2, QPen &pen, QBrush &brush) {
    switch (rop2) {
    case Rop2Black:
    case Rop2White: {
        const QColor color = rop2 == Rop2Black ? QColor(Qt::black) : QColor(Qt::white);
        pen.setColor(color);
        // A null brush must stay null, or an unfilled shape would be filled; a hatch or pattern
        // becomes solid.
        if (brush.style() != Qt::NoBrush) {
            brush = QBrush(color);
        }
        return QPainter::CompositionMode_SourceOver;
    }
    case Rop2Not:
        return QPainter::RasterOp_NotDestination;
    case Rop2XorPen:
        return QPainter::RasterOp_SourceXorDestination;
    case Rop2MaskPen:
        return QPainter::RasterOp_SourceAndDestination;
    case Rop2Nop:
        return std::nullopt;
    case Rop2MergePen:
        return QPainter::RasterOp_SourceOrDestination;
    // Rop2CopyPen and the operations not listed paint normally.
    default:
        return QPainter::CompositionMode_SourceOver;
    }
}

bool isFiniteRect(const QRectF &rect) {
    return std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
           std::isfinite(rect.height());
}

double clampCoordinate(double value) {
    if (!std::isfinite(value)) {
        return 0;
    }
    return std::clamp(value, -kMaxMetafileCoordinate, kMaxMetafileCoordinate);
}

int boundedInt(double value, int low, int high) {
    // std::clamp lets NaN through, and converting NaN to int is undefined.
    if (std::isnan(value)) {
        value = 0;
    }
    // Clamping comes before the conversion so that infinities and huge values fit an int; infinity
    // within [0, 10] gives 10.
    return int(std::round(std::clamp(value, double(low), double(high))));
}

QPainterPath arcPath(const QRectF &rect, const QPointF &start, const QPointF &end, ArcKind kind,
                     bool clockwise, std::optional<QPointF> from) {
    const double startAngle = ellipseAngle(rect, start);
    const double endAngle = ellipseAngle(rect, end);
    // Both angles lie within -180 to 180, so at most two turns are added or taken below. From 90
    // to 0 the difference is -90, which becomes 270 counter-clockwise and stays -90 clockwise.
    // Equal ends give 0, which the loops turn into a full 360 either way.
    double sweep = endAngle - startAngle;
    if (clockwise) {
        while (sweep >= 0) {
            sweep -= 360;
        }
    } else {
        while (sweep <= 0) {
            sweep += 360;
        }
    }
    QPainterPath path;
    if (kind == ArcKind::Pie) {
        path.moveTo(rect.center());
        // The current point is the centre, so arcTo first draws the radius to the arc's start;
        // closing the subpath draws the other one back.
        path.arcTo(rect, startAngle, sweep);
        path.closeSubpath();
    } else {
        // Moves to the arc's start without drawing, which also makes that point available to the
        // connecting line below.
        path.arcMoveTo(rect, startAngle);
        if (from) {
            QPainterPath line(*from);
            line.lineTo(path.currentPosition());
            // The path is replaced, not extended, so that it starts at `from` and the arc
            // continues the same subpath.
            path = line;
        }
        path.arcTo(rect, startAngle, sweep);
        if (kind == ArcKind::Chord) {
            path.closeSubpath();
        }
    }
    return path;
}

QPainterPath boxPath(BoxShape shape, const QRectF &box, double xRadius, double yRadius) {
    QPainterPath path;
    switch (shape) {
    case BoxShape::Rectangle:
        path.addRect(box);
        break;
    case BoxShape::Ellipse:
        path.addEllipse(box);
        break;
    case BoxShape::RoundRect:
        // The radii are lengths in the box's own units, Qt's default, not percentages.
        path.addRoundedRect(box, xRadius, yRadius);
        break;
    }
    return path;
}

} // namespace picture::metafile
