// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/raster_snap/RasterSnapStages.h"

#include <algorithm>
#include <cmath>

namespace picture::raster_snap {

// Gathers ink pixels that are not line into connected pieces, cuts a piece apart where marks
// touch, tells the leftovers of crossing strokes from marks, and measures a piece as a mark. The
// flood walks 8-neighbours with an explicit stack, and its list of window indices is the form the
// other functions take. Splitting works on a bordered grid of depths from pieceGrid and hands back
// window indices again. The caller owns the seen and member buffers, one cell per window pixel:
// seen keeps its marks between floods, while member comes back cleared.
Pixels floodMark(const StrokeMap &strokes, std::vector<char> &seen, int width, int height, int i0,
                 int j0) {
    Pixels pixels;
    std::vector<std::pair<int, int>> stack{{i0, j0}};
    // The seed is taken without a test, so the caller must pass an unseen ink pixel that is not
    // line.
    seen[std::size_t(j0) * std::size_t(width) + std::size_t(i0)] = 1;
    while (!stack.empty()) {
        const auto [i, j] = stack.back();
        stack.pop_back();
        pixels.emplace_back(i, j);
        for (int dj = -1; dj <= 1; ++dj) {
            for (int di = -1; di <= 1; ++di) {
                const int x = i + di;
                const int y = j + dj;
                // This has to come before the lookups below: seen and isLine are indexed
                // unchecked, and a column past the right edge would land in the next row.
                if (x < 0 || y < 0 || x >= width || y >= height) {
                    continue;
                }
                char &s = seen[std::size_t(y) * std::size_t(width) + std::size_t(x)];
                if (!s && strokes.isInk(x, y) && !strokes.isLine(x, y)) {
                    // Marked when pushed rather than when popped, so a pixel reached from several
                    // neighbours enters the piece once.
                    s = 1;
                    stack.emplace_back(x, y);
                }
            }
        }
    }
    return pixels;
}

PieceGrid pieceGrid(const Pixels &piece, int value) {
    PieceGrid grid;
    int maxI = piece[0].first, maxJ = piece[0].second;
    grid.minI = maxI;
    grid.minJ = maxJ;
    for (const auto &[i, j] : piece) {
        grid.minI = std::min(grid.minI, i);
        maxI = std::max(maxI, i);
        grid.minJ = std::min(grid.minJ, j);
        maxJ = std::max(maxJ, j);
    }
    // One more for the inclusive range and two for the border: columns 10 to 14 give width 7, with
    // 10 in cell 1 and 14 in cell 5, so cells 0 and 6 stay 0.
    grid.width = maxI - grid.minI + 3;
    grid.height = maxJ - grid.minJ + 3;
    grid.cells.assign(std::size_t(grid.width) * std::size_t(grid.height), 0);
    for (const auto &[i, j] : piece) {
        grid.at(i - grid.minI + 1, j - grid.minJ + 1) = value;
    }
    return grid;
}

// Touching marks make one piece; its distance-to-edge map has one summit per mark. Splits the
// piece between summits that lie farther apart than their own depth.
std::vector<Pixels> splitTouching(const Pixels &piece) {
    // The value only has to be non-zero: the first pass replaces it in each cell, counting up from
    // the border's zeros.
    PieceGrid grid = pieceGrid(piece, 1 << 20);
    const int minI = grid.minI, minJ = grid.minJ;
    const int w = grid.width, h = grid.height;
    std::vector<int> &depth = grid.cells;
    const auto at = [&grid](int x, int y) -> int & { return grid.at(x, y); };
    // Chessboard distance to the nearest pixel outside, in two passes.
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            if (at(x, y)) {
                at(x, y) =
                    1 + std::min({at(x - 1, y), at(x - 1, y - 1), at(x, y - 1), at(x + 1, y - 1)});
            }
        }
    }
    // The reverse order brings in the distances from the right and from below. In a 5 by 5 square
    // the first pass leaves 3 in the middle of the bottom row; this one lowers it to 1 and keeps 3
    // at the centre.
    for (int y = h - 2; y >= 1; --y) {
        for (int x = w - 2; x >= 1; --x) {
            if (at(x, y)) {
                at(x, y) = std::min({at(x, y), 1 + at(x + 1, y), 1 + at(x + 1, y + 1),
                                     1 + at(x, y + 1), 1 + at(x - 1, y + 1)});
            }
        }
    }
    struct Summit {
        Vec centre;
        int depth;
    };
    std::vector<Summit> summits;
    for (int y = 1; y < h - 1; ++y) {
        for (int x = 1; x < w - 1; ++x) {
            const int d = at(x, y);
            // A piece nowhere deeper than 1 has no summits and is returned whole.
            if (d < 2) {
                continue;
            }
            bool top = true;
            for (int dy = -1; dy <= 1 && top; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    // Equal neighbours do not disqualify, so each cell of a flat top is a summit;
                    // the connection test below folds them into one mark.
                    if (at(x + dx, y + dy) > d) {
                        top = false;
                        break;
                    }
                }
            }
            if (!top) {
                continue;
            }
            summits.push_back({{double(x), double(y)}, d});
        }
    }
    // Deepest first, so a shallower summit is compared with the deeper marks already accepted.
    std::stable_sort(summits.begin(), summits.end(),
                     [](const Summit &a, const Summit &b) { return a.depth > b.depth; });
    // Only summits nearly as deep as the deepest are marks of their own (a stroke's stub or a
    // bulge of the same mark is shallower), and two summits are one mark unless the depth dips
    // between them.
    int deepest = 0;
    for (const Summit &s : summits) {
        deepest = std::max(deepest, s.depth);
    }
    // Whether a path of 8-neighbours at least this deep joins the two summits.
    std::vector<char> reached(depth.size());
    const auto connectedAtDepth = [&](const Summit &from, const Summit &to, int level) {
        std::fill(reached.begin(), reached.end(), 0);
        std::vector<std::pair<int, int>> stack{{int(from.centre.x), int(from.centre.y)}};
        reached[std::size_t(from.centre.y) * std::size_t(w) + std::size_t(from.centre.x)] = 1;
        while (!stack.empty()) {
            const auto [x, y] = stack.back();
            stack.pop_back();
            if (x == int(to.centre.x) && y == int(to.centre.y)) {
                return true;
            }
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const std::size_t n =
                        std::size_t(y + dy) * std::size_t(w) + std::size_t(x + dx);
                    // No bounds test is needed: level is at least 2 and the border holds 0, so the
                    // walk never steps onto the border.
                    if (!reached[n] && depth[n] >= level) {
                        reached[n] = 1;
                        stack.emplace_back(x + dx, y + dy);
                    }
                }
            }
        }
        return false;
    };
    std::vector<Summit> marks;
    for (const Summit &s : summits) {
        // In whole numbers, below three quarters: with a deepest of 4, a depth of 3 stays (12
        // against 12) and 2 goes.
        if (4 * s.depth < 3 * deepest) {
            continue;
        }
        const bool near = std::any_of(marks.begin(), marks.end(), [&](const Summit &m) {
            // Two summits of depth 5 joined by a neck of depth 3 stay apart, since no path holds
            // level 5.
            return connectedAtDepth(m, s, std::min(m.depth, s.depth));
        });
        if (!near) {
            marks.push_back(s);
        }
    }
    summits = marks;
    if (summits.size() < 2) {
        return {piece};
    }
    std::vector<Pixels> parts(summits.size());
    for (const auto &[i, j] : piece) {
        // Summits are in grid cells, so the pixel needs the same shift pieceGrid applied.
        const Vec c{double(i - minI + 1), double(j - minJ + 1)};
        std::size_t best = 0;
        double bestDistance = 1e300;
        for (std::size_t s = 0; s < summits.size(); ++s) {
            // Nearest summit edge rather than centre, so a small mark touching a big one keeps
            // its own pixels.
            const double d = distance(summits[s].centre, c) - summits[s].depth;
            if (d < bestDistance) {
                bestDistance = d;
                best = s;
            }
        }
        parts[best].emplace_back(i, j);
    }
    parts.erase(
        std::remove_if(parts.begin(), parts.end(), [](const Pixels &p) { return p.empty(); }),
        parts.end());
    return parts;
}

