// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/ReferenceRowLook.h"

#include "dialogs/DialogControls.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScrollBar>

namespace dialogs {

namespace {

// The transparent case only stops the label filling itself, so the dialog behind it shows through;
// a background colour set earlier is left in place.
void setLabelOpaque(QLabel &label, bool opaque, const QColor &background) {
    if (opaque) {
        setBackground(label, background);
    } else {
        label.setAutoFillBackground(false);
    }
}

} // namespace

void applyReferenceRowLook(const ReferenceRowControls &row, bool selected) {
    const QPalette system = QApplication::palette();
    row.value->setEnabled(selected);
    row.exponentBar->setEnabled(selected);
    // Both colours come from the Active group, so the selected row keeps its look while another
    // window, such as the picture, has the focus.
    setRoleColour(*row.value, QPalette::Base,
                  system.color(QPalette::Active, selected ? QPalette::Base : QPalette::Button));
    const QColor highlightText = system.color(QPalette::Active, QPalette::HighlightedText);
    setLabelOpaque(*row.exponent, selected, highlightText);
    setLabelOpaque(*row.position, selected, highlightText);
}

} // namespace dialogs
