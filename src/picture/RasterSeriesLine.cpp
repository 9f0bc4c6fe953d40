// SPDX-License-Identifier: GPL-3.0-or-later
// Following a line of one colour through a raster: column by column, the share-weighted centre
// of the run that continues the trace; steep and vertical parts sampled row by row along the
// curve; markers, crossings and dashes bridged.
#include "picture/SeriesInkMap.h"

#include <algorithm>
#include <cmath>
#include <deque>

namespace picture {

namespace {

bool stopped(const std::atomic_bool *stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

int extent(const InkRun &run) {
    return run.last - run.first + 1;
}

bool touches(const InkRun &a, const InkRun &b) {
    return b.first <= a.last + 1 && b.last >= a.first - 1;
}

double median(std::vector<double> values) {
    if (values.empty()) {
        return 0;
    }
    const auto middle = values.begin() + std::ptrdiff_t(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

class LineTracer {
public:
    LineTracer(const SeriesInkMap &map, const SeriesQuery &query, const std::atomic_bool *stop)
        : m_map(map), m_query(query), m_stop(stop) {
        m_columns.resize(std::size_t(map.width()));
        std::vector<double> extents, weights;
        for (int i = 0; i < map.width(); ++i) {
            m_columns[std::size_t(i)] = columnRuns(map, i);
            for (const InkRun &run : m_columns[std::size_t(i)]) {
                extents.push_back(extent(run));
                weights.push_back(run.weight);
            }
        }
        // Most columns cross the line where it is not steep: the typical run is the stroke,
        // and its weight is that of the runs no longer than it (markers and steep parts are
        // longer).
        m_strokeExtent = median(extents);
        std::vector<double> typical;
        for (std::size_t k = 0; k < extents.size(); ++k) {
            if (extents[k] <= m_strokeExtent) {
                typical.push_back(weights[k]);
            }
        }
        m_strokeWeight = median(typical);
        m_typicalWeight = m_strokeWeight;
        m_flatExtent = std::max(2 * m_strokeExtent + 1, m_strokeExtent + 3);
    }

    std::vector<QPointF> trace() {
        const std::optional<std::pair<int, InkRun>> seed = findSeed();
        if (!seed) {
            return {};
        }
        startStroke(seed->first, seed->second);
        std::vector<QPointF> left = walk(seed->first, seed->second, -1);
        startStroke(seed->first, seed->second);
        std::vector<QPointF> right = walk(seed->first, seed->second, +1);
        std::reverse(left.begin(), left.end());
        if (keepsPoint(seed->second, 0)) {
            left.push_back(columnPoint(seed->first, seed->second));
        }
        left.insert(left.end(), right.begin(), right.end());
        return left;
    }

private:
    struct FlatPoint {
        int i;
        double y;
    };

    // The stroke as the trace meets it, from the seed on: its weight and extent across, as
    // they would be where it runs level.
    void startStroke(int i, const InkRun &seed) {
        m_seenWeights.clear();
        m_seenExtents.clear();
        // The slope at the seed, from the runs it touches either side.
        const auto beside = [&](int at) -> const InkRun * {
            if (at < 0 || at >= m_map.width()) {
                return nullptr;
            }
            for (const InkRun &run : runs(at)) {
                if (touches(seed, run)) {
                    return &run;
                }
            }
            return nullptr;
        };
        const InkRun *before = beside(i - 1);
        const InkRun *after = beside(i + 1);
        const double slope = before && after ? (after->centre - before->centre) / 2 : 0;
        m_strokeWeight = seed.weight / std::sqrt(1 + slope * slope);
        m_strokeExtent = std::max(1.0, extent(seed) - std::abs(slope));
    }

    void learnStroke(const InkRun &run, double slope) {
        const double across = std::sqrt(1 + slope * slope);
        m_seenWeights.push_back(run.weight / across);
        m_seenExtents.push_back(std::max(1.0, extent(run) - std::abs(slope)));
        if (m_seenWeights.size() > 15) {
            m_seenWeights.pop_front();
            m_seenExtents.pop_front();
        }
        m_strokeWeight = median({m_seenWeights.begin(), m_seenWeights.end()});
        m_strokeExtent = median({m_seenExtents.begin(), m_seenExtents.end()});
    }

    bool isFlat(const InkRun &run) const { return extent(run) <= m_flatExtent; }

    // A flat run gives a point unless something else shares its column: part of it hidden
    // under another colour, or another stroke of this colour merged into it.
    bool keepsPoint(const InkRun &run, double slope) const {
        const double expected = m_strokeWeight * std::sqrt(1 + slope * slope);
        return isFlat(run) && !run.foreignBeside &&
               extent(run) <= m_strokeExtent + std::abs(slope) + 1.5 &&
               run.weight >= 0.65 * expected && run.weight <= 1.2 * expected + 0.2;
    }

    QPointF columnPoint(int i, const InkRun &run) const {
        return {m_map.left() + i + 0.5, m_map.top() + run.centre};
    }

    const std::vector<InkRun> &runs(int i) const { return m_columns[std::size_t(i)]; }

    std::optional<std::pair<int, InkRun>> findSeed() const {
        const int width = m_map.width();
        if (m_query.seed) {
            const double sx = m_query.seed->x() - m_map.left();
            const double sy = m_query.seed->y() - m_map.top();
            // Of the stroke-like runs near the seed, the one as strong as most of them: not a
            // marker's column, not a fragment that compression split off the stroke.
            std::vector<std::pair<int, InkRun>> near;
            for (int i = std::max(0, int(sx) - 12); i < std::min(width, int(sx) + 13); ++i) {
                for (const InkRun &run : runs(i)) {
                    // A marker's column is far heavier than the line's.
                    if (isFlat(run) && run.weight <= 2 * m_typicalWeight + 1 &&
                        std::hypot(i + 0.5 - sx, run.centre - sy) < 6) {
                        near.emplace_back(i, run);
                    }
                }
            }
            std::vector<double> weights;
            for (const auto &candidate : near) {
                weights.push_back(candidate.second.weight);
            }
            const double typical = median(weights);
            std::optional<std::pair<int, InkRun>> best;
            double bestScore = 0;
            for (const auto &candidate : near) {
                const double d =
                    std::hypot(candidate.first + 0.5 - sx, candidate.second.centre - sy);
                const double score = std::abs(candidate.second.weight - typical) + 0.02 * d;
                if (!best || score < bestScore) {
                    bestScore = score;
                    best = candidate;
                }
            }
            if (best) {
                return best;
            }
        }
        // Without a seed near the line: the strongest stroke-like run of the column nearest
        // the middle that holds one.
        for (int k = 0; k < width; ++k) {
            const int i = width / 2 + ((k & 1) ? (k + 1) / 2 : -(k / 2));
            if (i < 0 || i >= width) {
                continue;
            }
            const InkRun *best = nullptr;
            for (const InkRun &run : runs(i)) {
                if (keepsPoint(run, 0) && (!best || run.weight > best->weight)) {
                    best = &run;
                }
            }
            if (best) {
                return std::make_pair(i, *best);
            }
        }
        return std::nullopt;
    }

    static double slopeOf(const std::deque<FlatPoint> &recent) {
        if (recent.size() < 2) {
            return 0;
        }
        return (recent.back().y - recent.front().y) / double(recent.back().i - recent.front().i);
    }

    double gate(int columnsAhead, double slope) const {
        return 2 + m_strokeExtent + 0.1 * std::abs(columnsAhead) * (1 + std::abs(slope));
    }

    // The points on one side of the seed, in the order met going away from it.
    std::vector<QPointF> walk(int i0, const InkRun &seed, int dir) {
        std::vector<QPointF> out;
        std::deque<FlatPoint> recent{{i0, seed.centre}};
        InkRun current = seed;
        bool connected = true;
        // Columns of the steep or thick stretch being crossed, and the flat point before it.
        std::vector<std::pair<int, InkRun>> stretch;
        int i = i0;
        bool skipNext = false;
        // Past a gap the first column is a cut end: it stands in for the course only until
        // the next column gives a whole one.
        bool provisional = false;
        bool cameAcross = false;   // current was reached from the column before
        bool heavyStretch = false; // the stretch holds a run heavier than the line
        int lastColumn = i0;
        // The last column point goes when it was the last column of ink before a cut.
        const auto dropCutEnd = [&] {
            if (!out.empty() && lastColumn == recent.back().i &&
                out.back().x() == m_map.left() + lastColumn + 0.5) {
                out.pop_back();
            }
        };
        for (;;) {
            if (stopped(m_stop)) {
                return out;
            }
            i += dir;
            if (i < 0 || i >= m_map.width()) {
                break;
            }
            const double slope = slopeOf(recent);
            const auto predicted = [&](int at) {
                return recent.back().y + slope * (at - recent.back().i);
            };
            const InkRun *next = nullptr;
            if (connected) {
                double nearest = 0;
                for (const InkRun &run : runs(i)) {
                    const double d = std::abs(run.centre - predicted(i));
                    if (touches(current, run) && (!next || d < nearest)) {
                        next = &run;
                        nearest = d;
                    }
                }
            }
            if (!next) {
                // A gap (a dash, a crossing that hides the line): the nearest run on the
                // course further on.
                const int reach = int(std::ceil(m_query.longestGapPixels));
                for (int g = 0; g <= reach && !next; ++g) {
                    const int at = i + g * dir;
                    if (at < 0 || at >= m_map.width()) {
                        break;
                    }
                    double nearest = gate(at - recent.back().i, slope);
                    for (const InkRun &run : runs(at)) {
                        const double d = std::abs(run.centre - predicted(at));
                        if (isFlat(run) && d <= nearest) {
                            next = &run;
                            nearest = d;
                        }
                    }
                    if (next) {
                        i = at;
                    }
                }
                if (!next) {
                    break;
                }
                // The columns either side of a gap hold a cut end of the stroke, and the course
                // goes on from the far side, where the line may bend otherwise.
                dropCutEnd();
                skipNext = true;
                recent.clear();
                recent.push_back({i, next->centre});
                provisional = true;
                cameAcross = false;
            }
            connected = true;
            const double step = cameAcross ? next->centre - current.centre : slope;
            cameAcross = true;
            current = *next;
            // Where the line runs so steeply that no whole pixel of a column lies inside it,
            // the column's ink no longer tells its centre: such parts are read row by row.
            const bool steep = current.weight - std::abs(step) < 0.5;
            if (!isFlat(current) || steep) {
                const double expected = m_strokeWeight * std::sqrt(1 + step * step);
                heavyStretch =
                    heavyStretch || !isFlat(current) || current.weight > 1.5 * expected + 1;
                stretch.emplace_back(i, current);
                continue;
            }
            if (!stretch.empty()) {
                // A stretch only steep is the line itself; a heavy one may be a marker or a
                // crossing the course goes across.
                const bool bridged = heavyStretch && std::abs(current.centre - predicted(i)) <=
                                                         gate(i - recent.back().i, slope);
                heavyStretch = false;
                if (!bridged) {
                    // A new course begins past the bend; its first column holds the corner.
                    sampleRows(stretch, recent.back().y, current.centre, out);
                    recent.clear();
                    recent.push_back({i, current.centre});
                    skipNext = true;
                }
                stretch.clear();
            }
            // A point must continue the course: where another stroke of the colour runs into
            // this one (a gridline, the series crossing itself), the merged run looks like a
            // stroke but its centre is pulled aside.
            const int since = std::abs(i - recent.back().i);
            const bool onCourse = recent.size() < 3 || std::abs(current.centre - predicted(i)) <=
                                                           0.35 + 0.02 * since * since;
            if (onCourse) {
                // The run's own slope, from the column before, tells how thick it should be.
                if (keepsPoint(current, step) && !skipNext) {
                    out.push_back(columnPoint(i, current));
                    lastColumn = i;
                    learnStroke(current, step);
                }
                if (recent.back().i == i) {
                    recent.back().y = current.centre;
                } else if (provisional) {
                    recent.back() = {i, current.centre};
                    provisional = false;
                } else {
                    recent.push_back({i, current.centre});
                }
                while (recent.size() > 4) {
                    recent.pop_front();
                }
            } else if (since > 8) {
                // Too long off course to judge by it: start again from here.
                recent.clear();
                recent.push_back({i, current.centre});
            }
            skipNext = false;
        }
        // A line that ends inside the area ends in a cut.
        if (i >= 0 && i < m_map.width() && stretch.empty()) {
            dropCutEnd();
        }
        if (!stretch.empty()) {
            // The line leaves steeply: its rows as far as they go.
            const InkRun &last = stretch.back().second;
            const double end = last.centre > recent.back().y ? last.last + 1.0 : double(last.first);
            sampleRows(stretch, recent.back().y, end, out);
        }
        return out;
    }

    // A steep or vertical part: one point per row between entry and exit (map rows, exclusive
    // of the flat ends), at the centre of the row's run across it.
    void sampleRows(const std::vector<std::pair<int, InkRun>> &stretch, double entry, double exit,
                    std::vector<QPointF> &out) const {
        int from = stretch.front().first, to = stretch.front().first;
        for (const auto &column : stretch) {
            from = std::min(from, column.first);
            to = std::max(to, column.first);
        }
        const int rowDir = exit > entry ? 1 : -1;
        // Rows within a stroke's width of the ends also hold the flat parts.
        const double margin = m_strokeExtent + 1;
        const int first = int(std::floor(entry + rowDir * margin));
        const int last = int(std::floor(exit - rowDir * margin));
        if ((last - first) * rowDir < 0) {
            return;
        }
        for (int r = first; r != last + rowDir; r += rowDir) {
            if (r < 0 || r >= m_map.height()) {
                continue;
            }
            const std::vector<InkRun> across = rowRuns(m_map, r, from - 2, to + 2);
            const InkRun *best = nullptr;
            for (const InkRun &run : across) {
                if (run.first >= from - 1 && run.last <= to + 1 && extent(run) <= m_flatExtent &&
                    (!best || run.weight > best->weight)) {
                    best = &run;
                }
            }
            if (best) {
                out.emplace_back(m_map.left() + best->centre, m_map.top() + r + 0.5);
            }
        }
    }

    const SeriesInkMap &m_map;
    const SeriesQuery &m_query;
    const std::atomic_bool *m_stop;
    std::vector<std::vector<InkRun>> m_columns;
    double m_strokeExtent = 1;
    double m_strokeWeight = 1;
    double m_flatExtent = 3;
    double m_typicalWeight = 1;
    std::deque<double> m_seenWeights;
    std::deque<double> m_seenExtents;
};

} // namespace

std::vector<QPointF> traceRasterLine(const SeriesInkMap &map, const SeriesQuery &query,
                                     const std::atomic_bool *stop) {
    LineTracer tracer(map, query, stop);
    return tracer.trace();
}

} // namespace picture
