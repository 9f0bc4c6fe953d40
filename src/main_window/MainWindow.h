// SPDX-License-Identifier: GPL-3.0-or-later
// The program's main window and only long-lived one. It shows the picture of the graph in a
// scrolled viewport, turns pointer positions into readouts through the workspace, owns the
// tool windows it opens, and ends the program when it is closed.
#pragma once

#include "dialogs/PointListSave.h"
#include "main_window/MainMenus.h"
#include "main_window/StartFacts.h"
#include "model/Project.h"

#include <QMainWindow>
#include <QPointF>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

class QFrame;
class QScrollBar;
class QShortcut;
class QTimer;
class QWheelEvent;

namespace dialogs {
class CalibrationDialog;
class DisplayFormatDialog;
class LoupeWindow;
class PointListWindow;
class ToolWindowPlaces;
class SeriesExtractionWindow;
} // namespace dialogs
namespace model {
class Workspace;
}
namespace platform {
class Services;
class SingleInstance;
} // namespace platform

namespace mainwindow {

class ExtractionOverlay;
class MainToolbar;
class PictureSources;
struct PendingPictureLoad;
class PictureSurface;
class PointMarkers;
class StatusPanels;
class ViewportFrame;
class WorkRecovery;
enum class StatusPanel;

class MainWindow final : public QMainWindow {
    Q_OBJECT
public:
    // Creates the main window on the workspace and services (both must outlive it), takes the
    // command line as a picture, shows the window and, when another copy already runs, closes
    // it again. The window owns itself: exitProgram() deletes it.
    static MainWindow *start(model::Workspace &workspace, platform::Services &services,
                             const StartFacts &facts);
    ~MainWindow() override;
    MainWindow(const MainWindow &) = delete;
    MainWindow &operator=(const MainWindow &) = delete;

    // The note a snap gives while the shown picture is let go of for a newer one to decode.
    static QString snapWaitsText();

    // The crosshair colour last confirmed in the colour dialog (0x00BBGGRR).
    std::uint32_t lineColour() const { return m_lineColour; }

    // Whether the calibration dialog or the point list is on screen; asking creates nothing.
    bool isCalibrationOpen() const;
    bool isPointListOpen() const;
    // The tool windows as they are now, null when not made (or discarded); creates nothing.
    dialogs::CalibrationDialog *calibrationDialog() const;
    dialogs::PointListWindow *pointListWindow() const;
    dialogs::DisplayFormatDialog *displayFormatDialog() const;
    dialogs::LoupeWindow *loupeWindow() const;
    dialogs::SeriesExtractionWindow *seriesExtractionWindow() const;

    // ---- ﾌｧｲﾙ and 編集 (MainWindowFile.cpp)
    // Where the picture comes from, what it is and whether a load is running.
    const PictureSources &pictureSources() const;
    void openPicture();
    void closePicture();
    void savePointList();
    // ﾌｧｲﾙ > 終了 and the close box: asks first when collected or edited points were not saved,
    // and ends the program unless the user answers No.
    void quitProgram();
    // Closes every window, this one last, without asking; the program ends when the main
    // window is gone.
    void exitProgram();
    void pastePicture();

    // ---- projects (MainWindowProject.cpp)
    // ﾌｧｲﾙ > プロジェクトを開く...: the picture, calibration, format, points and zoom of a
    // saved project. A file that cannot be taken is reported and changes nothing.
    void openProject();
    // The same for a path from the command line, a drop or a second copy.
    void openProjectFile(const QString &path);
    // ﾌｧｲﾙ > プロジェクトを保存...
    void saveProject();
    // 設定 > プロジェクトから座標設定を読み込む...: the calibration and format of a saved
    // project onto the current picture; the points stay.
    void loadCalibrationFromProject();
    // The work as a project file keeps it.
    model::Project currentProject() const;
    // The program is about to be ended from outside (a signal): the recovery copy is written
    // now, when one is kept.
    void keepWorkForRecovery();
    // The recovery copy's keeper, null when none is kept.
    const WorkRecovery *workRecovery() const { return m_recovery.get(); }

    // ---- 入力, 設定 and ﾍﾙﾌﾟ (MainWindowTools.cpp)
    void showPointList();
    // 入力 > 系列の自動抽出: the window opens with the colour under the reading position.
    void showSeriesExtraction();
    // Lines "X,Y" appended to the point list's text as one undo step of its box; the list
    // opens when it is closed.
    void appendPointLines(const QStringList &lines);
    void showCalibration();
    void showDisplayFormat();
    void pickLineColour();
    void showHelpContents();
    void showAbout();

    // ---- 表示 (MainWindowView.cpp)
    void toggleCrosshair(bool on);
    // The viewport layout, run on every resize and after a new picture.
    void layoutViewport();
    void scrollHorizontally(int value);
    void scrollVertically(int value);
    // Zoom levels; the menu and keys keep the centre of the view where it is.
    void zoomIn();
    void zoomOut();
    void zoomToActualSize();
    void zoomToFit();
    // The picture at zoom, with the picture point under anchor (a point of the viewport)
    // staying where it is on the screen.
    void zoomAbout(double zoom, QPointF anchor);
    void toggleLoupe(bool on);

