// frmMain: the program's main window and only long-lived one. It shows the picture of the
// graph in a scrolled viewport, turns pointer positions into readouts, routes every menu,
// toolbar and status-bar command, and ends the program when it is unloaded.
#pragma once

#include "main_window/MainMenus.h"
#include "main_window/StartFacts.h"

#include <QMainWindow>
#include <cstdint>
#include <memory>

class QFrame;
class QScrollBar;

namespace platform {
class SingleInstance;
}

namespace mainwindow {
class CrosshairLine;
class MainToolbar;
class PictureSources;
class PictureSurface;
class StatusPanels;
} // namespace mainwindow

class frmMain final : public QMainWindow {
    Q_OBJECT
public:
    // Creates and loads the one main window: fills the setting slots, takes the command line
    // as a picture, shows the window, loads the format dialog and, when another copy already
    // runs, unloads it again. The window owns itself: unloading deletes it.
    static frmMain *start(const mainwindow::StartFacts &facts);
    ~frmMain() override;
    frmMain(const frmMain &) = delete;
    frmMain &operator=(const frmMain &) = delete;

    // The one main window; null before the start and once it is unloaded.
    static frmMain *instance();

    // The crosshair colour last confirmed in the colour dialog (0x00BBGGRR).
    std::uint32_t LineColor = 0;

    // Unloads every window, this one last; the program ends when the main window is gone.
    void Form_Unload();

    void mnuFileOpen_Click();
    void mnuFileClose_Click();
    void mnuFileSavek_Click();
    void mnuFileExit_Click();
    void mnuEditPaste_Click();
    void mnuPointXY_Click();
    void mnuViewLineOn_Click();
    void mnusetXY_Click();
    void mnuXYformat_Click();
    void mnuColor_Click();
    void mnuHelpContents_Click();
    void mnuHelpAbout_Click();

    void tbToolBar_ButtonClick(const QString &key);
    void sbStatusBar_PanelClick(int index);

    // x and y in twips from the picture's top-left corner.
    void Picture2_MouseMove(int button, int shift, float x, float y);
    void Picture2_MouseDown(int button, int shift, float x, float y);

    // The viewport layout, run on every resize and after a new picture.
    void Form_Resize();
    void HScroll1_Change(int value);
    void VScroll1_Change(int value);

    void PickLineColor();

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit frmMain(const mainwindow::StartFacts &facts);
    void Form_Initialize();
    void Form_Load(const mainwindow::StartFacts &facts);
    void buildControls();
    void connectCommands();
    void dockBars();
    void centreOnScreen();

    mainwindow::MainMenus m_menus;
    QWidget *m_client = nullptr;
    mainwindow::MainToolbar *tbToolBar = nullptr;
    QFrame *Picture1 = nullptr;
    mainwindow::PictureSurface *Picture2 = nullptr;
    mainwindow::CrosshairLine *Line1 = nullptr;
    mainwindow::CrosshairLine *Line2 = nullptr;
    QScrollBar *VScroll1 = nullptr;
    QScrollBar *HScroll1 = nullptr;
    mainwindow::StatusPanels *sbStatusBar = nullptr;
    std::unique_ptr<mainwindow::PictureSources> m_sources;
    std::unique_ptr<platform::SingleInstance> m_singleInstance;
    bool m_unloading = false;
};
