// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's pointer handling on the picture and the status bar's clicks: the readout
// and crosshair on every move, and where clicks go.
#include "dialogs/CalibrationDialog.h"
#include "dialogs/LoupeWindow.h"
#include "dialogs/PointListWindow.h"
#include "main_window/CrosshairLine.h"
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
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>
#include <optional>
#include <utility>

namespace mainwindow {

namespace {

// Where the last line of text that reads as a point lies: from its start to the start of the
// next line, or, for a last line without an end, from the end of the line before it.
std::optional<std::pair<qsizetype, qsizetype>> lastPointLine(QStringView text) {
    qsizetype end = text.size();
    for (;;) {
        const qsizetype newline = end > 0 ? text.lastIndexOf(u'\n', end - 1) : -1;
        const qsizetype start = newline + 1;
        QStringView line = text.mid(start, end - start);
        if (line.endsWith(u'\r')) {
            line.chop(1);
        }
        if (model::readPointLine(line)) {
            const bool ended = end < text.size();
            qsizetype from = start;
            if (!ended && start > 0) {
                // The line end before it goes with it, CR LF whole.
                from = start - 1;
                if (from > 0 && text.at(from - 1) == u'\r') {
                    --from;
                }
            }
            const qsizetype to = ended ? end + 1 : end;
            return std::make_pair(from, to);
        }
        if (newline < 0) {
            break;
        }
        end = newline;
    }
    return std::nullopt;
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
        m_loupe->setLineColour(m_horizontalLine->color());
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

void MainWindow::stepReading(QPointF delta) {
    if (!m_surface->document()) {
        return;
    }
    updateReadout(steppedReading(m_reading, delta,
                                 QSizeF(m_surface->document()->size()) * picture::kTwipsPerPixel));
    showReading();
}

void MainWindow::clickReading() {
    if (m_surface->document()) {
        pressOnPicture(Qt::LeftButton, m_reading);
    }
}

void MainWindow::snapReading() {
    const picture::PictureDocumentPtr &document = m_surface->document();
    if (!document) {
        return;
    }
    // In calibration a reading is an axis end: it snaps to the axis lines and their ticks.
    const std::optional<QPointF> snapped = isCalibrationOpen()
                                               ? snappedAxisEnd(*document, m_reading)
                                               : snappedReading(*document, m_reading);
    if (!snapped) {
        showSnapNote();
        return;
    }
    updateReadout(*snapped);
    showReading();
}

void MainWindow::deleteLastPoint() {
    // The live list is the text box's once the window is made: the line goes through its
    // cursor, so Ctrl+Z there brings it back.
    auto *edit = m_pointList
                     ? m_pointList->findChild<QPlainTextEdit *>(QStringLiteral("pointListEdit"))
                     : nullptr;
    if (edit != nullptr) {
        // The document ends its blocks with separators of its own; as line ends, one character
        // each, the positions in the text stay the cursor's.
        QString text = edit->document()->toRawText();
        std::replace_if(
            text.begin(), text.end(),
            [](QChar ch) { return ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator; },
            u'\n');
        if (const auto line = lastPointLine(text)) {
            QTextCursor cursor(edit->document());
            cursor.beginEditBlock();
            cursor.setPosition(int(line->first));
            cursor.setPosition(int(line->second), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            cursor.endEditBlock();
        }
        return;
    }
    const QString list = m_workspace.pointList();
    if (const auto line = lastPointLine(list)) {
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
