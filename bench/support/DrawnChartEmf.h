// SPDX-License-Identifier: GPL-3.0-or-later
// A drawn chart written as an enhanced metafile, record by record as an office suite writes one:
// what QPainter draws of the chart becomes rectangle, ellipse, polygon, polyline and line
// records with solid pens and brushes, in fine logical units.
#pragma once

#include "support/VectorSnapCharts.h"

#include <QByteArray>

namespace bench {

// Logical units per picture pixel of the written file: its coordinates round to this.
inline constexpr int kEmfUnitsPerPixel = 2000;

// The chart without its text (tick labels): the rest as drawChart draws it.
QByteArray writeChartEmf(const DrawnChart &chart);

} // namespace bench
