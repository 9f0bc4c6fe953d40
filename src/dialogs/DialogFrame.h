// The frame every tool window of the program shares: a fixed dialog frame with a title but no
// system menu, close, minimise or maximise box, no task-bar entry, left only by its own buttons.
#pragma once

#include <QRect>

class QDialog;

namespace dialogs {

enum class Ownership { Owned, Unowned };

// Gives dialog the frame and a fixed client area of clientRect (logical pixels, in screen
// coordinates). Every close request is refused, so the window is left only through its buttons.
void applyDialogFrame(QDialog &dialog, const QRect &clientRect, Ownership ownership);

// The primary screen's geometry, or a 1024 x 768 area at the origin when there is no screen: what
// a window without owner centres on.
QRect primaryScreenArea();

// The client rectangle of size twips wide and high whose centre is the centre of area.
QRect centredClientRect(const QRect &area, double widthTwips, double heightTwips);

} // namespace dialogs
