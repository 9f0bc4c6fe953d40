// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/raster_snap/RasterSnapStages.h"

#include <algorithm>
#include <cmath>

namespace picture::raster_snap {

// How much of the ink around c coincides with its own mirror image through c, for c on the
// half-pixel grid (c = half / 2), where every pixel centre mirrors onto a pixel centre. A
// point-symmetric mark (square, circle, cross) coincides fully at its centre and loses overlap
// in proportion to the distance from it, at a rate set by its outline: the overlap is a tent
// whose apex is the centre. A stroke or mark touching it changes the slope on its side but not
// where the apex is.
double symmetry(const InkWindow &ink, int halfX, int halfY, double radius) {
    const double cx = halfX / 2.0;
    const double cy = halfY / 2.0;
    const int i0 = std::max(0, int(std::floor(cx - radius)) - ink.left());
    const int i1 = std::min(ink.width() - 1, int(std::ceil(cx + radius)) - ink.left());
    const int j0 = std::max(0, int(std::floor(cy - radius)) - ink.top());
    const int j1 = std::min(ink.height() - 1, int(std::ceil(cy + radius)) - ink.top());
    // The mirror of the centre of window pixel i is 2c - (left + i + 0.5), the centre of pixel
    // halfX - 2 left - i - 1.
    const int mirrorI = halfX - 2 * ink.left() - 1;
    const int mirrorJ = halfY - 2 * ink.top() - 1;
    const double radius2 = radius * radius;
    double overlap = 0;
    for (int j = j0; j <= j1; ++j) {
        const double dy = ink.top() + j + 0.5 - cy;
        for (int i = i0; i <= i1; ++i) {
            const double dx = ink.left() + i + 0.5 - cx;
            if (dx * dx + dy * dy > radius2) {
                continue;
            }
            overlap += std::min(ink.at(i, j), ink.at(mirrorI - i, mirrorJ - j));
        }
    }
    return overlap;
}

// The apex of a tent sampled at five points half a pixel apart (s[2] the largest): where the
// straight line through the two samples left of the apex meets the one through the two right
// of it, as an offset from s[2] in pixels. The apex lies within half a pixel of the largest
// sample; which two samples lie on its left depends on which side it is.
double tentApex(const std::array<double, 5> &s) {
    const auto meet = [&s](int left, int right) -> std::optional<double> {
        // Lines through samples left, left + 1 and right, right + 1, in sample steps.
        const double b1 = s[std::size_t(left + 1)] - s[std::size_t(left)];
        const double b2 = s[std::size_t(right + 1)] - s[std::size_t(right)];
        if (!(b1 > 0 && b2 < 0)) {
            return std::nullopt;
        }
        const double a1 = s[std::size_t(left)] - b1 * left;
        const double a2 = s[std::size_t(right)] - b2 * right;
        return (a2 - a1) / (b1 - b2);
    };
    // Apex right of the middle sample: rising through samples 1 and 2, falling through 3 and 4.
    const std::optional<double> right = meet(1, 3);
    const std::optional<double> left = meet(0, 2);
    const bool rightFits = right && *right >= 2 && *right <= 3;
    const bool leftFits = left && *left >= 1 && *left <= 2;
    double apex = 2;
    if (rightFits && (!leftFits || s[3] >= s[1])) {
        apex = *right;
    } else if (leftFits) {
        apex = *left;
    }
    return (apex - 2) * 0.5;
}

// The ink a mark's centre is found from: its own pixels and the faint or line pixels next to
// them (its anti-aliased edge, with whatever is drawn there), without the strokes farther off
// and without other marks.
InkWindow markOnly(const InkWindow &ink, const StrokeMap &strokes, const Pixels &part) {
    InkWindow alone = ink;
    alone.clearAll();
    // A filled mark is what the disks sweep inside it, and its anti-aliased edge around that:
    // the pixels next to it that are less than half covered. The strokes that join it are at
    // least half covered along their middle, so they stop there.
    bool filled = false;
    for (const auto &[i, j] : part) {
        filled = filled || strokes.isSwept(i, j);
    }
    const float edge = 0.5f * strokes.strongest();
    for (const auto &[i, j] : part) {
        if (filled && !strokes.isSwept(i, j)) {
            continue;
        }
        alone.copyFrom(ink, i, j);
        for (int dj = -1; dj <= 1; ++dj) {
            for (int di = -1; di <= 1; ++di) {
                const int x = i + di;
                const int y = j + dj;
                // Thin marks keep only their faint edge: line ink and other marks next to
                // them are left out.
                if (filled ? ink.at(x, y) < edge : !strokes.isInk(x, y)) {
                    alone.copyFrom(ink, x, y);
                }
            }
        }
    }
    return alone;
}

// The centre of the mark: the half-pixel place of greatest symmetry near the rough centre,
// then the apex of the symmetry tent through it along x and along y.
Vec markCentre(const InkWindow &markInk, const MarkCandidate &mark) {
    const double radius = mark.extent + 2.0;
    int bestX = int(std::lround(2 * mark.centre.x));
    int bestY = int(std::lround(2 * mark.centre.y));
    for (int round = 0; round < 3; ++round) {
        const int startX = bestX;
        const int startY = bestY;
        double bestOverlap = -1;
        for (int dy = -3; dy <= 3; ++dy) {
            for (int dx = -3; dx <= 3; ++dx) {
                const double overlap = symmetry(markInk, startX + dx, startY + dy, radius);
                if (overlap > bestOverlap) {
                    bestOverlap = overlap;
                    bestX = startX + dx;
                    bestY = startY + dy;
                }
            }
        }
        if (bestX == startX && bestY == startY) {
            break;
        }
    }
    std::array<double, 5> alongX{};
    std::array<double, 5> alongY{};
    for (int k = 0; k < 5; ++k) {
        alongX[std::size_t(k)] = symmetry(markInk, bestX + k - 2, bestY, radius);
        alongY[std::size_t(k)] = symmetry(markInk, bestX, bestY + k - 2, radius);
    }
    return {bestX / 2.0 + tentApex(alongX), bestY / 2.0 + tentApex(alongY)};
}

} // namespace picture::raster_snap
