// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/DialogFrame.h"

#include "picture/Twips.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

namespace dialogs {

void applyDialogFrame(QDialog &dialog, const QRect &clientRect, Ownership ownership) {
    // An owned dialog has no task-bar entry of its own; a window without owner needs the tool
    // kind for that.
    const Qt::WindowFlags kind = ownership == Ownership::Owned ? Qt::Dialog : Qt::Tool;
    dialog.setWindowFlags(kind | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setSizeGripEnabled(false);
    dialog.setGeometry(clientRect);
    dialog.setFixedSize(clientRect.size());
    // A close request needs nothing here: QDialog answers it with reject(), each dialog's
    // cancel, and keeps the window only when reject left it shown.
}

QRect primaryScreenArea() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

QRect centredClientRect(const QRect &area, double widthTwips, double heightTwips) {
    QRect rect(QPoint(0, 0), picture::twipsToPixels(widthTwips, heightTwips));
    rect.moveCenter(area.center());
    return rect;
}

} // namespace dialogs
