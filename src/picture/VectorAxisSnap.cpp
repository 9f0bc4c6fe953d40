// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/VectorAxisSnap.h"

#include "picture/Twips.h"
#include "picture/VectorSnap.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace picture {

namespace {

// A filled bar at most this thick is a line drawn as a shape (metafiles draw thick axes so).
constexpr double kMaxBarThickness = 4.0;
// Two lines meet where their ends come within this of each other's centre line, beyond the
// half of their widths.
constexpr double kMeetSlack = 1.0;

// A horizontal or vertical drawn line: `at` is its y (horizontal) or x (vertical), from `low`
// to `high` along it.
struct AxisLine {
    double at = 0;
    double low = 0;
    double high = 0;
    double halfWidth = 0;
};

struct AxisLines {
    std::vector<AxisLine> horizontal;
    std::vector<AxisLine> vertical;
};

void addSegment(AxisLines &lines, QPointF a, QPointF b, double halfWidth) {
    const double dx = std::abs(b.x() - a.x());
    const double dy = std::abs(b.y() - a.y());
    if (dx == 0 && dy == 0) {
        return;
    }
    if (dy <= 1e-9 * dx) {
        lines.horizontal.push_back(
            {(a.y() + b.y()) / 2, std::min(a.x(), b.x()), std::max(a.x(), b.x()), halfWidth});
    } else if (dx <= 1e-9 * dy) {
        lines.vertical.push_back(
            {(a.x() + b.x()) / 2, std::min(a.y(), b.y()), std::max(a.y(), b.y()), halfWidth});
    }
}

// A filled axis-aligned box thin in one direction: its middle line along the other.
bool addBar(AxisLines &lines, const DrawnShape &shape) {
    const QRectF &b = shape.bounds;
    if (shape.figures.size() != 1 || std::min(b.width(), b.height()) > kMaxBarThickness ||
        std::max(b.width(), b.height()) < 2 * std::min(b.width(), b.height())) {
        return false;
    }
    // Only a box: every point on the bounds' corners.
    for (const QPointF &p : shape.figures.front()) {
        if ((p.x() != b.left() && p.x() != b.right()) ||
            (p.y() != b.top() && p.y() != b.bottom())) {
            return false;
        }
    }
    if (b.width() >= b.height()) {
        lines.horizontal.push_back({b.center().y(), b.left(), b.right(), b.height() / 2});
    } else {
        lines.vertical.push_back({b.center().x(), b.top(), b.bottom(), b.width() / 2});
    }
    return true;
}

AxisLines axisLines(const VectorFeatures &features) {
    AxisLines lines;
    for (const DrawnShape &shape : features.shapes) {
        if (shape.kind == DrawnShape::Kind::Text || shape.kind == DrawnShape::Kind::Ellipse) {
            continue;
        }
        if (shape.filled && addBar(lines, shape)) {
            continue;
        }
        if (!shape.stroked) {
            continue;
        }
        const double halfWidth = std::max(shape.penWidth, 1.0) / 2;
        for (const std::vector<QPointF> &figure : shape.figures) {
            for (std::size_t i = 0; i + 1 < figure.size(); ++i) {
                addSegment(lines, figure[i], figure[i + 1], halfWidth);
            }
            if (shape.closed && figure.size() > 2) {
                addSegment(lines, figure.back(), figure.front(), halfWidth);
            }
        }
    }
    return lines;
}

// The nearest line across from position within radius, with the position along it inside
// its extent (give or take the radius). `across` is the position's coordinate across the lines,
// `along` the one along them.
const AxisLine *nearestLine(const std::vector<AxisLine> &lines, double across, double along,
                            double radius, double *distance) {
    const AxisLine *best = nullptr;
    *distance = std::numeric_limits<double>::infinity();
    for (const AxisLine &line : lines) {
        const double d = std::abs(line.at - across);
        if (d <= radius && d < *distance && along >= line.low - radius &&
            along <= line.high + radius) {
            best = &line;
            *distance = d;
        }
    }
    return best;
}

// The line across `line` nearest to the position along it that meets it, within radius.
const AxisLine *nearestMeeting(const std::vector<AxisLine> &across, const AxisLine &line,
                               double along, double radius) {
    const AxisLine *best = nullptr;
    double bestDistance = std::numeric_limits<double>::infinity();
    for (const AxisLine &other : across) {
        const double d = std::abs(other.at - along);
        const double reach = other.halfWidth + line.halfWidth + kMeetSlack;
        const bool meets = line.at >= other.low - reach && line.at <= other.high + reach &&
                           other.at >= line.low - reach && other.at <= line.high + reach;
        if (meets && d <= radius && d < bestDistance) {
            best = &other;
            bestDistance = d;
        }
    }
    return best;
}

} // namespace

std::optional<QPointF> snapVectorAxisEnd(const VectorFeatures &features, QPointF positionTwips,
                                         double radiusPixels) {
    if (features.shapes.empty()) {
        return snapVector(features, positionTwips, radiusPixels);
    }
    const QPointF p = positionTwips / kTwipsPerPixel;
    const AxisLines lines = axisLines(features);
    double horizontalDistance = 0;
    double verticalDistance = 0;
    const AxisLine *horizontal =
        nearestLine(lines.horizontal, p.y(), p.x(), radiusPixels, &horizontalDistance);
    const AxisLine *vertical =
        nearestLine(lines.vertical, p.x(), p.y(), radiusPixels, &verticalDistance);
    if (!horizontal && !vertical) {
        return std::nullopt;
    }
    // The nearer line is the one the position is on; a line across it that meets it in reach
    // gives the crossing.
    QPointF snapped = p;
    if (horizontal && (!vertical || horizontalDistance <= verticalDistance)) {
        snapped.setY(horizontal->at);
        if (const AxisLine *tick =
                nearestMeeting(lines.vertical, *horizontal, p.x(), radiusPixels)) {
            snapped.setX(tick->at);
        }
    } else {
        snapped.setX(vertical->at);
        if (const AxisLine *tick =
                nearestMeeting(lines.horizontal, *vertical, p.y(), radiusPixels)) {
            snapped.setY(tick->at);
        }
    }
    return QPointF(snapped.x() * kTwipsPerPixel, snapped.y() * kTwipsPerPixel);
}

} // namespace picture
