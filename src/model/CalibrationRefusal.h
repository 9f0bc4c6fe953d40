// SPDX-License-Identifier: GPL-3.0-or-later
// Why a calibration was refused, and the one place where each reason's message text lives.
#pragma once

#include <QString>

namespace model {

enum class CalibrationRefusal {
    MissingInput,  // a value or a position is empty
    BadDifference, // the left end is not left of the right end, or top not above bottom
    LogOfZero,     // a logarithmic axis with a value not above zero
    NotANumber,    // a text that breaks the number rule
    Overflow,      // a number or a line parameter outside the double range
};

// The message the user sees for reason.
QString refusalMessage(CalibrationRefusal reason);

// Title of the message box that shows a refused calibration, and of the calibration dialog.
QString calibrationTitle();

} // namespace model
