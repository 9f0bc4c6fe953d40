// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/MainToolbar.h"

#include "main_window/MainMenus.h"
#include "picture/Twips.h"
#include "platform/LazyIcon.h"

#include <QAction>

namespace mainwindow {

namespace {

struct ButtonLook {
    QAction *action;
    const char16_t *toolTip;
    const char16_t *image;
    bool separatorAfter;
};

constexpr int kHeightTwips = 420;
constexpr QSize kButtonSize(24, 22);

} // namespace

MainToolbar::MainToolbar(const MainMenus &menus, QWidget *parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("toolBar"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setFixedHeight(picture::twipsToPixels(kHeightTwips));
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("ツールバー"));

    const ButtonLook buttons[] = {
        {menus.openAction, u"開く", u":/icons/open.png", true},
        {menus.pasteAction, u"貼り付け", u":/icons/paste.png", true},
        {menus.pointListAction, u"XY座標入力用ポインター", u":/icons/pen.png", false},
        {menus.crosshairAction, u"XYクロスライン表示", u":/icons/crosshair.png", false},
    };
    for (const ButtonLook &look : buttons) {
        QAction *action = look.action;
        // Read when the button is first painted, after the window has shown.
        action->setIcon(platform::lazyIcon({QString::fromUtf16(look.image)}));
        // The image belongs to the button; the menu item stays as it was, text only.
        action->setIconVisibleInMenu(false);
        action->setToolTip(QString::fromUtf16(look.toolTip));
        addAction(action);
        if (QWidget *widget = widgetForAction(action)) {
            widget->setFixedSize(kButtonSize);
            // The buttons show only images; a screen reader says the tooltip instead.
            widget->setAccessibleName(action->toolTip());
        }
        if (look.separatorAfter) {
            addSeparator();
        }
    }
}

} // namespace mainwindow
