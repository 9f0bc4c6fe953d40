// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/raster_snap/RasterSnapStages.h"

#include <algorithm>
#include <cmath>

namespace picture::raster_snap {

namespace {

// The ink's moments in y (and the skew in x) about its centroid, within reach of the centre.
struct Moments {
    double mass = 0;
    Vec mean;
    double varianceY = 0;
    double skewX = 0;
    double skewY = 0;
};

Moments momentsOf(const InkWindow &markInk, Vec centre, double reach) {
    Moments m;
    double sx = 0, sy = 0;
    const int i0 = std::max(0, int(std::floor(centre.x - reach)) - markInk.left());
    const int i1 = std::min(markInk.width() - 1, int(std::ceil(centre.x + reach)) - markInk.left());
    const int j0 = std::max(0, int(std::floor(centre.y - reach)) - markInk.top());
    const int j1 = std::min(markInk.height() - 1, int(std::ceil(centre.y + reach)) - markInk.top());
    const auto inReach = [&](int i, int j) {
        return distanceSquared(markInk.centreOf(i, j), centre) <= reach * reach;
    };
    for (int j = j0; j <= j1; ++j) {
        for (int i = i0; i <= i1; ++i) {
            const double v = markInk.at(i, j);
            if (v > 0 && inReach(i, j)) {
                const Vec c = markInk.centreOf(i, j);
                m.mass += v;
                sx += v * c.x;
                sy += v * c.y;
            }
        }
    }
    if (!(m.mass > 0)) {
        return m;
    }
    m.mean = {sx / m.mass, sy / m.mass};
    double xx = 0, yy = 0, xxx = 0, yyy = 0;
    for (int j = j0; j <= j1; ++j) {
        for (int i = i0; i <= i1; ++i) {
            const double v = markInk.at(i, j);
            if (v > 0 && inReach(i, j)) {
                const Vec c = markInk.centreOf(i, j);
                const double dx = c.x - m.mean.x;
                const double dy = c.y - m.mean.y;
                xx += v * dx * dx;
                yy += v * dy * dy;
                xxx += v * dx * dx * dx;
                yyy += v * dy * dy * dy;
            }
        }
    }
    xx /= m.mass;
    yy /= m.mass;
    m.varianceY = yy;
    m.skewX = xx > 0 ? xxx / m.mass / std::pow(xx, 1.5) : 0;
    m.skewY = yy > 0 ? yyy / m.mass / std::pow(yy, 1.5) : 0;
    return m;
}

} // namespace

InkWindow pieceInk(const InkWindow &ink, const StrokeMap &strokes, const Pixels &part) {
    InkWindow own = ink;
    own.clearAll();
    for (const auto &[i, j] : part) {
        for (int dj = -1; dj <= 1; ++dj) {
            for (int di = -1; di <= 1; ++di) {
                if ((di == 0 && dj == 0) || !strokes.isInk(i + di, j + dj)) {
                    own.copyFrom(ink, i + di, j + dj);
                }
            }
        }
    }
    return own;
}

// A filled triangle's ink leans towards its base with a skew of 0.57 and an outline's with 0.45,
// while squares, circles, diamonds and crosses have none; across, a triangle is even.
std::optional<MarkShape> triangleShape(const InkWindow &markInk, Vec centre, double extent) {
    const Moments m = momentsOf(markInk, centre, extent + 2);
    if (!(m.mass > 0) || std::abs(m.skewY) < kTriangleSkew ||
        std::abs(m.skewX) > kTriangleSkew / 2) {
        return std::nullopt;
    }
    // Ink heaped at larger y (a negative skew): the base is below, the apex up.
    return m.skewY < 0 ? MarkShape::TriangleUp : MarkShape::TriangleDown;
}

// Its height from the spread of its ink: a filled triangle's variance is a 18th of its height
// squared (plus a 12th of a pixel's from the anti-aliasing); an outline's, with its sides as long
// as plotting programs draw them (base as wide as the triangle is high), 0.111 of it. The centre
// lies a sixth (filled) or 0.155 (outline) of the height from the centroid towards the apex.
Vec triangleCentre(const InkWindow &markInk, Vec centre, double extent, float strength,
                   MarkShape shape) {
    const Moments m = momentsOf(markInk, centre, extent + 2);
    if (!(m.mass > 0)) {
        return centre;
    }
    // An outline leaves its middle empty.
    const bool open = markInk.sample(m.mean) < 0.5f * strength;
    const double height = open ? std::sqrt(m.varianceY / 0.111)
                               : std::sqrt(18 * std::max(0.0, m.varianceY - 1.0 / 12));
    const double lean = (open ? 0.1545 : 1.0 / 6) * height;
    return {m.mean.x, m.mean.y + (shape == MarkShape::TriangleUp ? -lean : lean)};
}

} // namespace picture::raster_snap
