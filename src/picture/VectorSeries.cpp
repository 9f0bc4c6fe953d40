// SPDX-License-Identifier: GPL-3.0-or-later
// A series of a vector picture, from what it draws: the paths stroked in the series' colour and
// the small closed shapes (markers) in it, at the file's own coordinates.
#include "picture/ColourDifference.h"
#include "picture/SeriesExtraction.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace picture {

namespace {

// Closed shapes at most this large a side are markers, as snapping takes them.
constexpr double kLargestMarker = 20;

struct Marker {
    QPointF centre;
    QRgb colour = 0;
    int object = 0;
};

bool isMarkerShape(const DrawnShape &shape) {
    const bool closedKind = shape.closed || shape.kind == DrawnShape::Kind::Rectangle ||
                            shape.kind == DrawnShape::Kind::Ellipse ||
                            shape.kind == DrawnShape::Kind::Polygon;
    return closedKind && shape.kind != DrawnShape::Kind::Text && shape.bounds.width() > 0 &&
           shape.bounds.height() > 0 && shape.bounds.width() <= kLargestMarker &&
           shape.bounds.height() <= kLargestMarker;
}

QRgb shapeColour(const DrawnShape &shape) {
    return shape.filled ? shape.brush : shape.pen;
}

// The markers drawn, one per object: a fill and its outline drawn by one object are one marker.
std::vector<Marker> markersOf(const VectorFeatures &features) {
    std::vector<Marker> markers;
    for (const DrawnShape &shape : features.shapes) {
        if (!isMarkerShape(shape)) {
            continue;
        }
        const QPointF centre = shape.bounds.center();
        const bool again = std::any_of(markers.begin(), markers.end(), [&](const Marker &m) {
            return m.object == shape.object && m.centre == centre;
        });
        if (!again) {
            markers.push_back({centre, shapeColour(shape), shape.object});
        }
    }
    return markers;
}

bool inColour(QRgb drawn, const Lab &wanted, double tolerance) {
    return qAlpha(drawn) != 0 && colourDifference(toLab(drawn), wanted) <= tolerance;
}

bool isLineShape(const DrawnShape &shape) {
    return shape.stroked && !isMarkerShape(shape) &&
           (shape.kind == DrawnShape::Kind::Line || shape.kind == DrawnShape::Kind::Polyline ||
            shape.kind == DrawnShape::Kind::Path || shape.kind == DrawnShape::Kind::Polygon);
}

} // namespace

SeriesPoints extractVectorSeries(const VectorFeatures &features, QSizeF pictureSize,
                                 const SeriesQuery &query) {
    SeriesPoints result;
    const QRectF area = seriesArea(query, pictureSize);
    if (area.isEmpty()) {
        result.refusal = SeriesRefusal::AreaOutsidePicture;
        return result;
    }
    const Lab wanted = toLab(query.colour);
    // A point on the area's right or bottom edge still belongs to it.
    const auto inside = [&](QPointF p) {
        return p.x() >= area.left() && p.x() <= area.right() && p.y() >= area.top() &&
               p.y() <= area.bottom();
    };
    if (query.markers) {
        for (const Marker &marker : markersOf(features)) {
            if (inColour(marker.colour, wanted, query.tolerance) && inside(marker.centre)) {
                result.markers.push_back(marker.centre);
            }
        }
        std::stable_sort(result.markers.begin(), result.markers.end(),
                         [](QPointF a, QPointF b) { return a.x() < b.x(); });
    }
    if (query.lines) {
        std::vector<std::vector<QPointF>> figures;
        std::size_t vertices = 0;
        for (const DrawnShape &shape : features.shapes) {
            if (!isLineShape(shape) || !inColour(shape.pen, wanted, query.tolerance)) {
                continue;
            }
            for (const std::vector<QPointF> &figure : shape.figures) {
                std::vector<QPointF> points = figure;
                if (shape.closed && points.size() > 2) {
                    points.push_back(points.front());
                }
                // Along X, as the series is read.
                if (points.size() > 1 && points.back().x() < points.front().x()) {
                    std::reverse(points.begin(), points.end());
                }
                vertices += points.size();
                if (vertices > kMostSeriesCandidates) {
                    result.refusal = SeriesRefusal::TooManyCandidates;
                    return result;
                }
                figures.push_back(std::move(points));
            }
        }
        std::stable_sort(figures.begin(), figures.end(), [](const auto &a, const auto &b) {
            return a.front().x() < b.front().x();
        });
        for (const std::vector<QPointF> &figure : figures) {
            const std::vector<QPointF> points =
                query.stepPixels > 0 ? sampleAlongX(figure, query.stepPixels, query.stepOrigin)
                                     : figure;
            for (const QPointF &p : points) {
                // Figures drawn end to end share their joints.
                if (inside(p) && (result.line.empty() || result.line.back() != p)) {
                    result.line.push_back(p);
                }
            }
        }
    }
    if (result.line.size() + result.markers.size() > kMostSeriesCandidates) {
        result = SeriesPoints{};
        result.refusal = SeriesRefusal::TooManyCandidates;
    } else if (result.empty()) {
        result.refusal = SeriesRefusal::NothingOfColour;
    }
    return result;
}

std::optional<QRgb> vectorColourNear(const VectorFeatures &features, QPointF position,
                                     double radius) {
    std::optional<QRgb> best;
    double nearest = radius;
    const auto segmentDistance = [](QPointF p, QPointF a, QPointF b) {
        const QPointF ab = b - a;
        const double length = QPointF::dotProduct(ab, ab);
        const double t =
            length > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length, 0.0, 1.0) : 0.0;
        const QPointF d = p - (a + t * ab);
        return std::hypot(d.x(), d.y());
    };
    for (const DrawnShape &shape : features.shapes) {
        if (shape.kind == DrawnShape::Kind::Text || !(shape.stroked || shape.filled)) {
            continue;
        }
        double d = radius + 1;
        if (isMarkerShape(shape) && shape.bounds.adjusted(-1, -1, 1, 1).contains(position)) {
            d = 0;
        } else if (shape.stroked) {
            for (const std::vector<QPointF> &figure : shape.figures) {
                for (std::size_t k = 0; k + 1 < figure.size(); ++k) {
                    d = std::min(d, segmentDistance(position, figure[k], figure[k + 1]));
                }
                if (figure.size() == 1) {
                    d = std::min(d, segmentDistance(position, figure[0], figure[0]));
                }
            }
        }
        // Later shapes lie on top: on a tie the one drawn last is the one seen.
        if (d <= nearest) {
            nearest = d;
            best = isMarkerShape(shape) ? shapeColour(shape) : shape.pen;
        }
    }
    return best;
}

} // namespace picture
