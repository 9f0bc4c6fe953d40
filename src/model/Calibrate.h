// Axis calibration: four reference rows (a picture position and the value lying there) become
// the two lines of the coordinate state.
#pragma once

#include "model/CoordinateState.h"
#include "model/SettingSlots.h"

#include <QString>
#include <array>

namespace mdlset {

// One row of the calibration dialog. Rows: 0 X axis left end, 1 X axis right end, 2 Y axis top
// end, 3 Y axis bottom end.
struct ReferenceRow {
    QString valueText;    // the mantissa the user typed
    QString exponentText; // "E+0", or "E" and the exponent ("E3", "E-2")
    QString positionText; // the picture position in twips, as a click wrote it
    int exponentValue = 0;
};

// What Calibrate reports: success, or the message of the check that refused the rows.
struct CalibrationOutcome {
    bool ok = false;
    QString message; // the first failed check's message; empty on success
};

// Title of the message box that shows a refused calibration.
inline QString calibrateTitle() {
    return QStringLiteral("ＸＹ座標入力");
}

// Checks the rows in a fixed order and reports the first problem, changing nothing; or stores
// both lines, both logarithm flags and the rows in slots 10 to 23. The X line comes from rows 0
// and 1, the Y line from rows 2 and 3 anchored on the bottom row 3.
CalibrationOutcome Calibrate(const std::array<ReferenceRow, 4> &rows, bool xLog, bool yLog,
                             CoordinateState &state = coordinateState(),
                             SettingSlots &slotStore = settingSlots());

} // namespace mdlset
