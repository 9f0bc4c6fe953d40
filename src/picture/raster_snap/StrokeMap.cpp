// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/raster_snap/RasterSnapStages.h"

#include <cmath>

namespace picture::raster_snap {

const OrientationTable &orientationTable() {
    static const OrientationTable table = [] {
        OrientationTable t{};
        for (int k = 0; k < kOrientations; ++k) {
            const double angle = kPi * k / kOrientations;
            t.directions[std::size_t(k)] = {std::cos(angle), std::sin(angle)};
            for (int n = 0; n <= kLineLength; ++n) {
                t.steps[std::size_t(k)][std::size_t(n)] = {int(std::lround(n * std::cos(angle))),
                                                           int(std::lround(n * std::sin(angle)))};
            }
        }
        return t;
    }();
    return table;
}

StrokeMap::StrokeMap(const InkWindow &ink, float threshold, float strongest, Vec centre,
                     double reach)
    : m_ink(ink), m_threshold(threshold), m_strongest(strongest),
      m_line(std::size_t(ink.width()) * std::size_t(ink.height()), -1),
      m_body(std::size_t(ink.width()) * std::size_t(ink.height()), 0), m_swept(m_body) {
    findBodies(centre, reach);
    for (int j = 0; j < ink.height(); ++j) {
        for (int i = 0; i < ink.width(); ++i) {
            if (!isInk(i, j) || m_body[index(i, j)] ||
                distanceSquared(ink.centreOf(i, j), centre) > reach * reach) {
                continue;
            }
            int thinLong = -1;
            int bestRun = 0;
            for (int k = 0; k < kOrientations; ++k) {
                const Vec d = direction(k);
                const int along = run(i, j, k, 1) + run(i, j, k, -1) + 1;
                if (along < kLineLength) {
                    continue;
                }
                if (along > bestRun && widthAcross(i, j, {-d.y, d.x}) <= kThinWidth) {
                    bestRun = along;
                    thinLong = k;
                }
            }
            m_line[index(i, j)] = thinLong;
        }
    }
}

// Filled marks: wherever a disk of 5 pixels (the smallest marker) fits in the ink, that disk and
// the pixels next to it (its anti-aliased edge). A stroke up to 3 pixels wide holds no such
// disk; a stroke that runs into a mark does not make the mark's own pixels line.
void StrokeMap::findBodies(Vec centre, double reach) {
    constexpr int r = 2;
    // Half covered at least, so the anti-aliased sides of a 3 pixel stroke do not widen it.
    const float solid = 0.5f * m_strongest;
    const auto inDisk = [](int dx, int dy) { return 2 * (dx * dx + dy * dy) <= 9; };
    for (int j = r; j < m_ink.height() - r; ++j) {
        for (int i = r; i < m_ink.width() - r; ++i) {
            if (!isInk(i, j) ||
                distanceSquared(m_ink.centreOf(i, j), centre) > (reach + r) * (reach + r)) {
                continue;
            }
            bool fits = true;
            for (int dy = -r; dy <= r && fits; ++dy) {
                for (int dx = -r; dx <= r && fits; ++dx) {
                    fits = !inDisk(dx, dy) || m_ink.at(i + dx, j + dy) >= solid;
                }
            }
            if (!fits) {
                continue;
            }
            for (int dy = -r; dy <= r; ++dy) {
                for (int dx = -r; dx <= r; ++dx) {
                    if (inDisk(dx, dy)) {
                        m_swept[index(i + dx, j + dy)] = 1;
                    }
                }
            }
            for (int dy = -r - 1; dy <= r + 1; ++dy) {
                for (int dx = -r - 1; dx <= r + 1; ++dx) {
                    const int x = i + dx;
                    const int y = j + dy;
                    if (x >= 0 && y >= 0 && x < m_ink.width() && y < m_ink.height()) {
                        m_body[index(x, y)] = 1;
                    }
                }
            }
        }
    }
}

// Ink pixels met stepping from (i, j) along step, up to the line length; one missing pixel is
// bridged, as anti-aliasing leaves gaps in thin slanted strokes.
int StrokeMap::run(int i, int j, int orientation, int sign) const {
    const auto &steps = orientationTable().steps[std::size_t(orientation)];
    int count = 0;
    bool bridged = false;
    for (int t = 1; t <= kLineLength; ++t) {
        const int x = i + sign * steps[std::size_t(t)][0];
        const int y = j + sign * steps[std::size_t(t)][1];
        if (isInk(x, y)) {
            count = t;
        } else if (bridged) {
            break;
        } else {
            bridged = true;
        }
    }
    return count;
}

// The width of the ink across (i, j) in the given direction: its summed strength over its
// peak, so anti-aliased edges count by their coverage.
double StrokeMap::widthAcross(int i, int j, Vec across) const {
    const Vec c = m_ink.centreOf(i, j);
    const float faint = 0.1f * m_strongest;
    double sum = m_ink.at(i, j);
    double peak = sum;
    for (const double sign : {1.0, -1.0}) {
        for (int t = 1; t <= 8; ++t) {
            const float v = m_ink.sample({c.x + sign * t * across.x, c.y + sign * t * across.y});
            if (v < faint) {
                break;
            }
            sum += v;
            peak = std::max(peak, double(v));
        }
    }
    return peak > 0 ? sum / peak : 0;
}

} // namespace picture::raster_snap
