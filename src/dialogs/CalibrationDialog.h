// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration window: four reference rows, each a value, a power of ten and a position read
// off the picture, turned into the picture-to-graph mapping by OK. It is built from the
// workspace each time it opens and closed for good by OK and Cancel.
#pragma once

#include "model/ReferenceRow.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace model {
class Workspace;
}
namespace platform {
class Services;
}

namespace dialogs {

class CalibrationDialog final : public QDialog {
    Q_OBJECT
public:
    static constexpr int RowCount = model::kReferenceRowCount;

    // Builds the window from the workspace's reference rows and logarithm flags.
    CalibrationDialog(model::Workspace &workspace, platform::Services &services, QWidget *owner);

    // A left click on the picture: the selected row's position label takes x (X-axis rows) or y
    // (Y-axis rows), the window becomes active and the row's value field takes the focus with
    // its text selected, so that what the user types next replaces it.
    void receivePicturePosition(float x, float y);

    // The row whose option button is selected.
    int selectedRow() const;

private:
    void loadFromWorkspace();
    // Widens the position column (and the dialog with it) so that every position shows whole.
    void fitPositionColumn();
    void showSelectedRow();
    void showExponent(int row);
    // OK: calibrates from the rows; a refusal is shown and the window stays open.
    void calibrate();

    model::Workspace &m_workspace;
    platform::Services &m_services;
    std::array<QRadioButton *, RowCount> m_rowChoices{};
    std::array<QLineEdit *, RowCount> m_valueFields{};
    std::array<QLabel *, RowCount> m_exponentLabels{};
    std::array<QScrollBar *, RowCount> m_exponentBars{};
    std::array<QLabel *, RowCount> m_positionLabels{};
    QCheckBox *m_xLogBox = nullptr;
    QCheckBox *m_yLogBox = nullptr;
    QLabel *m_xLogLabel = nullptr;
    QLabel *m_yLogLabel = nullptr;
    QPushButton *m_okButton = nullptr;
    QPushButton *m_cancelButton = nullptr;
};

} // namespace dialogs
