// SPDX-License-Identifier: GPL-3.0-or-later
// The share of a series' colour in every pixel of an area of a raster, the common ground of its
// line tracing and mark finding.
#pragma once

#include "picture/SeriesExtraction.h"

#include <QRect>
#include <cstddef>
#include <vector>

namespace picture {

// A share this large makes a pixel part of a stroke's or mark's body; below it a pixel is an
// anti-aliased fringe, counted only beside a body.
inline constexpr float kBodyShare = 0.25f;

class SeriesInkMap {
public:
    // The map of query's colour over its area of picture; background is the area's most common
    // colour. ok() is false with the refusal when there is nothing to follow.
    SeriesInkMap(const QImage &picture, const SeriesQuery &query, const std::atomic_bool *stop);

    std::optional<SeriesRefusal> refusal() const { return m_refusal; }
    // Picture pixels the map covers: columns left() .. left() + width() - 1, likewise rows.
    int left() const { return m_area.left(); }
    int top() const { return m_area.top(); }
    int width() const { return m_area.width(); }
    int height() const { return m_area.height(); }
    // Share at map column i, row j (0 outside the map).
    // Negative for a pixel of another colour that is no blend of the background either.
    float at(int i, int j) const {
        if (i < 0 || j < 0 || i >= width() || j >= height()) {
            return 0;
        }
        return m_share[std::size_t(j) * std::size_t(width()) + std::size_t(i)];
    }
    bool isBody(int i, int j) const { return at(i, j) >= kBodyShare; }
    QRgb background() const { return m_background; }

private:
    QRect m_area;
    std::vector<float> m_share;
    QRgb m_background = 0;
    std::optional<SeriesRefusal> m_refusal;
};

// A run of body pixels along one column (or row) with its fringe: where the stroke lies across.
struct InkRun {
    int first = 0;     // first body pixel (map index along the column or row)
    int last = 0;      // last body pixel
    double centre = 0; // share-weighted centre, in map coordinates of the continuous frame
    double weight = 0; // total share: the stroke's extent across, in pixels
    // Another colour lies right beside it: part of the stroke may be hidden under it.
    bool foreignBeside = false;
};

// The runs of map column i (along j), or of map row j (along i) within columns from..to.
std::vector<InkRun> columnRuns(const SeriesInkMap &map, int i);
std::vector<InkRun> rowRuns(const SeriesInkMap &map, int j, int from, int to);

// The line traced through the map, as picture pixels along the curve.
std::vector<QPointF> traceRasterLine(const SeriesInkMap &map, const SeriesQuery &query,
                                     const std::atomic_bool *stop);
// The compact marks of the map's colour, centred as a snap centres them, in picture pixels.
std::vector<QPointF> findRasterMarks(const QImage &picture, const SeriesInkMap &map,
                                     const std::atomic_bool *stop);

} // namespace picture
