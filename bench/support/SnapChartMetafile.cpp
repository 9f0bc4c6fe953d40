// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/SnapChartMetafile.h"

#include "tst_wmfbuilder.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace bench {

namespace {

using Points = std::vector<std::pair<int, int>>;

// Object table slots, each made once.
enum Slot { GridPen, SeriesPen, NoPen, MarkerBrush };

// Centre of the points' bounding box, back in picture pixels. The extremes are added as integers
// and halved as doubles, so a half unit survives: at 10 units per pixel, corners (95, 40) and
// (106, 51) give (10.05, 4.55). The box, not the mean of the corners, is used because a triangle's
// corners average below the middle of its box. The list must not be empty, as the extremes are
// dereferenced unchecked.
QPointF boundsCentre(const Points &points, int unitsPerPixel) {
    const auto [minX, maxX] =
        std::minmax_element(points.begin(), points.end(),
                            [](const auto &a, const auto &b) { return a.first < b.first; });
    const auto [minY, maxY] =
        std::minmax_element(points.begin(), points.end(),
                            [](const auto &a, const auto &b) { return a.second < b.second; });
    return QPointF(minX->first + maxX->first, minY->second + maxY->second) / 2.0 / unitsPerPixel;
}

} // namespace

ChartMetafile writeChartMetafile(const MarkerChart &chart, int unitsPerPixel) {
    // Halves round away from zero, so unit(-v) is -unit(v); the markers' symmetric outlines rest
    // on this.
    const auto unit = [unitsPerPixel](double pixels) {
        return int(std::lround(pixels * unitsPerPixel));
    };
    const auto point = [&](QPointF p) { return std::make_pair(unit(p.x()), unit(p.y())); };
    const auto points = [&](const std::vector<QPointF> &ps) {
        Points out;
        for (const QPointF &p : ps) {
            out.push_back(point(p));
        }
        return out;
    };

    testing::WmfBuilder wmf;
    // The bounds are narrowed to signed 16 bits, which limits unitsPerPixel: a picture 480 pixels
    // wide gives 32640 at 68 units, while 69 would give 33120, past 32767.
    wmf.placeable(0, 0, qint16(unit(chart.image.width())), qint16(unit(chart.image.height())),
                  quint16(96 * unitsPerPixel));
    // Created in the order of Slot, since a metafile's objects are selected by their place in its
    // table.
    wmf.pen(0, unitsPerPixel, testing::colorRef(180, 180, 180));
    wmf.pen(0, unit(chart.seriesWidth), testing::colorRef(68, 114, 196));
    wmf.nullPen();
    wmf.brush(0, testing::colorRef(68, 114, 196));

    // Gridlines in pairs, then the axes' three corners: bottom left, bottom right, top left.
    const std::vector<QPointF> &grid = chart.gridVertices;
    // The axes' corners are the last three vertices. The size test keeps the unsigned subtraction
    // from wrapping; 13 vertices leave 10, which is five gridlines.
    const std::size_t gridEnds = grid.size() >= 3 ? grid.size() - 3 : 0;
    wmf.select(GridPen);
    for (std::size_t i = 0; i + 1 < gridEnds; i += 2) {
        wmf.polyline(points({grid[i], grid[i + 1]}));
    }
    if (grid.size() >= 3) {
        // Reordered to top left, bottom left, bottom right, so both axes form one polyline bending
        // at the origin.
        wmf.polyline(points({grid[gridEnds + 2], grid[gridEnds], grid[gridEnds + 1]}));
    }
    wmf.select(SeriesPen).polyline(points(chart.seriesVertices));

    ChartMetafile out;
    // Selected for all the markers, so the open shapes are written filled as well.
    wmf.select(NoPen).select(MarkerBrush);
    const double h = chart.markerSize / 2;
    // Half the length a diagonal stroke of this width cuts from a horizontal or vertical edge.
    // Each arm's end, from (-h, -h + t) to (-h + t, -h), is then t * sqrt(2) long, the stroke
    // width itself.
    const double t = chart.crossStroke / std::sqrt(2.0);
    for (const QPointF &c : chart.markers) {
        // Each outline is placed symmetrically about the centre's own logical unit, so the
        // marker's centre and the series' vertex there are one point of the file.
        const std::pair<int, int> centre = point(c);
        // At 10 units per pixel, a centre of 3.04 and a half size of 2.53 give 30 and 25, hence
        // sides at 5 and 55 with their middle on 30. Rounding the two sides directly would give 5
        // and 56, half a unit off.
        const auto around = [&](std::initializer_list<QPointF> offsets) {
            Points placed;
            for (const QPointF &o : offsets) {
                placed.emplace_back(centre.first + unit(o.x()), centre.second + unit(o.y()));
            }
            return placed;
        };
        Points shape;
        switch (chart.shape) {
        case MarkerShape::Square:
        case MarkerShape::Circle:
        case MarkerShape::OpenSquare:
        case MarkerShape::OpenCircle:
            shape = around({QPointF(-h, -h), QPointF(h, h)});
            if (chart.shape == MarkerShape::Square || chart.shape == MarkerShape::OpenSquare) {
                wmf.rectangle(shape[0].first, shape[0].second, shape[1].first, shape[1].second);
            } else {
                wmf.ellipse(shape[0].first, shape[0].second, shape[1].first, shape[1].second);
            }
            break;
        case MarkerShape::OpenTriangle:
            shape = around({{0, -h}, {h, h}, {-h, h}});
            wmf.polygon(shape);
            break;
        case MarkerShape::OpenDiamond:
            shape = around({{0, -h}, {h, 0}, {0, h}, {-h, 0}});
            wmf.polygon(shape);
            break;
        case MarkerShape::Cross:
            // Two strokes corner to corner, as one outline.
            shape = around({{-h, -h + t},
                            {-h + t, -h},
                            {0, -t},
                            {h - t, -h},
                            {h, -h + t},
                            {t, 0},
                            {h, h - t},
                            {h - t, h},
                            {0, t},
                            {-h + t, h},
                            {-h, h - t},
                            {-t, 0}});
            wmf.polygon(shape);
            break;
        }
        // One entry per marker, in the order of chart.markers, so the two lists can be compared by
        // index.
        out.fileCentres.push_back(boundsCentre(shape, unitsPerPixel));
    }
    out.bytes = wmf.end().bytes();
    return out;
}

} // namespace bench
