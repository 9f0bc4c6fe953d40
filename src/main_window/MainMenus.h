// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's menus, built in their order with their captions, access keys and
// shortcuts: one QAction per command, which the toolbar shares.
#pragma once

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace mainwindow {

struct MainMenus {
    QMenu *fileMenu = nullptr;
    QAction *openAction = nullptr;
    QAction *closeAction = nullptr;
    QAction *openProjectAction = nullptr;
    QAction *saveProjectAction = nullptr;
    QAction *savePointListAction = nullptr;
    QAction *exitAction = nullptr;
    QMenu *editMenu = nullptr;
    QAction *pasteAction = nullptr;
    QMenu *inputMenu = nullptr;
    QAction *pointListAction = nullptr;
    QAction *deleteLastPointAction = nullptr;
    QAction *seriesExtractionAction = nullptr;
    QMenu *viewMenu = nullptr;
    // Checkable: its toggled(bool) shows and hides the crosshair.
    QAction *crosshairAction = nullptr;
    QAction *zoomInAction = nullptr;
    QAction *zoomOutAction = nullptr;
    QAction *actualSizeAction = nullptr;
    QAction *fitAction = nullptr;
    // Checkable: its toggled(bool) shows and hides the loupe.
    QAction *loupeAction = nullptr;
    // Checkable, on at start: the collected points drawn on the picture.
    QAction *pointMarkersAction = nullptr;
    QMenu *settingsMenu = nullptr;
    QAction *calibrationAction = nullptr;
    QAction *displayFormatAction = nullptr;
    QAction *lineColourAction = nullptr;
    QAction *calibrationFromProjectAction = nullptr;
    QMenu *helpMenu = nullptr;
    QAction *helpContentsAction = nullptr;
    QAction *aboutAction = nullptr;

    // Fills bar; the items' shortcuts work while window is the active window, and only then,
    // so a text box in another window keeps its own Ctrl+C, Ctrl+V, Ctrl+X and Ctrl+Z.
    static MainMenus build(QMenuBar *bar, QWidget *window);
};

} // namespace mainwindow
