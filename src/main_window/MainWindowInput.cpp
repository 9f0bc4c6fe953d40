// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's pointer handling on the picture and the status bar's clicks: the readout
// and crosshair on every move, and where clicks go.
#include "dialogs/CalibrationDialog.h"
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
    // The surface reports whole floats, so the narrowing is exact.
    const auto x = static_cast<float>(twips.x());
    const auto y = static_cast<float>(twips.y());
    const model::ReadoutOutcome outcome = m_workspace.readout(x, y);
    m_readoutFailed = !outcome.ok;
    if (!outcome.ok) {
        // The panel says it on every such move; the box only once for each calibration and
        // format, since a box on every move would keep the user from the menus that mend it.
        m_statusBar->setPanelText(StatusPanel::Readout, QStringLiteral("桁数オーバー"));
        if (!m_readoutFailureShown) {
            m_readoutFailureShown = true;
            m_services.messageBox().show(model::readoutErrorText(), platform::MsgIcon::Critical,
                                         model::readoutErrorTitle());
        }
        return;
    }
    m_statusBar->setPanelText(StatusPanel::Readout, outcome.statusLine);
    if (m_menus.crosshairAction->isChecked()) {
        m_horizontalLine->placeAt(platform::twipsToPixels(y));
        m_verticalLine->placeAt(platform::twipsToPixels(x));
    }
}

void MainWindow::pressOnPicture(Qt::MouseButton button, QPointF twips) {
    const auto x = static_cast<float>(twips.x());
    const auto y = static_cast<float>(twips.y());
    if (button == Qt::LeftButton && isCalibrationOpen()) {
        m_calibration->receivePicturePosition(x, y);
    }
    // Where the readout failed, the last good texts belong to another place: collecting them
    // would add a wrong point in silence.
    if (button == Qt::LeftButton && isPointListOpen() && !m_readoutFailed) {
        m_workspace.appendPoint(m_workspace.readoutX(), m_workspace.readoutY());
    }
    if (button == Qt::RightButton && isCalibrationOpen()) {
        m_menus.settingsMenu->popup(m_surface->mapToGlobal(platform::twipsPoint(x, y)));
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
