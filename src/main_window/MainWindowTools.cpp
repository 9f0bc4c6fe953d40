// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's 入力, 設定 and ﾍﾙﾌﾟ commands: the tool windows it owns, the line colour,
// help and the About box.
#include "dialogs/AboutDialog.h"
#include "dialogs/CalibrationDialog.h"
#include "dialogs/DisplayFormatDialog.h"
#include "dialogs/HelpContents.h"
#include "dialogs/LoupeWindow.h"
#include "dialogs/PointListWindow.h"
#include "dialogs/ToolWindowPlaces.h"
#include "main_window/MainWindow.h"
#include "main_window/PictureSurface.h"
#include "platform/ColorDialog.h"
#include "platform/Services.h"

namespace mainwindow {

namespace {

void showOwnedModeless(QWidget &window) {
    window.show();
    window.raise();
    window.activateWindow();
}

} // namespace

dialogs::CalibrationDialog *MainWindow::calibrationDialog() const {
    return m_calibration.data();
}

dialogs::PointListWindow *MainWindow::pointListWindow() const {
    return m_pointList.data();
}

dialogs::LoupeWindow *MainWindow::loupeWindow() const {
    return m_loupe.data();
}

dialogs::DisplayFormatDialog *MainWindow::displayFormatDialog() const {
    return m_displayFormat.data();
}

bool MainWindow::isCalibrationOpen() const {
    return m_calibration && m_calibration->isVisible();
}

bool MainWindow::isPointListOpen() const {
    return m_pointList && m_pointList->isVisible();
}

void MainWindow::showPointList() {
    if (!m_pointList) {
        m_pointList = new dialogs::PointListWindow(m_workspace, m_services, this);
    }
    if (!m_pointList->isVisible()) {
        m_toolPlaces->place(*m_pointList);
    }
    showOwnedModeless(*m_pointList);
}

void MainWindow::showCalibration() {
    if (!m_calibration) {
        m_calibration = new dialogs::CalibrationDialog(m_workspace, m_services, this);
        connect(m_calibration, &QDialog::finished, this, &MainWindow::discardCalibration);
    }
    if (!m_calibration->isVisible()) {
        m_toolPlaces->place(*m_calibration);
    }
    showOwnedModeless(*m_calibration);
}

void MainWindow::discardCalibration() {
    // Deleted at the next turn of the event loop, since its own button is still reporting.
    if (dialogs::CalibrationDialog *dialog = m_calibration.data()) {
        m_calibration.clear();
        dialog->hide();
        dialog->deleteLater();
    }
}

void MainWindow::showDisplayFormat() {
    if (!m_displayFormat) {
        // Without a Qt parent by design; deleted by this window (see ~MainWindow).
        m_displayFormat = new dialogs::DisplayFormatDialog(m_workspace);
    }
    if (!m_displayFormat->isVisible()) {
        m_toolPlaces->place(*m_displayFormat);
    }
    m_displayFormat->showInFront();
}

void MainWindow::pickLineColour() {
    const std::optional<std::uint32_t> chosen =
        m_services.colorDialog().pickColor(m_lineColour, platform::kColorInitialGiven);
    // A cancelled dialog leaves the lines as they were.
    if (!chosen) {
        return;
    }
    m_lineColour = *chosen;
    const QColor colour = platform::colorFromRgbValue(m_lineColour);
    m_surface->setCrosshairColour(colour);
}

void MainWindow::showHelpContents() {
    dialogs::showHelpContents(this, m_services);
}

void MainWindow::showAbout() {
    dialogs::AboutDialog about(this);
    about.showModal();
}

} // namespace mainwindow
