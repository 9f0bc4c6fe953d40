// The calibration window: four reference rows, each a value, a power of ten and a position read
// off the picture, turned into the picture-to-graph mapping by OK.
#pragma once

#include "platform/FormInstance.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

class frmXYset : public QDialog {
    Q_OBJECT
public:
    static constexpr int RowCount = 4;

    // Builds the window and loads it from the setting slots and the logarithm flags.
    explicit frmXYset(QWidget *owner);
    static platform::FormInstance<frmXYset> &instance();

    // A left click on the picture: the selected row's position label takes x (X-axis rows) or y
    // (Y-axis rows), the window becomes active and the row's value field takes the focus, so
    // that what the user types next lands there.
    void receivePicturePosition(float x, float y);

    // The row whose option button is selected.
    int selectedRow() const;

    // Esc: the same as the cancel button.
    void reject() override;

private:
    void Form_Load();
    void Option1_Click(int index);
    void VScroll1_Change(int index);
    void cmdset_Click();
    void cmdCancel_Click();

    std::array<QRadioButton *, RowCount> Option1{};
    std::array<QLineEdit *, RowCount> Text1{};
    std::array<QLabel *, RowCount> Label1{};
    std::array<QScrollBar *, RowCount> VScroll1{};
    std::array<QLabel *, RowCount> lblXY{};
    std::array<QCheckBox *, 2> Check1{};
    QLabel *lbllogX = nullptr;
    QLabel *lbllogY = nullptr;
    QPushButton *cmdset = nullptr;
    QPushButton *cmdCancel = nullptr;
};
