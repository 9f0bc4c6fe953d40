// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/DialogControls.h"

#include "picture/Twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

namespace dialogs {

namespace {

// Creates labels, buttons, check boxes and scroll bars at positions given in twips. Each factory
// constructs its widget under the given parent, which owns it, and lets place() set the object
// name and geometry before adding its own settings. The colour helpers change one palette role and
// leave the others as they were.
void place(QWidget *widget, const QString &name, TwipsBox box) {
    widget->setObjectName(name);
    widget->setGeometry(picture::twipsRect(box.left, box.top, box.width, box.height));
}

} // namespace

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &caption, TwipsBox box,
                  Border border, Qt::Alignment alignment) {
    auto *label = new QLabel(caption, parent);
    place(label, name, box);
    label->setAlignment(alignment);
    if (border == Border::Single) {
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setLineWidth(1);
    }
    return label;
}

QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption,
                        TwipsBox box) {
    auto *button = new QPushButton(caption, parent);
    place(button, name, box);
    // Inside a QDialog a focused auto-default button would take Enter; here only a button
    // declared default does.
    button->setAutoDefault(false);
    return button;
}

QCheckBox *makeCheckBox(QWidget *parent, const QString &name, const QString &caption,
                        TwipsBox box) {
    auto *check = new QCheckBox(caption, parent);
    place(check, name, box);
    return check;
}

QScrollBar *makeVerticalScrollBar(QWidget *parent, const QString &name, int minimum, int maximum,
                                  TwipsBox box) {
    auto *bar = new QScrollBar(Qt::Vertical, parent);
    place(bar, name, box);
    // The range is set before the value because setValue() clamps to it: with a range of 1 to 5
    // the bar would start at 1, not 0.
    bar->setRange(minimum, maximum);
    bar->setSingleStep(1);
    // Makes a click in the trough move by one as well, instead of the default page of ten.
    bar->setPageStep(1);
    bar->setValue(0);
    // A QScrollBar takes no focus by default, so it would be left out of the tab order.
    bar->setFocusPolicy(Qt::StrongFocus);
    return bar;
}

void setRoleColour(QWidget &widget, QPalette::ColorRole role, const QColor &colour) {
    QPalette palette = widget.palette();
    palette.setColor(role, colour);
    widget.setPalette(palette);
}

void setBackground(QWidget &widget, const QColor &colour) {
    // A child widget does not paint its own background by default, so without this the colour set
    // below would not show.
    widget.setAutoFillBackground(true);
    setRoleColour(widget, QPalette::Window, colour);
}

QString arrayName(const QString &name, int index) {
    // For example, "rowChoice" with index 2 gives "rowChoice_2".
    return name + u'_' + QString::number(index);
}

} // namespace dialogs
