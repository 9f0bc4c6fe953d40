// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/VectorMarkers.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace picture {

namespace {

// Narrowest a marker may be against its length (minor over major axis of its figure): a square,
// a circle, a diamond or a star is 1, a 3 px line's 10 px piece 0.3.
constexpr double kMinMarkerRoundness = 0.5;
// A group of strokes is looked at in runs of at most this many (a star has four or five).
constexpr std::size_t kMaxStrokesInGroup = 12;
// Strokes of a cross meet inside them, away from their ends: a chain of segments meeting at
// their ends is a line.
constexpr double kCrossingInside = 0.15;
// How far a stroke may pass from the crossing of the others and still be one of the group.
constexpr double kCrossingTolerance = 1e-3;
// Markers met again this soon with the same centre are one drawn twice (a fill, then its
// outline).
constexpr std::size_t kRepeatLookBack = 4;

bool smallBox(const QRectF &box) {
    return box.width() <= kMaxMarkerSide && box.height() <= kMaxMarkerSide;
}

// Area, centroid and second moments of a closed figure (the polygon through its vertices).
struct Moments {
    double area = 0;
    QPointF centroid;
    double xx = 0, yy = 0, xy = 0; // central second moments
};

std::optional<Moments> figureMoments(const std::vector<QPointF> &figure) {
    if (figure.size() < 3) {
        return std::nullopt;
    }
    // About the first vertex, so large coordinates lose no precision in the products.
    const QPointF origin = figure.front();
    double a = 0, cx = 0, cy = 0, ixx = 0, iyy = 0, ixy = 0;
    for (std::size_t i = 0; i < figure.size(); ++i) {
        const QPointF p = figure[i] - origin;
        const QPointF q = figure[(i + 1) % figure.size()] - origin;
        const double c = p.x() * q.y() - q.x() * p.y();
        a += c;
        cx += (p.x() + q.x()) * c;
        cy += (p.y() + q.y()) * c;
        ixx += (p.x() * p.x() + p.x() * q.x() + q.x() * q.x()) * c;
        iyy += (p.y() * p.y() + p.y() * q.y() + q.y() * q.y()) * c;
        ixy += (p.x() * q.y() + 2 * p.x() * p.y() + 2 * q.x() * q.y() + q.x() * p.y()) * c;
    }
    a /= 2;
    if (!(std::abs(a) > 1e-12) || !std::isfinite(a)) {
        return std::nullopt;
    }
    Moments m;
    m.area = std::abs(a);
    const double mx = cx / (6 * a);
    const double my = cy / (6 * a);
    m.centroid = origin + QPointF(mx, my);
    m.xx = ixx / 12 / a - mx * mx;
    m.yy = iyy / 12 / a - my * my;
    m.xy = ixy / 24 / a - mx * my;
    return m;
}

// Minor over major axis of a figure of these central moments.
double roundness(double xx, double yy, double xy) {
    const double mean = (xx + yy) / 2;
    const double spread = std::hypot((xx - yy) / 2, xy);
    const double major = mean + spread;
    const double minor = mean - spread;
    if (!(major > 0) || minor < 0) {
        return 0;
    }
    return std::sqrt(minor / major);
}

QRectF withPen(const DrawnShape &shape) {
    const double half = shape.stroked ? std::max(shape.penWidth, 1.0) / 2 : 0.0;
    return shape.bounds.adjusted(-half, -half, half, half);
}

// The marker a closed shape is, if it is one.
std::optional<VectorMarker> closedMarker(const DrawnShape &shape) {
    if (shape.kind == DrawnShape::Kind::Text || !(shape.closed || shape.filled) ||
        !smallBox(shape.bounds) || shape.figures.empty()) {
        return std::nullopt;
    }
    VectorMarker marker;
    marker.bounds = withPen(shape);
    marker.colour = shape.filled ? shape.brush : shape.pen;
    marker.object = shape.object;
    if (shape.kind == DrawnShape::Kind::Rectangle || shape.kind == DrawnShape::Kind::Ellipse) {
        const double w = shape.bounds.width();
        const double h = shape.bounds.height();
        if (!(w > 0 && h > 0) || std::min(w, h) < kMinMarkerRoundness * std::max(w, h)) {
            return std::nullopt;
        }
        marker.centre = shape.bounds.center();
        return marker;
    }
    // Of several figures (a ring, a shape with a hole), the largest is the outline.
    std::optional<Moments> outline;
    for (const std::vector<QPointF> &figure : shape.figures) {
        const std::optional<Moments> m = figureMoments(figure);
        if (m && (!outline || m->area > outline->area)) {
            outline = m;
        }
    }
    if (!outline || roundness(outline->xx, outline->yy, outline->xy) < kMinMarkerRoundness) {
        return std::nullopt;
    }
    marker.centre = outline->centroid;
    return marker;
}

struct Stroke {
    QPointF a;
    QPointF b;
};

// The straight strokes of an open, unfilled shape, or nothing when it draws anything else.
std::optional<std::vector<Stroke>> strokesOf(const DrawnShape &shape) {
    if (!shape.stroked || shape.filled || shape.closed || shape.kind == DrawnShape::Kind::Text ||
        !smallBox(shape.bounds) || shape.figures.empty()) {
        return std::nullopt;
    }
    std::vector<Stroke> strokes;
    for (const std::vector<QPointF> &figure : shape.figures) {
        if (figure.size() != 2 || figure[0] == figure[1]) {
            return std::nullopt;
        }
        strokes.push_back({figure[0], figure[1]});
    }
    return strokes;
}

// The one point all strokes pass through, inside each of them, or nothing.
std::optional<QPointF> crossing(const std::vector<Stroke> &strokes, std::size_t first,
                                std::size_t last) {
    // Least squares of the distances to the strokes' lines, about the first stroke's start.
    const QPointF origin = strokes[first].a;
    double sxx = 0, sxy = 0, syy = 0, bx = 0, by = 0;
    for (std::size_t i = first; i < last; ++i) {
        const QPointF d = strokes[i].b - strokes[i].a;
        const double length = std::hypot(d.x(), d.y());
        const double nx = -d.y() / length;
        const double ny = d.x() / length;
        const QPointF a = strokes[i].a - origin;
        const double c = nx * a.x() + ny * a.y();
        sxx += nx * nx;
        sxy += nx * ny;
        syy += ny * ny;
        bx += nx * c;
        by += ny * c;
    }
    const double det = sxx * syy - sxy * sxy;
    if (!(det > 1e-6)) {
        return std::nullopt; // parallel strokes cross nowhere
    }
    const QPointF p((syy * bx - sxy * by) / det, (sxx * by - sxy * bx) / det);
    for (std::size_t i = first; i < last; ++i) {
        const QPointF a = strokes[i].a - origin;
        const QPointF d = strokes[i].b - strokes[i].a;
        const double lengthSquared = QPointF::dotProduct(d, d);
        const double t = QPointF::dotProduct(p - a, d) / lengthSquared;
        const QPointF off = p - (a + t * d);
        if (t < kCrossingInside || t > 1 - kCrossingInside ||
            std::hypot(off.x(), off.y()) > kCrossingTolerance) {
            return std::nullopt;
        }
    }
    return origin + p;
}

// Markers among a run of strokes drawn one after another with one pen: the longest stretches
// of two or more that cross at one point.
void markersOfRun(const std::vector<Stroke> &strokes, const std::vector<int> &objects,
                  const DrawnShape &pen, std::vector<VectorMarker> &markers) {
    std::size_t first = 0;
    while (first + 1 < strokes.size()) {
        bool found = false;
        for (std::size_t last = strokes.size(); last >= first + 2; --last) {
            if (const std::optional<QPointF> centre = crossing(strokes, first, last)) {
                QRectF box;
                for (std::size_t i = first; i < last; ++i) {
                    box |= QRectF(strokes[i].a, strokes[i].b).normalized();
                }
                const double half = std::max(pen.penWidth, 1.0) / 2;
                markers.push_back(
                    {*centre, box.adjusted(-half, -half, half, half), pen.pen, objects[first]});
                first = last;
                found = true;
                break;
            }
        }
        if (!found) {
            ++first;
        }
    }
}

bool samePen(const DrawnShape &a, const DrawnShape &b) {
    return a.pen == b.pen && a.penWidth == b.penWidth;
}

void addMarker(std::vector<VectorMarker> &markers, const VectorMarker &marker) {
    const std::size_t from =
        markers.size() > kRepeatLookBack ? markers.size() - kRepeatLookBack : 0;
    for (std::size_t i = from; i < markers.size(); ++i) {
        const QPointF off = markers[i].centre - marker.centre;
        if (std::abs(off.x()) < 1e-9 && std::abs(off.y()) < 1e-9 &&
            markers[i].bounds.intersects(marker.bounds)) {
            markers[i].bounds |= marker.bounds;
            return;
        }
    }
    markers.push_back(marker);
}

} // namespace

