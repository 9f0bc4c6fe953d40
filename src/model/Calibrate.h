// SPDX-License-Identifier: GPL-3.0-or-later
// Axis calibration: four reference rows (a picture position and the value lying there) become
// the two lines of the calibration.
#pragma once

#include "model/Calibration.h"
#include "model/CalibrationRefusal.h"
#include "model/ReferenceRow.h"

#include <optional>

namespace model {

// What calibrate reports: the new calibration, or the first check that refused the rows.
struct CalibrationOutcome {
    std::optional<CalibrationRefusal> refusal;
    Calibration calibration; // meaningful only when refusal is empty

    bool ok() const { return !refusal.has_value(); }
};

// Checks the rows in a fixed order and reports the first problem; or computes both lines and
// both logarithm flags. The X line comes from rows 0 and 1, the Y line from rows 2 and 3
// anchored on the bottom row 3.
CalibrationOutcome calibrate(const ReferenceRows &rows, bool xLog, bool yLog);

} // namespace model
