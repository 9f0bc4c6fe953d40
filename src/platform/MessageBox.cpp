// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/MessageBox.h"

#include "platform/ProgramFacts.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

namespace {

QMessageBox::Icon qtIcon(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::Critical:
        return QMessageBox::Critical;
    case MsgIcon::Warning:
        return QMessageBox::Warning;
    case MsgIcon::Information:
        return QMessageBox::Information;
    case MsgIcon::None:
        // None, like a value outside the enumerators, ends up at the NoIcon return below, so every
        // path gives Qt a valid icon.
        break;
    }
    return QMessageBox::NoIcon;
}

} // namespace

void QtMessageBoxService::show(const QString &text, MsgIcon icon, const QString &caption) {
    // The active window becomes the parent; when the program has none, the pointer is null and the
    // box stands alone.
    QMessageBox box(qtIcon(icon), caption.isEmpty() ? applicationTitle() : caption, text,
                    QMessageBox::Ok, QApplication::activeWindow());
    // Blocks the caller in a nested event loop, so timers and queued events still run before show
    // returns.
    box.exec();
}

bool QtMessageBoxService::askYesNo(const QString &text, MsgIcon icon, const QString &caption,
                                   DefaultAnswer answer) {
    QMessageBox box(qtIcon(icon), caption.isEmpty() ? applicationTitle() : caption, text,
                    QMessageBox::Yes | QMessageBox::No, QApplication::activeWindow());
    box.setDefaultButton(answer == DefaultAnswer::Yes ? QMessageBox::Yes : QMessageBox::No);
    // Escape or closing the box counts as No, even when answer makes Yes the default button.
    box.setEscapeButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

} // namespace platform
