// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/raster_snap/RasterSnapStages.h"

#include <algorithm>
#include <cmath>

namespace picture::raster_snap {

// A gridline or axis along a row (or column) through a mark adds its ink to the mark's edge
// pixels in that row, and to every column's end when it runs along the mark's top or bottom.
// Where the row's ink goes on at the same level well past the mark on both sides, that level
// is taken back out of the row near the mark: a pixel a * mark + (1 - a) * line shows a as the
// mark's share again, and the line alone shows nothing.
InkWindow withoutStraightLines(const InkWindow &ink, Vec start, double extent, float strength) {
    InkWindow clean = ink;
    const int ci = int(std::floor(start.x)) - ink.left();
    const int cj = int(std::floor(start.y)) - ink.top();
    const int span = int(std::ceil(extent)) + 1;
    const float faint = kChordEndShare * strength;
    for (const bool rows : {true, false}) {
        for (int k = -span - 1; k <= span + 1; ++k) {
            const auto value = [&](int t) {
                return rows ? ink.at(ci + t, cj + k) : ink.at(ci + k, cj + t);
            };
            const float level =
                std::min({value(-span - 2), value(-span - 4), value(span + 2), value(span + 4)});
            if (level <= faint || level > kLineLevelShare * strength) {
                continue;
            }
            for (int t = -span - 1; t <= span + 1; ++t) {
                const float share = std::max(0.0f, value(t) - level) / (strength - level);
                const float v = std::min(strength, strength * share);
                if (rows) {
                    clean.setAt(ci + t, cj + k, v);
                } else {
                    clean.setAt(ci + k, cj + t, v);
                }
            }
        }
    }
    return clean;
}

namespace {

class ChordCentre {
public:
    ChordCentre(const InkWindow &ink, const StrokeMap &strokes, double extent, float strength)
        : m_ink(ink), m_strokes(strokes), m_strength(strength), m_faint(kChordEndShare * strength),
          m_solid(kInkShare * strength), m_reach(int(std::ceil(extent)) + 1) {}

    Vec find(Vec start) const {
        Vec c = start;
        for (int round = 0; round < 3; ++round) {
            const Vec next{along(c, true).value_or(c.x), along(c, false).value_or(c.y)};
            const bool same =
                std::floor(next.x) == std::floor(c.x) && std::floor(next.y) == std::floor(c.y);
            c = next;
            if (same) {
                break;
            }
        }
        return c;
    }

private:
    struct Chord {
        double middle = 0; // halfway between the run's end pixels
        double mean = 0;   // its ink-weighted mean
        double lowEdge = 0;
        double highEdge = 0;
        bool lowClean = false; // the run ends in background on its low side, with no stroke
        bool highClean = false;
        bool clean() const { return lowClean && highClean; }
    };

    float value(int i0, int j0, bool rows, int t) const {
        return rows ? m_ink.at(i0 + t, j0) : m_ink.at(i0, j0 + t);
    }

    // Whether a stroke goes on from the end pixel t of the run, outwards in direction sign.
    bool attached(int i0, int j0, bool rows, int t, int sign) const {
        for (int step = 1; step <= 2; ++step) {
            for (int side = -1; side <= 1; ++side) {
                const int along = t + sign * step;
                const int i = rows ? i0 + along : i0 + side;
                const int j = rows ? j0 + side : j0 + along;
                if (i >= 0 && j >= 0 && i < m_ink.width() && j < m_ink.height() &&
                    m_strokes.isLine(i, j)) {
                    return true;
                }
            }
        }
        return false;
    }

    std::optional<Chord> chord(int i0, int j0, bool rows) const {
        // Through the mark's own ink, not through a stroke beside it.
        if (m_ink.at(i0, j0) < m_solid || m_strokes.isLine(i0, j0)) {
            return std::nullopt;
        }
        const auto cover = [&](int t) {
            return std::min(1.0, double(value(i0, j0, rows, t)) / m_strength);
        };
        int low = 0;
        while (low > -m_reach - 1 && value(i0, j0, rows, low - 1) > m_faint) {
            --low;
        }
        int high = 0;
        while (high < m_reach + 1 && value(i0, j0, rows, high + 1) > m_faint) {
            ++high;
        }
        Chord c;
        const double base = rows ? m_ink.centreOf(i0, j0).x : m_ink.centreOf(i0, j0).y;
        c.lowClean = low > -m_reach - 1 && !attached(i0, j0, rows, low, -1);
        c.highClean = high < m_reach + 1 && !attached(i0, j0, rows, high, 1);
        // An edge lies where the missing coverage of the pixels from the run's end inwards
        // adds up: each pixel of a one-pixel ramp lacks the part of it outside the edge.
        double missing = 0;
        for (int t = low; t <= 0 && cover(t) < 0.9; ++t) {
            missing += 1 - cover(t);
        }
        c.lowEdge = base + low - 0.5 + missing;
        missing = 0;
        for (int t = high; t >= 0 && cover(t) < 0.9; --t) {
            missing += 1 - cover(t);
        }
        c.highEdge = base + high + 0.5 - missing;
        double mass = 0, moment = 0;
        for (int t = low; t <= high; ++t) {
            mass += value(i0, j0, rows, t);
            moment += value(i0, j0, rows, t) * t;
        }
        c.middle = base + (low + high) / 2.0;
        c.mean = base + moment / mass;
        return c;
    }

