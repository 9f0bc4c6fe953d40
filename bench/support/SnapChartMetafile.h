// SPDX-License-Identifier: GPL-3.0-or-later
// A generated marker chart written as a Windows metafile, as a spreadsheet exports it, so the
// snapping benchmark reads the chart's points back through the metafile player.
#pragma once

#include "support/SnapCharts.h"

#include <QByteArray>
#include <QPointF>
#include <vector>

namespace bench {

struct ChartMetafile {
    QByteArray bytes;
    // The markers' centres as the file holds them, rounded to its logical units, in picture
    // pixels.
    std::vector<QPointF> fileCentres;
};

// The chart's gridlines, axes, series line and markers (squares as rectangles, circles as
// ellipses, crosses as filled X-shaped polygons), in logical units of 1/unitsPerPixel picture
// pixel (a placeable metafile at 96 * unitsPerPixel units per inch).
ChartMetafile writeChartMetafile(const MarkerChart &chart, int unitsPerPixel);

} // namespace bench
