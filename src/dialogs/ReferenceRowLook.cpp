#include "dialogs/ReferenceRowLook.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QScrollBar>

namespace dialogs {

namespace {

// The colour for every colour group, so a disabled field shows it too.
void setRoleColour(QWidget &widget, QPalette::ColorRole role, const QColor &colour) {
    QPalette palette = widget.palette();
    palette.setColor(role, colour);
    widget.setPalette(palette);
}

void setLabelOpaque(QLabel &label, bool opaque, const QColor &background) {
    label.setAutoFillBackground(opaque);
    if (opaque) {
        setRoleColour(label, QPalette::Window, background);
    }
}

} // namespace

void applyReferenceRowLook(const ReferenceRowControls &row, bool selected) {
    const QPalette system = QApplication::palette();
    row.value->setEnabled(selected);
    row.exponentBar->setEnabled(selected);
    setRoleColour(*row.value, QPalette::Base,
                  system.color(QPalette::Active, selected ? QPalette::Base : QPalette::Button));
    const QColor highlightText = system.color(QPalette::Active, QPalette::HighlightedText);
    setLabelOpaque(*row.exponent, selected, highlightText);
    setLabelOpaque(*row.position, selected, highlightText);
}

} // namespace dialogs
