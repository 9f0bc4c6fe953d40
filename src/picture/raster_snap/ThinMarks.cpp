// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/raster_snap/RasterSnapStages.h"

#include <algorithm>
#include <cmath>

namespace picture::raster_snap {

namespace {

constexpr double kHalfSqrt2 = 0.70710678118654752440;
// Past an arm's end, nothing within this slope of its direction (about 25 degrees).
constexpr double kArmSectorTan = 0.47;
// A mark's arms reach at least this far from its centre (pixels) ...
constexpr double kShortestArm = 2.5;
// ... and are at most this share of their length wide.
constexpr double kArmWidthShare = 0.75;
// The faintest of a mark's arms holds at least this share of the darkest one's ink.
constexpr double kArmLevelAgreement = 0.6;

// The four arms of a plus (along the axes) or of an X (along the diagonals), and the four
// directions between them.
struct Arms {
    std::array<Vec, 4> along;
    std::array<Vec, 4> between;
};

Arms armsOf(MarkShape shape) {
    const std::array<Vec, 4> axes{Vec{1, 0}, Vec{0, 1}, Vec{-1, 0}, Vec{0, -1}};
    const std::array<Vec, 4> diagonals{Vec{kHalfSqrt2, kHalfSqrt2}, Vec{-kHalfSqrt2, kHalfSqrt2},
                                       Vec{-kHalfSqrt2, -kHalfSqrt2}, Vec{kHalfSqrt2, -kHalfSqrt2}};
    return shape == MarkShape::Plus ? Arms{axes, diagonals} : Arms{diagonals, axes};
}

Vec at(Vec c, Vec d, double r, double side) {
    return {c.x + r * d.x - side * d.y, c.y + r * d.y + side * d.x};
}

// The ink of a thin stroke along d at distance r from c, wherever it lies within half a pixel
// across: the most of three samples across it.
double strokeInk(const InkWindow &ink, Vec c, Vec d, double r) {
    double most = 0;
    for (const double side : {-0.5, 0.0, 0.5}) {
        most = std::max(most, double(ink.sample(at(c, d, r, side))));
    }
    return most;
}

// How clearly c is the crossing of four short arms with nothing between them, over the mark's
// own ink there: the weakest arm's ink near c less the ink between the arms. A series line
// through the mark may fill two of the directions between. Below the least score that counts,
// 0 (most places give up at their first empty arm).
double crossingScore(const InkWindow &ink, Vec c, const Arms &arms, double own) {
    const double least = kThinCrossingShare * own;
    // Between first: inside a filled mark it is all ink.
    std::array<double, 4> between{};
    for (std::size_t k = 0; k < 4; ++k) {
        between[k] = std::max(ink.sample(at(c, arms.between[k], 2.5, 0)),
                              ink.sample(at(c, arms.between[k], 3.2, 0)));
    }
    std::sort(between.begin(), between.end());
    double weakest = own;
    for (const double r : {1.0, 2.0}) {
        for (const Vec &d : arms.along) {
            weakest = std::min(weakest, strokeInk(ink, c, d, r));
            if (weakest - between[1] < least) {
                return 0;
            }
        }
    }
    return (weakest - between[1]) / own;
}

// Where the arm from c along d ends (its ink falls to half its level near c), or nothing when it
// runs on past the largest mark (a line or a gridline carries it on).
std::optional<double> armEnd(const InkWindow &ink, Vec c, Vec d) {
    const double level = std::max(strokeInk(ink, c, d, 1.0), strokeInk(ink, c, d, 1.5));
    for (double r = 1.5; r <= kThinArmLongest; r += 0.25) {
        const double here = strokeInk(ink, c, d, r);
        if (here < 0.5 * level) {
            // Interpolated to where it crossed half the level.
            const double before = strokeInk(ink, c, d, r - 0.25);
            const double share = before > here ? (before - 0.5 * level) / (before - here) : 0;
            // It ends only where nothing follows it for a while, also not a stroke turning
            // slowly away from it (two lines crossing).
            for (double past = r + 0.5; past <= r + 3.0; past += 0.5) {
                const double reach = std::min(past * kArmSectorTan, 3.0);
                for (double side = -reach; side <= reach + 1e-9; side += 0.5) {
                    if (ink.sample(at(c, d, past, side)) >= 0.5 * level) {
                        return std::nullopt;
                    }
                }
            }
            return r - 0.25 + 0.25 * std::clamp(share, 0.0, 1.0);
        }
    }
    return std::nullopt;
}

// The arm length and stroke of a crossing at c from its arms that end; nothing when fewer than
// two do (where gridlines cross, none does).
std::optional<MarkModel> measureCrossing(const InkWindow &ink, Vec c, MarkShape shape) {
    const Arms arms = armsOf(shape);
    // The arms of one mark are of one colour: where a label's stroke meets a mark's corner
    // the arms of the two differ.
    double faintest = 1e300;
    double darkest = 0;
    for (const Vec &d : arms.along) {
        const double level = std::max(strokeInk(ink, c, d, 1.0), strokeInk(ink, c, d, 1.5));
        faintest = std::min(faintest, level);
        darkest = std::max(darkest, level);
    }
    if (faintest < kArmLevelAgreement * darkest) {
        return std::nullopt;
    }
    std::vector<std::pair<double, Vec>> ends;
    for (const Vec &d : arms.along) {
        if (const std::optional<double> end = armEnd(ink, c, d)) {
            ends.emplace_back(*end, d);
        }
    }
    if (ends.size() < 2) {
        return std::nullopt;
    }
    // The shortest arms are the ones nothing runs on from.
    std::sort(ends.begin(), ends.end(),
              [](const auto &a, const auto &b) { return a.first < b.first; });
    // A mark's arms are all as long; strokes crossing end where they happen to part.
    if (ends.size() >= 2 && ends[1].first - ends[0].first > 1.0 + 0.15 * ends[0].first) {
        return std::nullopt;
    }
    MarkModel model;
    model.shape = shape;
    model.centre = c;
    model.half = ends.size() >= 2 ? (ends[0].first + ends[1].first) / 2 : ends[0].first;
    // Across the shortest arm halfway out: its ink over the mark's (where its strokes cross,
    // the ink is full) is its width.
    double across = 0;
    for (double side = -2.0; side <= 2.0; side += 0.5) {
        across += 0.5 * ink.sample(at(c, ends[0].second, model.half / 2, side));
    }
    const double width = across / std::max(double(ink.sample(c)), 1e-3);
    // Arms longer than they are wide: across a lone thick line its sides pass for short arms.
    if (model.half < kShortestArm || width > kArmWidthShare * model.half) {
        return std::nullopt;
    }
    model.stroke = std::clamp(width / 2, 0.4, model.half / 2);
    return model;
}

} // namespace

std::vector<MarkModel> findCrossings(const InkWindow &ink, float strongest, Vec position,
                                     double radius) {
    // Candidates on the half-pixel grid within the radius, where the ink is a mark's.
    const int cx = int(std::lround(2 * position.x));
    const int cy = int(std::lround(2 * position.y));
    const int span = int(std::ceil(2 * radius));
    const int side = 2 * span + 1;
    struct Summit {
        double score;
        Vec centre;
        MarkShape shape;
    };
    std::vector<Summit> summits;
    for (const MarkShape shape : {MarkShape::Cross, MarkShape::Plus}) {
        const Arms arms = armsOf(shape);
        std::vector<double> score(std::size_t(side) * std::size_t(side), 0);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                // Pixel centres and corners: the arms' samples across reach the edges' middles.
                if ((cx - span + x + cy - span + y) % 2 != 0) {
                    continue;
                }
                const Vec c{(cx - span + x) / 2.0, (cy - span + y) / 2.0};
                const double here = ink.sample(c);
                if (distanceSquared(c, position) > radius * radius ||
                    here < kInkShare * strongest) {
                    continue;
                }
                // Against the mark's own ink, the most of the pixels around: a light mark
                // beside a black axis is one too.
                const int i = int(std::floor(c.x - 0.5)) - ink.left();
                const int j = int(std::floor(c.y - 0.5)) - ink.top();
                double own = 0;
                for (int dj = 0; dj <= 1; ++dj) {
                    for (int di = 0; di <= 1; ++di) {
                        own = std::max(own, double(ink.at(i + di, j + dj)));
                    }
                }
                score[std::size_t(y) * std::size_t(side) + std::size_t(x)] =
                    crossingScore(ink, c, arms, own);
            }
        }
        for (int y = 1; y + 1 < side; ++y) {
            for (int x = 1; x + 1 < side; ++x) {
                const double s = score[std::size_t(y) * std::size_t(side) + std::size_t(x)];
                bool summit = s >= kThinCrossingShare;
                for (int dy = -1; dy <= 1 && summit; ++dy) {
                    for (int dx = -1; dx <= 1 && summit; ++dx) {
                        summit =
                            score[std::size_t(y + dy) * std::size_t(side) + std::size_t(x + dx)] <=
                            s;
                    }
                }
                if (summit) {
                    summits.push_back({s, {(cx - span + x) / 2.0, (cy - span + y) / 2.0}, shape});
                }
            }
        }
    }
    // Near a crossing its arms make lesser summits of the same shape too: each mark is its best
    // one. A plus can seem to cross inside an X (and an X inside a plus): both are kept.
    std::sort(summits.begin(), summits.end(),
              [](const Summit &a, const Summit &b) { return a.score > b.score; });
    std::vector<Summit> kept;
    for (const Summit &s : summits) {
        if (std::none_of(kept.begin(), kept.end(), [&](const Summit &m) {
                return m.shape == s.shape &&
                       distanceSquared(m.centre, s.centre) <= kCrossingApart * kCrossingApart;
            })) {
            kept.push_back(s);
        }
    }
    std::vector<MarkModel> crossings;
    for (const Summit &m : kept) {
        if (const std::optional<MarkModel> model = measureCrossing(ink, m.centre, m.shape)) {
            crossings.push_back(*model);
        }
    }
    std::sort(crossings.begin(), crossings.end(), [&](const MarkModel &a, const MarkModel &b) {
        return distanceSquared(a.centre, position) < distanceSquared(b.centre, position);
    });
    return crossings;
}

} // namespace picture::raster_snap
