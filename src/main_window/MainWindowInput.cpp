// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's pointer handling on the picture and the status bar's clicks: the readout
// and crosshair on every move, and where clicks go.
#include "dialogs/CalibrationDialog.h"
#include "dialogs/LoupeWindow.h"
#include "main_window/CrosshairLine.h"
#include "main_window/MainWindow.h"
#include "main_window/PictureSurface.h"
#include "main_window/StatusPanels.h"
#include "model/Readout.h"
#include "model/Workspace.h"
#include "platform/MessageBox.h"
#include "platform/Services.h"
#include "platform/Twips.h"

#include <QAction>
#include <QMenu>

namespace mainwindow {

void MainWindow::updateReadout(QPointF twips) {
    // The readout takes single precision; every position a pointer can reach at 100 % and on
    // a 1x or 2x screen is exact in it.
    const auto x = static_cast<float>(twips.x());
    const auto y = static_cast<float>(twips.y());
    const model::ReadoutOutcome outcome = m_workspace.readout(x, y);
    if (!outcome.ok) {
        m_services.messageBox().show(model::readoutErrorText(), platform::MsgIcon::Critical,
                                     model::readoutErrorTitle());
        return;
    }
    m_statusBar->setPanelText(StatusPanel::Readout, outcome.statusLine);
    m_reading = QPointF(x, y);
    placeCrosshair();
    if (m_loupe && m_loupe->isVisible()) {
        m_loupe->setLineColour(m_horizontalLine->color());
        m_loupe->showAt(m_reading, outcome.statusLine);
    }
}

void MainWindow::pressOnPicture(Qt::MouseButton button, QPointF twips) {
    const auto x = static_cast<float>(twips.x());
    const auto y = static_cast<float>(twips.y());
    if (button == Qt::LeftButton && isCalibrationOpen()) {
        m_calibration->receivePicturePosition(x, y);
    }
    if (button == Qt::LeftButton && isPointListOpen()) {
        m_workspace.appendPoint(m_workspace.readoutX(), m_workspace.readoutY());
    }
    if (button == Qt::RightButton && isCalibrationOpen()) {
        m_menus.settingsMenu->popup(
            m_surface->mapToGlobal(m_surface->surfacePoint(QPointF(x, y)).toPoint()));
    }
}

void MainWindow::clickStatusPanel(StatusPanel which) {
    if (which == StatusPanel::Readout) {
        showDisplayFormat();
    } else if (which == StatusPanel::Colour) {
        pickLineColour();
    }
}

} // namespace mainwindow
