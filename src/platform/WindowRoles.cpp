// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/WindowRoles.h"

#include <QAccessibleWidget>
#include <QWidget>

namespace platform {

namespace {

// Windows of the program whose class comes straight from QWidget; dialogs, the main window,
// menus and tooltips keep the interfaces Qt gives them.
QAccessibleInterface *windowInterface(const QString &, QObject *object) {
    auto *widget = qobject_cast<QWidget *>(object);
    if (widget == nullptr || !widget->isWindow()) {
        return nullptr;
    }
    const Qt::WindowType type = widget->windowType();
    if (type != Qt::Window && type != Qt::Tool && type != Qt::Dialog) {
        return nullptr;
    }
    const QMetaObject *meta = widget->metaObject();
    if (meta != &QWidget::staticMetaObject && meta->superClass() != &QWidget::staticMetaObject) {
        return nullptr;
    }
    return new QAccessibleWidget(widget, QAccessible::Window);
}

} // namespace

void installWindowRoles() {
    QAccessible::installFactory(windowInterface);
}

} // namespace platform
