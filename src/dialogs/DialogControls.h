// SPDX-License-Identifier: GPL-3.0-or-later
// Small factories for the controls the dialogs place by twips, so each dialog's constructor
// reads like its control table.
#pragma once

#include <QPalette>
#include <QString>
#include <Qt>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;
class QWidget;

namespace dialogs {

// A place and size in twips, as the control tables give them.
struct TwipsBox {
    double left;
    double top;
    double width;
    double height;
};

enum class Border { None, Single };

QLabel *makeLabel(QWidget *parent, const QString &name, const QString &caption, TwipsBox box,
                  Border border = Border::None,
                  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop);

// A push button that is never the default button unless made so by its dialog.
QPushButton *makeButton(QWidget *parent, const QString &name, const QString &caption, TwipsBox box);

QCheckBox *makeCheckBox(QWidget *parent, const QString &name, const QString &caption, TwipsBox box);

// A vertical scroll bar that takes part in the tab order; its value grows downwards.
QScrollBar *makeVerticalScrollBar(QWidget *parent, const QString &name, int minimum, int maximum,
                                  TwipsBox box);

// Sets role to colour in every colour group of widget's palette, so a disabled widget shows it
// too.
void setRoleColour(QWidget &widget, QPalette::ColorRole role, const QColor &colour);

// Fills widget's background with colour.
void setBackground(QWidget &widget, const QColor &colour);

// The object name of member index of a control array: "Text1_0".
QString arrayName(const QString &name, int index);

} // namespace dialogs
