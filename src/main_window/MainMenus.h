// The main window's menus, built in their order with their captions, access keys and
// shortcuts. The members carry the items' names so the window's handlers read as the menus do.
#pragma once

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace mainwindow {

struct MainMenus {
    QMenu *mnuFile = nullptr;
    QAction *mnuFileOpen = nullptr;
    QAction *mnuFileClose = nullptr;
    QAction *mnuFileBar1 = nullptr;
    QAction *mnuFileSavek = nullptr;
    QAction *mnuFileBar3 = nullptr;
    QAction *mnuFileExit = nullptr;
    QMenu *mnuEdit = nullptr;
    QAction *mnuEditPaste = nullptr;
    QMenu *menuXY = nullptr;
    QAction *mnuPointXY = nullptr;
    QMenu *mnuView = nullptr;
    QAction *mnuViewLineOn = nullptr;
    QMenu *mnusetting = nullptr;
    QAction *mnusetXY = nullptr;
    QAction *mnuXYformat = nullptr;
    QAction *mnuColor = nullptr;
    QMenu *mnuHelp = nullptr;
    QAction *mnuHelpContents = nullptr;
    QAction *mnuHelpBar1 = nullptr;
    QAction *mnuHelpAbout = nullptr;

    // Fills bar; the items' shortcuts work while window is the active window, and only then,
    // so a text box in another window keeps its own Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z.
    static MainMenus build(QMenuBar *bar, QWidget *window);
};

} // namespace mainwindow
