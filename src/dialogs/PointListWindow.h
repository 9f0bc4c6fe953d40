// SPDX-License-Identifier: GPL-3.0-or-later
// The point list window: the workspace's collected points as editable text, a header line and
// one "x,y" line per click on the picture. Apply, OK and the close box keep a copy of the
// list; Cancel goes back to it, asking first when that would drop points.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace model {
class Workspace;
}
namespace platform {
class Services;
}

namespace dialogs {

class PointListWindow final : public QDialog {
    Q_OBJECT
public:
    // Builds the window showing the workspace's point list; services answer its question.
    PointListWindow(model::Workspace &workspace, platform::Services &services, QWidget *owner);

    // The window manager's close box: the same as OK, so a window that collects points never
    // drops them on its way out.
    void reject() override;

    // Removes the last line of the text box that reads as a point, through the box's cursor, so
    // Ctrl+Z there brings it back; nothing when no line reads as one.
    void removeLastPointLine();

    // The question Cancel asks before it drops points collected since the last Apply.
    static QString dropPointsQuestion();

protected:
    // Esc belongs to the text box: the window does not close on it.
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The workspace's list into the text box, when it differs from what the box shows.
    void showPointList();
    void showAppendedPoint(const QString &line);
    void takeEditedText();
    void keepList();
    void keepListAndHide();
    void restoreListAndHide();

    model::Workspace &m_workspace;
    platform::Services &m_services;
    // Set while the window itself writes the text box, so the change is not taken back.
    bool m_writing = false;
    bool m_handingOver = false; // the box's own text is going to the workspace
    QPlainTextEdit *m_edit = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_applyButton = nullptr;
};

} // namespace dialogs
