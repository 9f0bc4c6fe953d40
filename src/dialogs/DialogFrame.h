// SPDX-License-Identifier: GPL-3.0-or-later
// The frame every tool window of the program shares: a fixed dialog frame with a title but no
// system menu, close, minimise or maximise box, and no task-bar entry. A window manager that
// draws a close box all the same gets the dialog's reject, its cancel button, from it.
#pragma once

#include <QRect>

class QDialog;

namespace dialogs {

enum class Ownership { Owned, Unowned };

// Gives dialog the frame and a fixed client area of clientRect (logical pixels, in screen
// coordinates). A close request (the close box, Alt+F4) is the dialog's reject, as Esc is.
void applyDialogFrame(QDialog &dialog, const QRect &clientRect, Ownership ownership);

// The primary screen's geometry, or a 1024 x 768 area at the origin when there is no screen: what
// a window without owner centres on.
QRect primaryScreenArea();

// The client rectangle of size twips wide and high whose centre is the centre of area.
QRect centredClientRect(const QRect &area, double widthTwips, double heightTwips);

} // namespace dialogs
