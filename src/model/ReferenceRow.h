// SPDX-License-Identifier: GPL-3.0-or-later
// One reference row of the calibration: a picture position and the value lying there, as the
// calibration dialog shows it.
#pragma once

#include <QString>
#include <array>

namespace model {

// Rows: 0 X axis left end, 1 X axis right end, 2 Y axis top end, 3 Y axis bottom end.
struct ReferenceRow {
    QString valueText;    // the mantissa the user typed
    QString exponentText; // "E+0", or "E" and the exponent ("E3", "E-2")
    QString positionText; // the picture position in twips, as a click wrote it
    int exponentValue = 0;
};

constexpr int kReferenceRowCount = 4;
// The powers of ten a row's exponent may take, as the calibration dialog offers them.
constexpr int kMinRowExponent = -300;
constexpr int kMaxRowExponent = 300;
using ReferenceRows = std::array<ReferenceRow, kReferenceRowCount>;

} // namespace model
