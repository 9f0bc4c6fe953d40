// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/VectorSnap.h"

#include "picture/Twips.h"

#include <cmath>
#include <limits>

namespace picture {

namespace {

// A marker is at most 20 pixels a side, so its outline lies within half the diagonal of that.
constexpr double kMarkerOutlineReach = 10.0 * 1.4142135623730951;

struct Nearest {
    const QPointF *point = nullptr;
    double distance = std::numeric_limits<double>::infinity();
};

Nearest nearestOf(const std::vector<QPointF> &points, QPointF position, double radius) {
    Nearest best;
    for (const QPointF &point : points) {
        const double d = std::hypot(point.x() - position.x(), point.y() - position.y());
        if (d <= radius && d < best.distance) {
            best = {&point, d};
        }
    }
    return best;
}

} // namespace

std::optional<QPointF> snapVector(const VectorFeatures &features, QPointF positionTwips,
                                  double radiusPixels) {
    const QPointF position = positionTwips / kTwipsPerPixel;
    const Nearest vertex = nearestOf(features.vertices, position, radiusPixels);
    const Nearest centre = nearestOf(features.markerCentres, position, radiusPixels);
    const QPointF *chosen = nullptr;
    if (vertex.point && centre.point && vertex.distance < centre.distance) {
        // A vertex nearer than the centre may belong to the marker's own outline; the user
        // pointing inside that outline means the marker.
        const double vertexToCentre = std::hypot(vertex.point->x() - centre.point->x(),
                                                 vertex.point->y() - centre.point->y());
        const bool ownOutline = vertexToCentre <= kMarkerOutlineReach;
        chosen =
            ownOutline && centre.distance <= vertexToCentre + 1.0 ? centre.point : vertex.point;
    } else {
        chosen = centre.point ? centre.point : vertex.point;
    }
    if (!chosen) {
        return std::nullopt;
    }
    return QPointF(chosen->x() * kTwipsPerPixel, chosen->y() * kTwipsPerPixel);
}

} // namespace picture
