// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's ﾌｧｲﾙ and 編集 commands: pictures in and out, saving the point list, ending.
#include "dialogs/CalibrationDialog.h"
#include "dialogs/DisplayFormatDialog.h"
#include "dialogs/PointListSave.h"
#include "dialogs/PointListWindow.h"
#include "main_window/MainWindow.h"
#include "main_window/PictureSources.h"

namespace mainwindow {

const PictureSources &MainWindow::pictureSources() const {
    return *m_sources;
}

void MainWindow::openPicture() {
    m_sources->openPicture();
}

void MainWindow::closePicture() {
    m_sources->closePicture();
}

void MainWindow::savePointList() {
    dialogs::savePointList(m_workspace, m_services);
}

void MainWindow::pastePicture() {
    m_sources->pastePicture();
}

void MainWindow::exitProgram() {
    if (m_exiting) {
        return;
    }
    m_exiting = true;
    // A load still running would otherwise report into a closing window.
    m_sources->cancelLoading();
    // The tool windows go first, the most recently made first, then this window.
    discardCalibration();
    m_displayFormat.reset();
    m_pointList.reset();
    hide();
    deleteLater();
}

} // namespace mainwindow
