// SPDX-License-Identifier: GPL-3.0-or-later
// A series of a vector picture, from what it draws: the paths stroked in the series' colour and
// the small closed shapes (markers) in it, at the file's own coordinates.
#include "picture/ColourDifference.h"
#include "picture/SeriesExtraction.h"
#include "picture/VectorMarkers.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace picture {

namespace {

// The objects that draw markers: their strokes are no part of a line.
std::set<int> markerObjects(const std::vector<VectorMarker> &markers) {
    std::set<int> objects;
    for (const VectorMarker &marker : markers) {
        // An object of -1 means unknown. Putting it in the set would make isLineShape drop any
        // shape that carries that number.
        if (marker.object >= 0) {
            objects.insert(marker.object);
        }
    }
    return objects;
}

bool inColour(QRgb drawn, const Lab &wanted, double tolerance) {
    // Markers known only by their centres carry colour 0, whose alpha is 0, so they match no
    // series colour. A difference equal to the tolerance still matches.
    return qAlpha(drawn) != 0 && colourDifference(toLab(drawn), wanted) <= tolerance;
}

bool isLineShape(const DrawnShape &shape, const std::set<int> &markers) {
    return shape.stroked && markers.count(shape.object) == 0 &&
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
    // Recognised even when the query wants no markers, because the line pass needs their objects
    // to leave marker outlines out.
    const std::vector<VectorMarker> markers = recogniseMarkers(features);
    const std::set<int> markerDrawers = markerObjects(markers);
    if (query.markers) {
        for (const VectorMarker &marker : markers) {
            if (inColour(marker.colour, wanted, query.tolerance) && inside(marker.centre)) {
                result.markers.push_back(marker.centre);
            }
        }
        // Stable, so markers at the same x keep their drawing order.
        std::stable_sort(result.markers.begin(), result.markers.end(),
                         [](QPointF a, QPointF b) { return a.x() < b.x(); });
    }
    if (query.lines) {
        std::vector<std::vector<QPointF>> figures;
        std::size_t vertices = 0;
        for (const DrawnShape &shape : features.shapes) {
            if (!isLineShape(shape, markerDrawers) ||
                !inColour(shape.pen, wanted, query.tolerance)) {
                continue;
            }
            for (const std::vector<QPointF> &figure : shape.figures) {
                std::vector<QPointF> points = figure;
                if (shape.closed && points.size() > 2) {
                    // The side that closes a shape is implied, so the first vertex is repeated: a
                    // triangle's 3 points become 4. With only two points it would retrace the same
                    // segment.
                    points.push_back(points.front());
                }
                // Along X, as the series is read.
                if (points.size() > 1 && points.back().x() < points.front().x()) {
                    // Only the two ends are compared, so a figure that doubles back keeps its
                    // folds. A closed one now starts and ends at the same x and is left as drawn.
                    std::reverse(points.begin(), points.end());
                }
                vertices += points.size();
                // Counted before sampling and before the area test, so vertices outside the area
                // count too.
                if (vertices > kMostSeriesCandidates) {
                    result.refusal = SeriesRefusal::TooManyCandidates;
                    return result;
                }
                figures.push_back(std::move(points));
            }
        }
        // Figures are ordered by their starting x and then joined whole, not interleaved: one over
        // x 0 to 10 and one over 5 to 15 make the line step back from 10 to 5.
        std::stable_sort(figures.begin(), figures.end(), [](const auto &a, const auto &b) {
            return a.front().x() < b.front().x();
        });
        for (const std::vector<QPointF> &figure : figures) {
            // Without a step only the drawn vertices are candidates. A segment from x 0 to 100
            // across an area from 40 to 60 then adds nothing, since both its ends lie outside.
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
    // Checked again because the earlier count covers neither markers nor the points sampling
    // makes.
    if (result.line.size() + result.markers.size() > kMostSeriesCandidates) {
        result = SeriesPoints{};
        result.refusal = SeriesRefusal::TooManyCandidates;
    } else if (result.empty()) {
        result.refusal = SeriesRefusal::NothingOfColour;
    }
    return result;
}

// A marker under the position wins over any stroke, however near. Otherwise the pen of the nearest
// stroked shape within the radius, edge included, is taken, and nothing when there is none.
std::optional<QRgb> vectorColourNear(const VectorFeatures &features, QPointF position,
                                     double radius) {
    // Inside a marker (or within a pixel of it): the marker's colour.
    const std::vector<VectorMarker> markers = recogniseMarkers(features);
    for (auto m = markers.rbegin(); m != markers.rend(); ++m) {
        // Empty bounds must be skipped before the pixel is added, or a default rectangle would
        // grow into a 2 by 2 box around the origin.
        if (!m->bounds.isEmpty() && m->bounds.adjusted(-1, -1, 1, 1).contains(position)) {
            return m->colour;
        }
    }
    std::optional<QRgb> best;
    double nearest = radius;
    const auto segmentDistance = [](QPointF p, QPointF a, QPointF b) {
        const QPointF ab = b - a;
        const double length = QPointF::dotProduct(ab, ab);
        // `length` is the squared length. For a segment from (0, 0) to (10, 0) and a position of
        // (13, 4), 130 / 100 is clamped to 1, so the distance is 5, to the end point. A segment of
        // no length is measured from its start, avoiding a division by zero.
        const double t =
            length > 0 ? std::clamp(QPointF::dotProduct(p - a, ab) / length, 0.0, 1.0) : 0.0;
        const QPointF d = p - (a + t * ab);
        return std::hypot(d.x(), d.y());
    };
    for (const DrawnShape &shape : features.shapes) {
        if (shape.kind == DrawnShape::Kind::Text || !shape.stroked) {
            continue;
        }
        // Starts beyond the radius so that a shape without segments can't be chosen.
        double d = radius + 1;
        for (const std::vector<QPointF> &figure : shape.figures) {
            for (std::size_t k = 0; k + 1 < figure.size(); ++k) {
                d = std::min(d, segmentDistance(position, figure[k], figure[k + 1]));
            }
        }
        // Later shapes lie on top: on a tie the one drawn last is the one seen.
        if (d <= nearest) {
            nearest = d;
            best = shape.pen;
        }
    }
    return best;
}

} // namespace picture
