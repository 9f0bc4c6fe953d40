// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/ColorDialog.h"

#include <QApplication>
#include <QColorDialog>

namespace platform {

// Runs a modal Qt colour dialog over the active window, converting 0x00BBGGRR values to QColor and
// back; without kColorInitialGiven, initial is ignored and black is preselected. Cancelling or an
// invalid colour gives nullopt.
std::optional<std::uint32_t> QtColorDialogService::pickColor(std::uint32_t initial, int flags) {
    const QColor start =
        (flags & kColorInitialGiven) ? colorFromRgbValue(initial) : QColor(Qt::black);
    QColorDialog dialog(start, QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) {
        return std::nullopt;
    }
    const QColor chosen = dialog.selectedColor();
    if (!chosen.isValid()) {
        return std::nullopt;
    }
    return rgbValueFromColor(chosen);
}

} // namespace platform