    // The chords along the axis (rows: their x) across the mark around c.
    std::vector<Chord> chords(Vec c, bool rows, int span) const {
        const int ci = int(std::floor(c.x)) - m_ink.left();
        const int cj = int(std::floor(c.y)) - m_ink.top();
        std::vector<Chord> out;
        for (int k = -span; k <= span; ++k) {
            if (const std::optional<Chord> found =
                    rows ? chord(ci, cj + k, true) : chord(ci + k, cj, false)) {
                out.push_back(*found);
            }
        }
        return out;
    }

    // Half the mark's size across the axis: half the widest clean chord of the other axis
    // through the middle (a circle's through its centre, any of a square's).
    double halfSizeAcross(Vec c, bool rows) const {
        double widest = 0;
        for (const Chord &chord : chords(c, !rows, 1)) {
            if (chord.clean()) {
                widest = std::max(widest, chord.highEdge - chord.lowEdge);
            }
        }
        if (widest > 0) {
            return widest / 2;
        }
        // Strokes or a gridline across the middle: the second widest clean chord farther out,
        // so that one chord lengthened by a stroke does not count.
        std::vector<double> widths;
        for (const Chord &chord : chords(c, !rows, m_reach)) {
            if (chord.clean()) {
                widths.push_back(chord.highEdge - chord.lowEdge);
            }
        }
        if (widths.empty()) {
            return 0;
        }
        std::sort(widths.begin(), widths.end());
        return widths[widths.size() >= 2 ? widths.size() - 2 : 0] / 2;
    }

    static std::optional<double> consensus(const std::vector<Chord> &chords) {
        if (chords.empty()) {
            return std::nullopt;
        }
        // Every chord of a symmetric mark has its ends evenly about the centre.
        std::vector<double> middles;
        for (const Chord &chord : chords) {
            middles.push_back(chord.middle);
        }
        std::nth_element(middles.begin(), middles.begin() + std::ptrdiff_t(middles.size() / 2),
                         middles.end());
        const double typical = middles[middles.size() / 2];
        std::vector<double> means;
        for (const Chord &chord : chords) {
            if (std::abs(chord.middle - typical) <= kChordSlack) {
                means.push_back(chord.mean);
            }
        }
        std::sort(means.begin(), means.end());
        const double median = means[means.size() / 2];
        double sum = 0;
        int n = 0;
        for (const double x : means) {
            if (std::abs(x - median) <= kChordAgreement) {
                sum += x;
                ++n;
            }
        }
        return sum / n;
    }

    std::optional<double> along(Vec c, bool rows) const {
        const std::vector<Chord> all = chords(c, rows, m_reach);
        std::vector<Chord> clean;
        std::vector<Chord> bounded;
        int strokeLow = 0;
        int strokeHigh = 0;
        for (const Chord &chord : all) {
            if (chord.clean()) {
                clean.push_back(chord);
            }
            strokeLow += !chord.lowClean;
            strokeHigh += !chord.highClean;
        }
        if (clean.size() >= 3 && 2 * clean.size() >= all.size()) {
            return consensus(clean);
        }
        // Strokes on one side of most chords: the other side's edge, through c.
        const std::vector<Chord> through = chords(c, rows, 0);
        const double halfSize = halfSizeAcross(c, rows);
        if (!through.empty() && halfSize > 0) {
            const Chord &middle = through.front();
            if (strokeHigh > strokeLow && middle.lowClean) {
                return middle.lowEdge + halfSize;
            }
            if (strokeLow > strokeHigh && middle.highClean) {
                return middle.highEdge - halfSize;
            }
        }
        return consensus(clean.empty() ? all : clean);
    }

    const InkWindow &m_ink;
    const StrokeMap &m_strokes;
    float m_strength;
    float m_faint;
    float m_solid;
    int m_reach;
};

} // namespace

Vec chordCentre(const InkWindow &ink, const StrokeMap &strokes, double extent, float strength,
                Vec start) {
    return ChordCentre(ink, strokes, extent, strength).find(start);
}

} // namespace picture::raster_snap