// Where thin strokes cross, a small piece between them is left over that is not line in any
// one direction; unlike a mark it is bordered by line all round rather than by background.
bool isStrokeJunction(const StrokeMap &strokes, const Pixels &pixels, std::vector<char> &member,
                      int width, int height) {
    for (const auto &[i, j] : pixels) {
        // Relies on member being all 0 on entry; the whole piece is entered before counting so its
        // own pixels are not taken for border.
        member[std::size_t(j) * std::size_t(width) + std::size_t(i)] = 1;
    }
    int lineBorder = 0;
    int otherBorder = 0;
    for (const auto &[i, j] : pixels) {
        for (int dj = -1; dj <= 1; ++dj) {
            for (int di = -1; di <= 1; ++di) {
                const int x = i + di;
                const int y = j + dj;
                const bool inside = x >= 0 && y >= 0 && x < width && y < height;
                if (inside && member[std::size_t(y) * std::size_t(width) + std::size_t(x)]) {
                    continue;
                }
                if (inside && strokes.isLine(x, y)) {
                    ++lineBorder;
                } else {
                    // Pixels beyond the window count as background here. A border pixel is counted
                    // once for each piece pixel it touches.
                    ++otherBorder;
                }
            }
        }
    }
    // Clears just the cells set above, which spares wiping the whole buffer for each piece.
    for (const auto &[i, j] : pixels) {
        member[std::size_t(j) * std::size_t(width) + std::size_t(i)] = 0;
    }
    return lineBorder > otherBorder;
}

std::optional<MarkCandidate> describeMark(const InkWindow &ink, const Pixels &pixels,
                                          float strongest, Vec position) {
    double mass = 0, sx = 0, sy = 0;
    float peak = 0;
    double nearest = 1e300;
    for (const auto &[i, j] : pixels) {
        const float v = ink.at(i, j);
        const Vec c = ink.centreOf(i, j);
        mass += v;
        sx += v * c.x;
        sy += v * c.y;
        peak = std::max(peak, v);
        nearest = std::min(nearest, distance(c, position));
    }
    // Mass in pixels of full ink: a sum of 3.0 with strongest 0.8 is 3.75, under the minimum of 4.
    // Passing also keeps the division by mass below from being by zero, given a positive
    // strongest.
    if (mass / strongest < kMinMarkMass) {
        return std::nullopt;
    }
    MarkCandidate mark;
    mark.centre = {sx / mass, sy / mass};
    mark.strength = peak;
    mark.nearestPixel = nearest;
    // Needs a second pass because the extent is measured from the finished centre.
    for (const auto &[i, j] : pixels) {
        mark.extent = std::max(mark.extent, distance(ink.centreOf(i, j), mark.centre));
    }
    return mark;
}

} // namespace picture::raster_snap
