// SPDX-License-Identifier: GPL-3.0-or-later
// The look of one calibration row, which tells the user which row the next click on the picture
// fills: the selected row's field is enabled on the window background with its two labels
// opaque on the highlight-text colour; every other row is disabled, button-face and transparent.
#pragma once

class QLabel;
class QLineEdit;
class QScrollBar;

namespace dialogs {

// The controls of one row whose look shows the selection; the option button itself keeps its
// look.
struct ReferenceRowControls {
    QLineEdit *value;
    QLabel *exponent;
    QScrollBar *exponentBar;
    QLabel *position;
};

void applyReferenceRowLook(const ReferenceRowControls &row, bool selected);

} // namespace dialogs
