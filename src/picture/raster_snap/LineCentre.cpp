// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/raster_snap/RasterSnapStages.h"

#include <cmath>

namespace picture::raster_snap {

// Slides a point sideways onto the middle of the stroke passing through pixel (i, j). Starting
// from the stroke map's orientation, four passes average the ink in a short strip around the
// current offset; the first two also re-aim the strip along the ink they found.
Vec lineCentre(const InkWindow &ink, const StrokeMap &strokes, int i, int j, Vec position) {
    Vec u = StrokeMap::direction(strokes.lineOrientation(i, j));
    const Vec start = ink.centreOf(i, j);
    // Signed offset from position along the normal (-u.y, u.x); with u = (1, 0) it is simply the
    // difference in y.
    double across = (start.x - position.x) * -u.y + (start.y - position.y) * u.x;
    constexpr double halfLength = 6.0;
    constexpr double halfWidth = 3.0;
    for (int iteration = 0; iteration < 4; ++iteration) {
        const Vec n{-u.y, u.x};
        double mass = 0, sa = 0, sx = 0, sy = 0, sxx = 0, sxy = 0, syy = 0;
        // The strip's corners lie about 6.7 pixels from mid, so 11 covers it at any angle.
        const int reach = int(halfLength + halfWidth) + 2;
        const Vec mid{position.x + across * n.x, position.y + across * n.y};
        const int ci = int(std::floor(mid.x)) - ink.left();
        const int cj = int(std::floor(mid.y)) - ink.top();
        for (int y = cj - reach; y <= cj + reach; ++y) {
            for (int x = ci - reach; x <= ci + reach; ++x) {
                const float v = ink.at(x, y);
                if (v <= 0) {
                    continue;
                }
                const Vec q = ink.centreOf(x, y);
                const double t = (q.x - position.x) * u.x + (q.y - position.y) * u.y;
                const double a = (q.x - position.x) * n.x + (q.y - position.y) * n.y;
                if (std::abs(t) > halfLength || std::abs(a - across) > halfWidth) {
                    continue;
                }
                // Tapered along the stroke, so pixels entering and leaving the stretch do not
                // jolt the mean.
                const double m = v * (1.0 - std::abs(t) / (halfLength + 1.0));
                mass += m;
                sa += m * a;
                sx += m * q.x;
                sy += m * q.y;
                sxx += m * q.x * q.x;
                sxy += m * q.x * q.y;
                syy += m * q.y * q.y;
            }
        }
        // Without ink there is no mean to divide for, so the last offset stands.
        if (mass <= 0) {
            break;
        }
        across = sa / mass;
        if (iteration < 2) {
            const double mx = sx / mass, my = sy / mass;
            const double cxx = sxx / mass - mx * mx;
            const double cxy = sxy / mass - mx * my;
            const double cyy = syy / mass - my * my;
            // Principal axis of the weighted ink: equal spreads with positive cxy give atan2 = 90
            // degrees, hence a 45 degree stroke.
            const double angle = 0.5 * std::atan2(2 * cxy, cxx - cyy);
            const Vec refined{std::cos(angle), std::sin(angle)};
            // Keep the sense of the old direction so "across" keeps its sign.
            u = refined.x * u.x + refined.y * u.y >= 0 ? refined : Vec{-refined.x, -refined.y};
            // The normal has turned, so the offset is measured again from the ink's centroid.
            across = (mx - position.x) * -u.y + (my - position.y) * u.x;
        }
    }
    // Moves only along the normal, keeping position's place along the stroke.
    return {position.x - across * u.y, position.y + across * u.x};
}

} // namespace picture::raster_snap
