// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/VectorSnap.h"

#include "picture/Twips.h"
#include "picture/VectorMarkers.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace picture {

namespace {

// A marker is at most 20 pixels a side, so its outline lies within half the diagonal of that.
constexpr double kMarkerOutlineReach = kMaxMarkerSide / 2 * 1.4142135623730951;
// Where only a marker's centre is known, it is taken to reach at least this far from it (the
// radius of the smallest markers charts draw), plus a pixel of the pointer's slack.
constexpr double kLeastMarkerReach = 4.0;
constexpr double kReachSlack = 1.0;

double distance(QPointF a, QPointF b) {
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

struct Nearest {
    const QPointF *point = nullptr;
    double distance = std::numeric_limits<double>::infinity();
};

Nearest nearestOf(const std::vector<QPointF> &points, QPointF position, double radius) {
    Nearest best;
    for (const QPointF &point : points) {
        const double d = distance(point, position);
        if (d <= radius && d < best.distance) {
            best = {&point, d};
        }
    }
    return best;
}

QPointF toTwips(QPointF pixels) {
    return {pixels.x() * kTwipsPerPixel, pixels.y() * kTwipsPerPixel};
}

// With recorded shapes: the marker under the position, else the nearest in reach, else a vertex.
std::optional<QPointF> snapToShapes(const VectorFeatures &features, QPointF position,
                                    double radius) {
    const std::vector<VectorMarker> markers = recogniseMarkers(features);
    const VectorMarker *covering = nullptr;
    const VectorMarker *nearest = nullptr;
    double coveringDistance = std::numeric_limits<double>::infinity();
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (const VectorMarker &marker : markers) {
        const double d = distance(marker.centre, position);
        const QRectF reach =
            marker.bounds.adjusted(-kReachSlack, -kReachSlack, kReachSlack, kReachSlack);
        if (reach.contains(position) && d < coveringDistance) {
            covering = &marker;
            coveringDistance = d;
        }
        if (d <= radius && d < nearestDistance) {
            nearest = &marker;
            nearestDistance = d;
        }
    }
    if (covering) {
        return toTwips(covering->centre);
    }
    if (nearest) {
        return toTwips(nearest->centre);
    }
    const Nearest vertex = nearestOf(features.vertices, position, radius);
    if (vertex.point) {
        return toTwips(*vertex.point);
    }
    return std::nullopt;
}

// How far the marker at centre reaches: its farthest vertex within a marker's outline reach.
double guessedReach(const std::vector<QPointF> &vertices, QPointF centre) {
    double reach = kLeastMarkerReach;
    for (const QPointF &vertex : vertices) {
        const double d = distance(vertex, centre);
        if (d <= kMarkerOutlineReach) {
            reach = std::max(reach, d);
        }
    }
    return reach;
}

// Features holding only vertices and centres: a vertex nearer than the nearest centre wins only
// where the position lies outside that marker's guessed extent.
std::optional<QPointF> snapToPoints(const VectorFeatures &features, QPointF position,
                                    double radius) {
    const Nearest vertex = nearestOf(features.vertices, position, radius);
    const Nearest centre = nearestOf(features.markerCentres, position, radius);
    const QPointF *chosen = centre.point ? centre.point : vertex.point;
    if (vertex.point && centre.point && vertex.distance < centre.distance &&
        centre.distance > guessedReach(features.vertices, *centre.point) + kReachSlack) {
        chosen = vertex.point;
    }
    if (!chosen) {
        return std::nullopt;
    }
    return toTwips(*chosen);
}

} // namespace

std::optional<QPointF> snapVector(const VectorFeatures &features, QPointF positionTwips,
                                  double radiusPixels) {
    const QPointF position = positionTwips / kTwipsPerPixel;
    return features.shapes.empty() ? snapToPoints(features, position, radiusPixels)
                                   : snapToShapes(features, position, radiusPixels);
}

} // namespace picture
