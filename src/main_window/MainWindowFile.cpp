// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's ﾌｧｲﾙ and 編集 commands: pictures in and out, saving the point list, and
// ending, which asks first when collected points were not saved.
#include "dialogs/CalibrationDialog.h"
#include "dialogs/DisplayFormatDialog.h"
#include "dialogs/PointListSave.h"
#include "dialogs/PointListWindow.h"
#include "dialogs/SeriesExtractionWindow.h"
#include "main_window/MainWindow.h"
#include "main_window/PictureSources.h"
#include "main_window/WorkRecovery.h"
#include "model/Workspace.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFacts.h"
#include "platform/Services.h"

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
    if (dialogs::savePointList(m_workspace, m_services, m_pointsFile, m_sources->pictureFolder())) {
        m_workspace.markPointListSaved();
        if (m_recovery) {
            m_recovery->discard();
        }
    }
}

void MainWindow::pastePicture() {
    m_sources->pastePicture();
}

bool MainWindow::mayQuit() {
    QString question;
    if (m_workspace.hasUnsavedPoints()) {
        question = QStringLiteral("保存されていない点があります。終了しますか？");
    } else if (m_workspace.hasUnsavedProjectChanges()) {
        question = QStringLiteral("プロジェクトに保存されていない変更があります。終了しますか？");
    } else {
        return true;
    }
    return m_services.messageBox().askYesNo(question, platform::MsgIcon::Warning,
                                            platform::applicationTitle());
}

void MainWindow::quitProgram() {
    if (!m_exiting && mayQuit()) {
        if (m_recovery) {
            m_recovery->endNormally();
        }
        exitProgram();
    }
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
    delete m_extraction.data();
    delete m_displayFormat.data();
    delete m_pointList.data();
    hide();
    deleteLater();
}

} // namespace mainwindow
