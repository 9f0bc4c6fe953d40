// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/SeriesInkMap.h"

#include "picture/ColourDifference.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace picture {

namespace {

bool stopped(const std::atomic_bool *stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

// The most common colour of the area, found on colours rounded to 4 bits a channel and then
// averaged within that bin, so noise and JPEG do not split it.
QRgb dominantColour(const QImage &picture, const QRect &area) {
    std::vector<int> count(4096, 0);
    const int stepY = std::max(1, area.height() / 400);
    const int stepX = std::max(1, area.width() / 400);
    for (int y = area.top(); y <= area.bottom(); y += stepY) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = area.left(); x <= area.right(); x += stepX) {
            const QRgb p = line[x];
            ++count[std::size_t(((qRed(p) >> 4) << 8) | ((qGreen(p) >> 4) << 4) | (qBlue(p) >> 4))];
        }
    }
    const auto best = std::size_t(std::max_element(count.begin(), count.end()) - count.begin());
    double sum[3] = {0, 0, 0};
    double n = 0;
    for (int y = area.top(); y <= area.bottom(); y += stepY) {
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = area.left(); x <= area.right(); x += stepX) {
            const QRgb p = line[x];
            if (std::size_t(((qRed(p) >> 4) << 8) | ((qGreen(p) >> 4) << 4) | (qBlue(p) >> 4)) ==
                best) {
                sum[0] += qRed(p);
                sum[1] += qGreen(p);
                sum[2] += qBlue(p);
                n += 1;
            }
        }
    }
    return qRgb(int(std::lround(sum[0] / n)), int(std::lround(sum[1] / n)),
                int(std::lround(sum[2] / n)));
}

// Below this share a pixel's colour is too faint to test; it counts only as a body's fringe.
constexpr double kTestedShare = 0.05;

} // namespace

SeriesInkMap::SeriesInkMap(const QImage &source, const SeriesQuery &query,
                           const std::atomic_bool *stop) {
    const QRectF area = seriesArea(query, QSizeF(source.size()));
    if (area.isEmpty()) {
        m_refusal = SeriesRefusal::AreaOutsidePicture;
        return;
    }
    m_area = QRect(QPoint(int(std::floor(area.left())), int(std::floor(area.top()))),
                   QPoint(int(std::ceil(area.right())) - 1, int(std::ceil(area.bottom())) - 1));
    const QImage picture =
        source.format() == QImage::Format_RGB32 || source.format() == QImage::Format_ARGB32
            ? source
            : source.convertToFormat(QImage::Format_RGB32);
    m_background = dominantColour(picture, m_area);
    const InkShare ink(query.colour, m_background, query.tolerance);
    if (ink.indistinct()) {
        m_refusal = SeriesRefusal::TooManyCandidates;
        return;
    }
    m_share.assign(std::size_t(width()) * std::size_t(height()), 0.0f);
    // Pictures hold few colours or smooth noise around them: a pixel's share is looked up again.
    std::unordered_map<QRgb, float> known;
    std::size_t bodies = 0;
    for (int j = 0; j < height(); ++j) {
        if ((j & 63) == 0 && stopped(stop)) {
            m_refusal = SeriesRefusal::Cancelled;
            return;
        }
        const auto *line = reinterpret_cast<const QRgb *>(picture.constScanLine(top() + j));
        float *out = m_share.data() + std::size_t(j) * std::size_t(width());
        for (int i = 0; i < width(); ++i) {
            const QRgb p = line[left() + i] | 0xff000000u;
            double s = ink.share(p);
            if (s >= kTestedShare) {
                const auto found = known.find(p);
                if (found != known.end()) {
                    s = found->second;
                } else {
                    const double off = ink.blendDifference(p);
                    // A pixel plainly of another ink (far from every blend, and no near shade
                    // of the background either) holds none of this one, fringe or not, and may
                    // hide part of it. Colours that compression only pushed aside count as
                    // nothing.
                    s = off <= ink.toleranceAt(s) ? s
                        : off > 2 * query.tolerance &&
                                colourDifference(p, m_background) > query.tolerance
                            ? -1
                            : 0;
                    if (known.size() < 1u << 20) {
                        known.emplace(p, float(s));
                    }
                }
            }
            out[i] = float(s);
            if (s >= kBodyShare && ++bodies > kMostSeriesCandidates) {
                m_refusal = SeriesRefusal::TooManyCandidates;
                return;
            }
        }
    }
    if (bodies == 0) {
        m_refusal = SeriesRefusal::NothingOfColour;
    }
}

namespace {

// Runs along one line of the map; share(k) gives the share at position k of n.
template <class Share> std::vector<InkRun> runsAlong(int from, int to, Share share) {
    std::vector<InkRun> runs;
    int k = from;
    while (k <= to) {
        if (share(k) < kBodyShare) {
            ++k;
            continue;
        }
        InkRun run;
        run.first = k;
        // A one-pixel dip inside a stroke (compression's ringing) does not split it.
        while (k <= to && (share(k) >= kBodyShare ||
                           (share(k) >= 0.1f && k + 1 <= to && share(k + 1) >= kBodyShare))) {
            ++k;
        }
        run.last = k - 1;
        // The fringe: falling shares just beyond the body, up to two pixels, of this colour.
        int lo = run.first, hi = run.last;
        for (int dir : {-1, 1}) {
            int at = dir < 0 ? run.first - 1 : run.last + 1;
            float previous = kBodyShare;
            for (int n = 0; n < 2 && at >= from && at <= to; ++n, at += dir) {
                const float s = share(at);
                if (s < 0) {
                    run.foreignBeside = true;
                }
                if (s <= 0 || s >= previous) {
                    break;
                }
                (dir < 0 ? lo : hi) = at;
                previous = s;
            }
        }
        // Each pixel holds the ink that covers it, not ink at its centre: a stroke is a band
        // whose middle covers whole pixels, so the ink before a pixel edge inside that middle
        // tells exactly where the band starts, and its total where it ends. The edge nearest
        // the half of the ink gives the centre; pixel-centre moments would be off by up to a
        // tenth of a pixel wherever the band's width is not a whole number of pixels.
        double total = 0;
        for (int at = lo; at <= hi; ++at) {
            total += std::max(0.0f, share(at));
        }
        double before = 0, bestGap = 0;
        for (int edge = lo; edge <= hi + 1; ++edge) {
            const double gap = std::abs(before - total / 2);
            if (edge == lo || gap < bestGap) {
                bestGap = gap;
                run.centre = edge + total / 2 - before;
            }
            if (edge <= hi) {
                before += std::max(0.0f, share(edge));
            }
        }
        run.weight = total;
        runs.push_back(run);
    }
    return runs;
}

} // namespace

std::vector<InkRun> columnRuns(const SeriesInkMap &map, int i) {
    return runsAlong(0, map.height() - 1, [&](int j) { return map.at(i, j); });
}

std::vector<InkRun> rowRuns(const SeriesInkMap &map, int j, int from, int to) {
    return runsAlong(std::max(0, from), std::min(map.width() - 1, to),
                     [&](int i) { return map.at(i, j); });
}

} // namespace picture
