// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's pointer handling on the picture and the status bar's clicks: the readout
// and crosshair on every move, and where clicks go.
#include "dialogs/CalibrationDialog.h"
#include "dialogs/LoupeWindow.h"
#include "dialogs/PointListWindow.h"
#include "main_window/MainWindow.h"
#include "main_window/PictureSurface.h"
#include "main_window/ReadingPosition.h"
#include "main_window/StatusPanels.h"
#include "model/PointListLines.h"
#include "model/Readout.h"
#include "model/Workspace.h"
#include "picture/Twips.h"
#include "platform/MessageBox.h"
#include "platform/Services.h"

#include <QAction>
#include <QMenu>
#include <optional>

namespace mainwindow {

namespace {

// While an axis end is being calibrated, a snap looks for the axis, not for the marks.
SnapTarget snapTarget(bool calibrating) {
    return calibrating ? SnapTarget::AxisEnds : SnapTarget::Marks;
}

} // namespace

void MainWindow::updateReadout(QPointF twips) {
    clearSnapNote();
    // The readout takes single precision, as picture positions always were.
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
    m_reading = QPointF(x, y);
    placeCrosshair();
    if (m_loupe && m_loupe->isVisible()) {
        m_loupe->setLineColour(m_surface->crosshairColour());
        m_loupe->showAt(m_reading, outcome.statusLine);
    }
}

void MainWindow::pressOnPicture(Qt::MouseButton button, QPointF twips) {
    const auto x = static_cast<float>(twips.x());
    const auto y = static_cast<float>(twips.y());
    // A press is taken where the pointer is. When keys or a snap have moved the reading away
    // from it since its last move, it is read out there first, so the calibration row and the
    // point list take the same position.
    if (QPointF(x, y) != m_reading) {
        updateReadout(QPointF(x, y));
    }
    if (pressForExtraction(button, QPointF(x, y))) {
        return;
    }
    if (button == Qt::LeftButton && isCalibrationOpen()) {
        m_calibration->receivePicturePosition(x, y);
    }
    // Where the readout failed, the last good texts belong to another place: collecting them
    // would add a wrong point in silence.
    if (button == Qt::LeftButton && isPointListOpen() && !m_readoutFailed) {
        m_workspace.appendPoint(m_workspace.readoutX(), m_workspace.readoutY());
    }
    if (button == Qt::RightButton && isCalibrationOpen()) {
        m_menus.settingsMenu->popup(
            m_surface->mapToGlobal(m_surface->surfacePoint(QPointF(x, y)).toPoint()));
    }
}

void MainWindow::snapAndPress(QPointF twips) {
    const picture::PictureDocumentPtr &document = m_surface->document();
    if (!document && m_surface->pictureReleased()) {
        // What is on screen is a still of the picture, which has no marks to snap to; the
        // pointer's own position would be collected in silence where a snap was asked for.
        showSnapWaitsNote();
        return;
    }
    if (!document) {
        pressOnPicture(Qt::LeftButton, twips);
        return;
    }
    // The snap starts from the pointer itself, not from the last reading: where the readout
    // fails that is still the previous place, which the click must never take. With nothing in
    // reach the click is the pointer's.
    const std::optional<QPointF> snapped =
        snappedReading(*document, twips, snapTarget(isCalibrationOpen()));
    pressOnPicture(Qt::LeftButton, snapped.value_or(twips));
    if (!snapped) {
        showSnapNote();
    } else if (!m_readoutFailed) {
        showReading();
    }
}

// The reading needs only the picture's size and the calibration: it goes on while the shown
// picture is let go of for a newer one to decode.
void MainWindow::stepReading(QPointF delta) {
    const QSize size = m_surface->pictureSize();
    if (size.isEmpty()) {
        return;
    }
    updateReadout(steppedReading(m_reading, delta, QSizeF(size) * picture::kTwipsPerPixel));
    showReading();
}

void MainWindow::clickReading() {
    if (!m_surface->pictureSize().isEmpty()) {
        pressOnPicture(Qt::LeftButton, m_reading);
    }
}

void MainWindow::snapReading() {
    const picture::PictureDocumentPtr &document = m_surface->document();
    if (!document) {
        if (m_surface->pictureReleased()) {
            showSnapWaitsNote();
        }
        return;
    }
    const std::optional<QPointF> snapped =
        snappedReading(*document, m_reading, snapTarget(isCalibrationOpen()));
    if (!snapped) {
        showSnapNote();
        return;
    }
    updateReadout(*snapped);
    showReading();
}

void MainWindow::deleteLastPoint() {
    // Once the window is made the live list is its text box's, and the line goes through it.
    if (m_pointList) {
        m_pointList->removeLastPointLine();
        return;
    }
    const QString list = m_workspace.pointList();
    if (const auto line = model::lastPointLine(list)) {
        m_workspace.setPointList(list.left(line->first) + list.mid(line->second));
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