std::vector<VectorMarker> recogniseMarkers(const VectorFeatures &features) {
    std::vector<VectorMarker> markers;
    if (features.shapes.empty()) {
        markers.reserve(features.markerCentres.size());
        for (const QPointF &centre : features.markerCentres) {
            markers.push_back({centre, QRectF(), 0, -1});
        }
        return markers;
    }
    std::vector<Stroke> run;
    std::vector<int> runObjects;
    const DrawnShape *runPen = nullptr;
    QRectF runBox;
    std::vector<VectorMarker> found;
    const auto endRun = [&] {
        if (run.size() >= 2 && runPen) {
            found.clear();
            markersOfRun(run, runObjects, *runPen, found);
            for (const VectorMarker &marker : found) {
                addMarker(markers, marker);
            }
        }
        run.clear();
        runObjects.clear();
        runPen = nullptr;
        runBox = QRectF();
    };
    for (const DrawnShape &shape : features.shapes) {
        if (const std::optional<std::vector<Stroke>> strokes = strokesOf(shape)) {
            const QRectF box = runBox | shape.bounds;
            if (!runPen || !samePen(*runPen, shape) || !smallBox(box) ||
                run.size() + strokes->size() > kMaxStrokesInGroup) {
                endRun();
            }
            runPen = &shape;
            runBox |= shape.bounds;
            for (const Stroke &stroke : *strokes) {
                run.push_back(stroke);
                runObjects.push_back(shape.object);
            }
            continue;
        }
        endRun();
        if (const std::optional<VectorMarker> marker = closedMarker(shape)) {
            addMarker(markers, *marker);
        }
    }
    endRun();
    return markers;
}

} // namespace picture
