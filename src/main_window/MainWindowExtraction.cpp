// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's side of series extraction: the window it owns, the picks and the area's
// drag on the picture, the preview drawn over it, the progress in the status bar, and the
// found points appended to the point list.
#include "dialogs/CalibrationDialog.h"
#include "dialogs/PointListWindow.h"
#include "dialogs/SeriesExtractionWindow.h"
#include "dialogs/ToolWindowPlaces.h"
#include "main_window/ExtractionOverlay.h"
#include "main_window/MainWindow.h"
#include "main_window/PictureSurface.h"
#include "main_window/StatusPanels.h"
#include "picture/Twips.h"

#include <QPlainTextEdit>
#include <QShortcut>
#include <QTextCursor>
#include <QTextDocument>

namespace mainwindow {

namespace {

QString extractingText() {
    return QStringLiteral("系列を抽出しています... (Esc で中止)");
}

// A press that moves less than this before it is let go is a click, not a drag.
constexpr double kDragTwips = 3 * picture::kTwipsPerPixel;

} // namespace

dialogs::SeriesExtractionWindow *MainWindow::seriesExtractionWindow() const {
    return m_extraction.data();
}

// The window is made on the first call and kept, so the connections below are made once per
// window. Whether it is being opened is worked out before that, since creating it makes the
// pointer non-null. A call while the window is already visible refreshes the picture and raises
// it, but keeps its colour and position.
void MainWindow::showSeriesExtraction() {
    const bool opening = !m_extraction || !m_extraction->isVisible();
    if (!m_extraction) {
        m_extraction = new dialogs::SeriesExtractionWindow(m_workspace, m_services, this);
        connect(m_extraction, &dialogs::SeriesExtractionWindow::calibrationRequested, this,
                &MainWindow::showCalibration);
        connect(m_extraction, &dialogs::SeriesExtractionWindow::previewChanged, this,
                &MainWindow::showExtractionOverlay);
        connect(m_extraction, &dialogs::SeriesExtractionWindow::pointsAdded, this,
                &MainWindow::appendPointLines);
        connect(m_extraction, &dialogs::SeriesExtractionWindow::extractionSlow, this,
                &MainWindow::showExtractionProgress);
        connect(m_extraction, &dialogs::SeriesExtractionWindow::extractionEnded, this,
                &MainWindow::clearExtractionProgress);
        // The extraction window is the context object, so this connection ends with it and the
        // lambda never runs on a deleted window.
        connect(m_surface, &PictureSurface::documentChanged, m_extraction, [this] {
            if (m_surface->samePictureAgain()) {
                m_extraction->setSamePicture(m_surface->document());
            } else {
                m_extraction->setPicture(m_surface->document());
            }
        });
        // Esc on the picture stops a running extraction, as it stops a load.
        m_extractionCancelKey = new QShortcut(QKeySequence(Qt::Key_Escape), this);
        m_extractionCancelKey->setContext(Qt::WindowShortcut);
        // Off until an extraction shows its progress, so Esc is not taken from the rest of the
        // window while nothing runs.
        m_extractionCancelKey->setEnabled(false);
        connect(m_extractionCancelKey, &QShortcut::activated, m_extraction,
                &dialogs::SeriesExtractionWindow::cancelExtraction);
    }
    // The connection above reports only later changes; the document already shown has to be handed
    // over here.
    m_extraction->setPicture(m_surface->document());
    if (opening) {
        m_extraction->takeColourAt(m_reading);
        m_toolPlaces->place(*m_extraction);
    }
    m_extraction->show();
    m_extraction->raise();
    m_extraction->activateWindow();
    // Comes after show(), because the overlay is cleared while the extraction window is not
    // visible.
    showExtractionOverlay();
}

bool MainWindow::pressForExtraction(Qt::MouseButton button, QPointF twips) {
    // The calibration comes first: while its dialog is open, clicks are its.
    if (button != Qt::LeftButton || !m_extraction || !m_extraction->isVisible() ||
        isCalibrationOpen()) {
        return false;
    }
    if (m_extraction->isPicking()) {
        m_extraction->takeColourAt(twips);
        m_extraction->preview();
    } else {
        // The press only records a starting point; the area set earlier stays until a drag is long
        // enough to replace it.
        m_areaDragStart = twips;
    }
    return true;
}

// Runs on pointer moves. Letting go of the button is not handled here: the first move without the
// left button ends the drag, and the last area set stays.
void MainWindow::dragExtractionArea(Qt::MouseButtons buttons, QPointF twips) {
    if (!m_areaDragStart) {
        return;
    }
    if (!buttons.testFlag(Qt::LeftButton) || !m_extraction || !m_extraction->isVisible()) {
        m_areaDragStart.reset();
        return;
    }
    const QPointF span = twips - *m_areaDragStart;
    // Both directions must reach the threshold: 10 pixels across but 2 down sets nothing.
    // Normalizing lets a drag run up or left without giving a negative width or height.
    if (std::abs(span.x()) >= kDragTwips && std::abs(span.y()) >= kDragTwips) {
        m_extraction->setArea(QRectF(*m_areaDragStart, twips).normalized());
    }
}

void MainWindow::showExtractionOverlay() {
    if (!m_extraction || !m_extraction->isVisible()) {
        m_extractionOverlay->clear();
        return;
    }
    QRectF area = m_extraction->areaTwips();
    // With no area chosen, the overlay outlines the whole picture, its pixel size converted to
    // twips.
    if (area.isNull() && m_surface->document()) {
        area =
            QRectF(QPointF(0, 0), QSizeF(m_surface->document()->size()) * picture::kTwipsPerPixel);
    }
    m_extractionOverlay->show(area, m_extraction->previewTwips());
}

void MainWindow::showExtractionProgress() {
    // A repeated call must stop here, or the progress text itself would be saved as the text to
    // put back.
    if (m_showingExtractionProgress) {
        return;
    }
    m_showingExtractionProgress = true;
    m_statusBeforeExtraction = m_statusBar->panelText(StatusPanel::Status);
    m_statusBar->setPanelText(StatusPanel::Status, extractingText());
    m_extractionCancelKey->setEnabled(true);
}

void MainWindow::clearExtractionProgress() {
    // The key goes off even when no progress was shown; only the status text depends on that.
    if (m_extractionCancelKey != nullptr) {
        m_extractionCancelKey->setEnabled(false);
    }
    if (!m_showingExtractionProgress) {
        return;
    }
    m_showingExtractionProgress = false;
    m_statusBar->setPanelText(StatusPanel::Status, m_statusBeforeExtraction);
}

void MainWindow::appendPointLines(const QStringList &lines) {
    // Opens the list first, because the pointer used next may be null until then. The list
    // therefore opens even when there are no lines to add.
    showPointList();
    auto *edit = m_pointList->findChild<QPlainTextEdit *>(QStringLiteral("pointListEdit"));
    if (edit == nullptr || lines.isEmpty()) {
        return;
    }
    // One edit block: one Ctrl+Z in the list takes the whole series back out.
    QTextCursor cursor(edit->document());
    cursor.movePosition(QTextCursor::End);
    QString text = lines.join(u'\n') + u'\n';
    // Starts a new line only when the text does not already end with one. Appending "3,4" to "1,2"
    // inserts a break first; after "1,2" with a trailing line break, the character before the end
    // is a paragraph separator and nothing is prepended.
    if (cursor.position() > 0 &&
        edit->document()->characterAt(cursor.position() - 1) != QChar::ParagraphSeparator) {
        text.prepend(u'\n');
    }
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    // The insertion used a separate cursor, so the box's own is moved to the end to bring the new
    // points into view.
    edit->moveCursor(QTextCursor::End);
}

} // namespace mainwindow