    // ---- pointer and clicks (MainWindowInput.cpp); twips from the picture's top-left corner
    void updateReadout(QPointF twips);
    void pressOnPicture(Qt::MouseButton button, QPointF twips);
    // Shift+left click: snaps from twips and presses where it snapped to.
    void snapAndPress(QPointF twips);
    // The keys' reading position: moved by delta twips within the picture, read out as a
    // pointer move is; clicked where it is.
    void stepReading(QPointF delta);
    void clickReading();
    // Moves the reading position to what the picture draws near it (S, Shift+click); when
    // nothing is in reach it stays, and the status bar says so until the next reading.
    void snapReading();
    // 入力 > 最後の点を削除: the last point line of the list goes, as one undo step of its box.
    void deleteLastPoint();
    void clickStatusPanel(StatusPanel which);

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static constexpr double ScrollBarTwips = 255;

    MainWindow(model::Workspace &workspace, platform::Services &services);
    void buildControls();
    void connectCommands();
    void startUp(const StartFacts &facts, std::unique_ptr<PendingPictureLoad> early);
    void dockBars();
    void centreOnScreen();
    void discardCalibration();
    // Whether ending now may go ahead: nothing unsaved in the point list or the project, or the
    // user's Yes.
    bool mayQuit();
    // A project file chosen in the open dialog, or nothing when cancelled.
    std::optional<QString> chooseProjectFile();
    // The project at path, or nothing after telling the user why not.
    std::optional<model::Project> readProject(const QString &path);
    void showProject(const model::Project &project);
    // Opens project: its picture first, then the rest once the picture is shown; done runs
    // after that.
    void openProjectContent(const model::Project &project, std::function<void()> done);
    // Starts keeping the recovery copy in folder and offers what an earlier run left there;
    // a copy that does not hold its lock keeps a file of its own.
    void startRecovery(const QString &folder, const QString &lockName, bool holdsLock);
    void connectView();
    // The wheel over the viewport, at (viewport coordinates): Ctrl zooms about that point,
    // Shift scrolls sideways.
    bool turnWheel(QWheelEvent *event, QPointF at);
    void placeCrosshair();
    // While the extraction window is open a left press on the picture is its: a pick after
    // 色を拾う, or the start of the area's drag. True when it took the press.
    bool pressForExtraction(Qt::MouseButton button, QPointF twips);
    void dragExtractionArea(Qt::MouseButtons buttons, QPointF twips);
    void showExtractionOverlay();
    void showExtractionProgress();
    void clearExtractionProgress();
    // Scrolls so the reading position is inside the view.
    void showReading();
    void showZoom();
    void showSnapNote();
    // While the shown picture is let go of for a newer one to decode: no snap until it is back.
    void showSnapWaitsNote();
    void clearSnapNote();

    model::Workspace &m_workspace;
    platform::Services &m_services;
    std::uint32_t m_lineColour = 0;
    MainMenus m_menus;
    QWidget *m_client = nullptr;
    MainToolbar *m_toolBar = nullptr;
    ViewportFrame *m_viewportFrame = nullptr;
    QWidget *m_viewport = nullptr;
    PictureSurface *m_surface = nullptr;
    // Where the last reading was taken, in the picture's twips.
    QPointF m_reading;
    int m_wheelZoomAngle = 0;
    bool m_showingPicture = false; // the surface showed a picture before its last change
    dialogs::ToolWindowPlaces *m_toolPlaces = nullptr; // a child of this window
    PointMarkers *m_pointMarkers = nullptr;
    QScrollBar *m_verticalBar = nullptr;
    QScrollBar *m_horizontalBar = nullptr;
    StatusPanels *m_statusBar = nullptr;
    std::unique_ptr<PictureSources> m_sources;
    std::unique_ptr<platform::SingleInstance> m_singleInstance;
    std::unique_ptr<WorkRecovery> m_recovery;
    // Keeps the bytes of the list last saved, so saving again costs the write alone.
    dialogs::PointsFileWriter m_pointsFile;
    // The tool windows, each made on its first opening and held the same way: a QPointer, with
    // this window as Qt parent. The display-format window is the one without a parent, by
    // design (it stands on its own); this window deletes it. The calibration dialog is
    // discarded by its OK and Cancel and made afresh from the workspace; the others are kept.
    QPointer<dialogs::LoupeWindow> m_loupe;
    QPointer<dialogs::PointListWindow> m_pointList;
    QPointer<dialogs::DisplayFormatDialog> m_displayFormat;
    QPointer<dialogs::CalibrationDialog> m_calibration;
    QPointer<dialogs::SeriesExtractionWindow> m_extraction;
    ExtractionOverlay *m_extractionOverlay = nullptr;
    // Where the area's drag started, twips; empty when no drag runs.
    std::optional<QPointF> m_areaDragStart;
    QShortcut *m_extractionCancelKey = nullptr;
    QString m_statusBeforeExtraction;
    bool m_showingExtractionProgress = false;
    bool m_exiting = false;
    // Whether the box for a readout that cannot be shown was shown since the calibration or the
    // display format last changed.
    bool m_readoutFailureShown = false;
    // Whether the last pointer move could not be read out.
    bool m_readoutFailed = false;
};

} // namespace mainwindow
