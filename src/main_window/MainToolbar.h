// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's toolbar: four of the menus' own commands as image buttons (open, paste,
// the point list and the crosshair, whose button shows the action's check mark).
#pragma once

#include <QToolBar>

namespace mainwindow {

struct MainMenus;

class MainToolbar final : public QToolBar {
    Q_OBJECT
public:
    MainToolbar(const MainMenus &menus, QWidget *parent);
};

} // namespace mainwindow
