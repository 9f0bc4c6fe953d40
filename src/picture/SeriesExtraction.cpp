// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/SeriesExtraction.h"

#include "picture/ColourDifference.h"
#include "picture/SeriesInkMap.h"

#include <algorithm>
#include <cmath>

namespace picture {

// In VectorSeries.cpp: the colour of the vector shape drawn nearest position.
std::optional<QRgb> vectorColourNear(const VectorFeatures &features, QPointF position,
                                     double radius);

QRectF seriesArea(const SeriesQuery &query, QSizeF pictureSize) {
    const QRectF picture(QPointF(0, 0), pictureSize);
    if (pictureSize.isEmpty()) {
        return {};
    }
    // Null means that width and height are both zero; an area with only one of them zero goes on
    // and ends up empty below.
    if (query.area.isNull()) {
        return picture;
    }
    // An area dragged right to left has a negative width, which normalized() turns round before
    // the clipping. On a picture of 100 by 50, an area at (90, 10) of 30 by 20 becomes 10 by 20.
    // Less than one pixel either way counts as not meeting the picture.
    const QRectF area = query.area.normalized() & picture;
    return area.width() >= 1 && area.height() >= 1 ? area : QRectF();
}

SeriesPoints extractRasterSeries(const QImage &picture, const SeriesQuery &query,
                                 const std::atomic_bool *stop) {
    SeriesPoints result;
    const SeriesInkMap map(picture, query, stop);
    if (map.refusal()) {
        result.refusal = map.refusal();
        return result;
    }
    if (query.lines) {
        std::vector<QPointF> trace = traceRasterLine(map, query, stop);
        result.line = query.stepPixels > 0 ? sampleAlongX(trace, query.stepPixels, query.stepOrigin)
                                           : std::move(trace);
    }
    if (query.markers) {
        result.markers = findRasterMarks(picture, map, stop);
        // seriesInXOrder() relies on this order. Being stable, the sort keeps marks at the same X
        // in the order they were found.
        std::stable_sort(result.markers.begin(), result.markers.end(),
                         [](QPointF a, QPointF b) { return a.x() < b.x(); });
    }
    // The stop is tested first because a stopped trace or search may have ended part way, and its
    // points must not pass for a full result or for an empty one. Each of the first two refusals
    // clears the points. The limit is on line and markers together: 60000 and 50000 are refused,
    // exactly 100000 are not.
    if (stop != nullptr && stop->load()) {
        result = SeriesPoints{};
        result.refusal = SeriesRefusal::Cancelled;
    } else if (result.line.size() + result.markers.size() > kMostSeriesCandidates) {
        result = SeriesPoints{};
        result.refusal = SeriesRefusal::TooManyCandidates;
    } else if (result.empty()) {
        result.refusal = SeriesRefusal::NothingOfColour;
    }
    return result;
}

// Only the raster path takes stop; the vector one runs to its end whatever the flag says.
SeriesPoints extractSeries(const PictureDocument &document, const SeriesQuery &query,
                           const std::atomic_bool *stop) {
    if (document.isVector()) {
        return extractVectorSeries(document.vectorFeatures(), QSizeF(document.size()), query);
    }
    return extractRasterSeries(document.image(), query, stop);
}

// Both lists are walked once, which needs the markers sorted by X. A marker at the same X as a
// line point goes before it. Line points at X 1, 3, 2, 5 with markers at 2.5 and 4 give 1, 2.5, 3,
// 2, 4, 5.
std::vector<QPointF> seriesInXOrder(const SeriesPoints &points) {
    // The line keeps its order along the curve (a vertical part has many points at one X);
    // each marker goes in before the first line point past its X.
    std::vector<QPointF> all;
    all.reserve(points.line.size() + points.markers.size());
    std::size_t m = 0;
    double reached = -std::numeric_limits<double>::infinity();
    for (const QPointF &p : points.line) {
        reached = std::max(reached, p.x());
        while (m < points.markers.size() && points.markers[m].x() <= reached) {
            all.push_back(points.markers[m++]);
        }
        all.push_back(p);
    }
    // Markers beyond the line's greatest X are still waiting here, as are all of them when there
    // is no line.
    all.insert(all.end(), points.markers.begin() + std::ptrdiff_t(m), points.markers.end());
    return all;
}

std::vector<QPointF> sampleAlongX(const std::vector<QPointF> &polyline, double step,
                                  double origin) {
    std::vector<QPointF> samples;
    // Written as !(step > 0) so that a NaN step is turned away too.
    if (!(step > 0) || !std::isfinite(step) || !std::isfinite(origin) || polyline.empty()) {
        return samples;
    }
    // The grid's origin moved next to the polyline (exactly: fmod does not round), so the
    // sample numbers stay small wherever the axis puts its zero.
    origin = polyline.front().x() + std::fmod(origin - polyline.front().x(), step);
    const auto onGrid = [&](double x) {
        const double k = std::round((x - origin) / step);
        return std::abs(origin + k * step - x) <= 1e-9 * std::max(1.0, std::abs(x));
    };
    if (polyline.size() == 1) {
        if (onGrid(polyline.front().x())) {
            samples.push_back(polyline.front());
        }
        return samples;
    }
    for (std::size_t n = 0; n + 1 < polyline.size(); ++n) {
        const QPointF a = polyline[n], b = polyline[n + 1];
        // A vertical piece has no single Y at its X, and the division for t below would be by
        // zero.
        if (a.x() == b.x()) {
            continue;
        }
        const double lo = std::min(a.x(), b.x()), hi = std::max(a.x(), b.x());
        // The grid numbers that lie within the segment. From (2, 0) to (12, 10) with step 5 and
        // origin 0 they are 1 and 2, so X is 5 and 10, t is 0.3 and 0.8, and Y is 3 and 8. When no
        // grid line falls inside, last is below first and the loop does not run.
        const auto first = static_cast<long long>(std::ceil((lo - origin) / step));
        const auto last = static_cast<long long>(std::floor((hi - origin) / step));
        const bool rightwards = b.x() > a.x();
        for (long long k = 0; k <= last - first; ++k) {
            // A segment running leftwards is sampled from its right end, which keeps the samples
            // in the polyline's order.
            const long long g = rightwards ? first + k : last - k;
            const double x = origin + double(g) * step;
            // A sample on a joint belongs to the segment that ends there, or to the first.
            if (x == a.x() && n > 0) {
                continue;
            }
            const double t = (x - a.x()) / (b.x() - a.x());
            samples.emplace_back(x, a.y() + t * (b.y() - a.y()));
        }
    }
    return samples;
}

std::optional<QRgb> seriesColourNear(const PictureDocument &document, QPointF position,
                                     double radius) {
    // A vector picture with no shape within radius falls through to the pixels of its image.
    if (document.isVector()) {
        if (auto drawn = vectorColourNear(document.vectorFeatures(), position, radius)) {
            return drawn;
        }
    }
    const QImage &image = document.image();
    if (image.isNull() || !QRectF(QPointF(0, 0), QSizeF(image.size())).contains(position)) {
        return std::nullopt;
    }
    // The most inked pixel near the position: farthest from the colour around it.
    const int cx = int(position.x()), cy = int(position.y());
    const int r = int(std::ceil(radius));
    // The commonest colour in this box, 25 pixels a side, stands for the background. It is wider
    // than the 9 by 9 square searched at the default radius, so a thin line fills less of it.
    const QRect box = QRect(cx - 12, cy - 12, 25, 25) & image.rect();
    std::vector<int> count(4096, 0);
    for (int y = box.top(); y <= box.bottom(); ++y) {
        for (int x = box.left(); x <= box.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            // Four bits of each channel make the bin, so slightly differing shades are counted
            // together: (200, 40, 255) gives 12, 2 and 15, which is bin 3119. Adding 8 when it is
            // turned back takes the middle of each range, here (200, 40, 248).
            ++count[std::size_t(((qRed(p) >> 4) << 8) | ((qGreen(p) >> 4) << 4) | (qBlue(p) >> 4))];
        }
    }
    const auto bin = int(std::max_element(count.begin(), count.end()) - count.begin());
    const QRgb around =
        qRgb(((bin >> 8) << 4) + 8, (((bin >> 4) & 15) << 4) + 8, ((bin & 15) << 4) + 8);
    const Lab aroundLab = toLab(around);
    std::optional<QRgb> best;
    double most = 0;
    for (int y = std::max(0, cy - r); y <= std::min(image.height() - 1, cy + r); ++y) {
        for (int x = std::max(0, cx - r); x <= std::min(image.width() - 1, cx + r); ++x) {
            const QRgb p = image.pixel(x, y) | 0xff000000u;
            const double d = colourDifference(toLab(p), aroundLab);
            // Strictly greater, so the first of equally different pixels wins, row by row.
            if (d > most) {
                most = d;
                best = p;
            }
        }
    }
    // best is unset only when no pixel searched differs from the background colour; the pixel at
    // the position then answers.
    return best ? best : std::optional<QRgb>(image.pixel(cx, cy) | 0xff000000u);
}

} // namespace picture
