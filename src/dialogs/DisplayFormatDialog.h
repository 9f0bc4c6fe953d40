// SPDX-License-Identifier: GPL-3.0-or-later
// The display-format window: how many decimals the X and Y readouts show and whether each is in
// exponent notation. Every change goes to the workspace's live format at once, so the next
// pointer move shows it; Apply makes it the applied format, Cancel returns to that.
#pragma once

#include "model/DisplayFormat.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;

namespace model {
class Workspace;
}

namespace dialogs {

class DisplayFormatDialog final : public QDialog {
    Q_OBJECT
public:
    // The window has no owner: it is centred on the screen and stands on its own.
    explicit DisplayFormatDialog(model::Workspace &workspace);

    // Shows the window modeless, in front.
    void showInFront();

    // Esc: the same as the cancel button.
    void reject() override;

private:
    // Puts the live format into the controls without writing it back.
    void showLiveFormat();
    void changeAxis(int index);
    void applyFormat();
    void cancel();

    model::Workspace &m_workspace;
    bool m_showing = false;
    std::array<QLabel *, 2> m_axisCaptions{};
    QLabel *m_decimalsCaption = nullptr;
    std::array<QLabel *, 2> m_decimalsLabels{};
    std::array<QScrollBar *, 2> m_decimalsBars{};
    std::array<QCheckBox *, 2> m_exponentBoxes{};
    std::array<QLabel *, 2> m_patternLabels{};
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
    QPushButton *m_applyButton = nullptr;
};

} // namespace dialogs
