// SPDX-License-Identifier: GPL-3.0-or-later
// The point list window: the workspace's collected points as editable text, a header line and
// one "x,y" line per click on the picture. Apply and OK keep a copy of the list; Cancel goes
// back to it.
#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace model {
class Workspace;
}

namespace dialogs {

class PointListWindow final : public QDialog {
    Q_OBJECT
public:
    // Builds the window showing the workspace's point list.
    PointListWindow(model::Workspace &workspace, QWidget *owner);

    // Esc and the window manager's close box: the same as the cancel button.
    void reject() override;

private:
    // The workspace's list into the text box, when it differs from what the box shows.
    void showPointList();
    void showAppendedPoint(const QString &line);
    void takeEditedText();
    void keepList();
    void keepListAndHide();
    void restoreListAndHide();

    model::Workspace &m_workspace;
    // Set while the window itself writes the text box, so the change is not taken back.
    bool m_writing = false;
    QPlainTextEdit *m_edit = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_applyButton = nullptr;
};

} // namespace dialogs
