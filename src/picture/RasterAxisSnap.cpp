// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/RasterAxisSnap.h"

#include "picture/Twips.h"
#include "picture/raster_snap/RasterSnapStages.h"

#include <QImage>
#include <algorithm>
#include <cmath>
#include <vector>

namespace picture {

using namespace raster_snap;

namespace {

constexpr double kLargestAxisRadius = 64.0;
// An axis line runs at least this far (pixels): longer than any character or tick.
constexpr int kAxisRun = 30;
// A tick stands out of its axis line by at most this much (pixels) ...
constexpr int kTickLength = 16;
// ... and is at most this wide.
constexpr int kTickWidth = 4;
// A line whose ink reaches this share of the darkest near it is taken to be of that colour.
constexpr double kSameDarkness = 0.7;

// The window seen with "along" as the first index: along rows for horizontal lines, along
// columns for vertical ones.
class Oriented {
public:
    Oriented(const InkWindow &ink, bool horizontal) : m_ink(ink), m_horizontal(horizontal) {}

    int alongSize() const { return m_horizontal ? m_ink.width() : m_ink.height(); }
    int acrossSize() const { return m_horizontal ? m_ink.height() : m_ink.width(); }
    float at(int along, int across) const {
        return m_horizontal ? m_ink.at(along, across) : m_ink.at(across, along);
    }
    // Picture coordinate of a pixel centre along and across.
    double alongCentre(int along) const {
        return (m_horizontal ? m_ink.left() : m_ink.top()) + along + 0.5;
    }
    double acrossCentre(int across) const {
        return (m_horizontal ? m_ink.top() : m_ink.left()) + across + 0.5;
    }

private:
    const InkWindow &m_ink;
    bool m_horizontal;
};

struct AxisLine {
    double centre = 0; // across, picture pixels
    int firstRow = 0;  // the band of window rows (across) the line covers
    int lastRow = 0;
    int from = 0; // its run along, window indices
    int to = 0;
};

// The longest run of ink along one row that comes within reach of the position, one missing
// pixel bridged.
bool runNear(const Oriented &w, int row, float threshold, int positionAlong, double reach,
             int &from, int &to) {
    bool found = false;
    int start = -1;
    int lastInk = -1000;
    const auto close = [&](int a, int b) {
        const double gap = positionAlong < a   ? a - positionAlong
                           : positionAlong > b ? positionAlong - b
                                               : 0;
        if (b - a + 1 >= kAxisRun && gap <= reach && (!found || b - a > to - from)) {
            from = a;
            to = b;
            found = true;
        }
    };
    for (int a = 0; a < w.alongSize(); ++a) {
        if (w.at(a, row) < threshold) {
            continue;
        }
        if (start < 0 || a - lastInk > 2) {
            if (start >= 0) {
                close(start, lastInk);
            }
            start = a;
        }
        lastInk = a;
    }
    if (start >= 0) {
        close(start, lastInk);
    }
    return found;
}

// The axis lines of one direction within reach across of the position.
std::vector<AxisLine> axisLines(const Oriented &w, float threshold, float strongest,
                                int positionAlong, int positionAcross, double reach) {
    std::vector<AxisLine> lines;
    const int lowRow = std::max(0, int(std::floor(positionAcross - reach)) - 1);
    const int highRow = std::min(w.acrossSize() - 1, int(std::ceil(positionAcross + reach)) + 1);
    for (int row = lowRow; row <= highRow; ++row) {
        int from = 0;
        int to = 0;
        if (!runNear(w, row, threshold, positionAlong, reach, from, to)) {
            continue;
        }
        if (!lines.empty() && lines.back().lastRow == row - 1) {
            AxisLine &line = lines.back();
            line.lastRow = row;
            line.from = std::max(line.from, from);
            line.to = std::min(line.to, to);
            continue;
        }
        lines.push_back({0, row, row, from, to});
    }
    // Across each line its centre comes from its anti-aliased profile, taken where nothing
    // stands on it (a tick, a crossing line) and near the position. The ink-weighted mean of
    // the pixel centres leans towards the pixel a narrow line covers most (by up to a tenth of
    // a pixel); exact is the pixel boundary inside the line: the line's ink on either side of
    // it, over the ink of full cover, is how far each of its edges lies from the boundary.
    std::vector<AxisLine> measured;
    for (AxisLine line : lines) {
        std::vector<double> centres;
        const int low = std::max(line.from, positionAlong - int(reach) - kAxisRun);
        const int high = std::min(line.to, positionAlong + int(reach) + kAxisRun);
        // Full cover: the line's strongest ink, where a tick or the other axis crosses it if
        // not in a pixel of its own; a line about as dark as the darkest ink near (a black
        // frame that covers no pixel fully, its black labels) is taken to be of its colour.
        double full = 0;
        for (int a = line.from; a <= line.to; ++a) {
            for (int row = line.firstRow - 1; row <= line.lastRow + 1; ++row) {
                full = std::max(full, double(w.at(a, row)));
            }
        }
        if (full >= kSameDarkness * strongest) {
            full = std::max(full, double(strongest));
        }
        for (int a = low; a <= high; ++a) {
            if (w.at(a, line.firstRow - 2) >= threshold || w.at(a, line.lastRow + 2) >= threshold) {
                continue;
            }
            double mass = 0;
            double moment = 0;
            for (int row = line.firstRow - 1; row <= line.lastRow + 1; ++row) {
                const double v = w.at(a, row);
                mass += v;
                moment += v * w.acrossCentre(row);
            }
            if (!(mass > 0) || !(full > 0)) {
                continue;
            }
            const double boundary = std::round(moment / mass);
            double before = 0;
            double after = 0;
            for (int row = line.firstRow - 1; row <= line.lastRow + 1; ++row) {
                (w.acrossCentre(row) < boundary ? before : after) += w.at(a, row);
            }
            centres.push_back(boundary + (after - before) / (2 * full));
        }
        if (centres.empty()) {
            continue;
        }
        std::sort(centres.begin(), centres.end());
        // The middle half's mean: steady against the odd column a label or mark touches.
        const std::size_t q = centres.size() / 4;
        double sum = 0;
        for (std::size_t k = q; k < centres.size() - q; ++k) {
            sum += centres[k];
        }
        line.centre = sum / double(centres.size() - 2 * q);
        measured.push_back(line);
    }
    return measured;
}

// Centre lines (along, picture pixels) of the ticks standing on a line, within reach along of
// the position.
std::vector<double> ticksOn(const Oriented &w, const AxisLine &line, float threshold,
                            int positionAlong, double reach) {
    std::vector<double> ticks;
    const int low = std::max(0, positionAlong - int(std::ceil(reach)) - kTickWidth);
    const int high =
        std::min(w.alongSize() - 1, positionAlong + int(std::ceil(reach)) + kTickWidth);
    for (const int side : {-1, 1}) {
        const int base = side < 0 ? line.firstRow - 1 : line.lastRow + 1;
        // How far ink goes on from the line at each place along.
        std::vector<int> length(std::size_t(high - low + 1), 0);
        for (int a = low; a <= high; ++a) {
            int n = 0;
            while (n <= kTickLength + 1 && w.at(a, base + side * (n + 1)) >= threshold) {
                ++n;
            }
            length[std::size_t(a - low)] = n;
        }
        for (int a = low; a <= high;) {
            if (length[std::size_t(a - low)] < 2) {
                ++a;
                continue;
            }
            int b = a;
            int longest = 0;
            while (b <= high && length[std::size_t(b - low)] >= 2) {
                longest = std::max(longest, length[std::size_t(b - low)]);
                ++b;
            }
            if (b - a <= kTickWidth && longest <= kTickLength) {
                double mass = 0;
                double moment = 0;
                for (int t = a - 1; t <= b; ++t) {
                    for (int n = 2; n <= longest; ++n) {
                        const double v = w.at(t, base + side * n);
                        mass += v;
                        moment += v * w.alongCentre(t);
                    }
                }
                if (mass > 0) {
                    ticks.push_back(moment / mass);
                }
            }
            a = b;
        }
    }
    return ticks;
}

} // namespace

std::optional<QPointF> snapRasterAxisEnd(const QImage &image, QPointF positionTwips,
                                         double radiusPixels) {
    if (image.isNull() || !(radiusPixels > 0) || !std::isfinite(positionTwips.x()) ||
        !std::isfinite(positionTwips.y())) {
        return std::nullopt;
    }
    const double reach = std::min(radiusPixels, kLargestAxisRadius);
    const Vec position{positionTwips.x() / kTwipsPerPixel, positionTwips.y() / kTwipsPerPixel};
    const double margin = reach + kAxisRun;
    if (position.x < -margin || position.y < -margin || position.x > image.width() + margin ||
        position.y > image.height() + margin) {
        return std::nullopt;
    }
    const InkWindow ink(image, position, int(std::ceil(reach)) + kAxisRun + 4);
    if (ink.empty()) {
        return std::nullopt;
    }
    float strongest = 0;
    for (int j = 0; j < ink.height(); ++j) {
        for (int i = 0; i < ink.width(); ++i) {
            if (distanceSquared(ink.centreOf(i, j), position) <= reach * reach) {
                strongest = std::max(strongest, ink.at(i, j));
            }
        }
    }
    if (strongest < kMinContrast) {
        return std::nullopt;
    }
    const float threshold = kInkShare * strongest;
    const int pi = int(std::floor(position.x)) - ink.left();
    const int pj = int(std::floor(position.y)) - ink.top();
    const Oriented rows(ink, true);
    const Oriented columns(ink, false);
    const std::vector<AxisLine> horizontal = axisLines(rows, threshold, strongest, pi, pj, reach);
    const std::vector<AxisLine> vertical = axisLines(columns, threshold, strongest, pj, pi, reach);
    if (horizontal.empty() && vertical.empty()) {
        return std::nullopt;
    }
    const auto nearestLine = [](const std::vector<AxisLine> &lines,
                                double from) -> const AxisLine * {
        const AxisLine *best = nullptr;
        for (const AxisLine &line : lines) {
            if (!best || std::abs(line.centre - from) < std::abs(best->centre - from)) {
                best = &line;
            }
        }
        return best;
    };
    const auto nearestTick = [reach](const std::vector<double> &ticks, double from) {
        std::optional<double> best;
        for (const double t : ticks) {
            if (std::abs(t - from) <= reach &&
                (!best || std::abs(t - from) < std::abs(*best - from))) {
                best = t;
            }
        }
        return best.value_or(from);
    };
    const AxisLine *across = nearestLine(horizontal, position.y);
    const AxisLine *down = nearestLine(vertical, position.x);
    // At a corner the two lines' crossing; on one line, across to it and along to its nearest
    // tick.
    const double x =
        down ? down->centre : nearestTick(ticksOn(rows, *across, threshold, pi, reach), position.x);
    const double y = across
                         ? across->centre
                         : nearestTick(ticksOn(columns, *down, threshold, pj, reach), position.y);
    return QPointF(x * kTwipsPerPixel, y * kTwipsPerPixel);
}

} // namespace picture
