// SPDX-License-Identifier: GPL-3.0-or-later
// Turning a pointer position on the picture into the formatted X and Y values and the status
// line.
#pragma once

#include "model/Calibration.h"

#include <QString>

namespace model {

// The X and Y texts of the last good readout.
struct ReadoutTexts {
    QString xText;
    QString yText;
};

// What a readout reports: success with the status line, or failure with nothing changed.
struct ReadoutOutcome {
    bool ok = false;
    QString statusLine; // "X=" + X text + "  Y=" + Y text; empty when ok is false
};

// Message and title of the box the caller shows when a readout fails.
QString readoutErrorText();
QString readoutErrorTitle();

// X = xIntercept + xSlope * x and Y likewise, e raised to them on a logarithmic axis, formatted
// with the two patterns into texts. On any failure (the exponential overflows, a value is not
// finite, a pattern cannot be produced) nothing is stored and ok is false, so the status line
// and both texts keep what the last good move gave them.
ReadoutOutcome readout(float x, float y, const QString &xPattern, const QString &yPattern,
                       const Calibration &calibration, ReadoutTexts &texts);

} // namespace model
