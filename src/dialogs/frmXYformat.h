// The display-format window: how many decimals the X and Y readouts show and whether each is in
// exponent notation. Its two pattern labels are the store the readout takes its patterns from,
// so every change is live at once; Apply parks the choice, Cancel returns to it.
#pragma once

#include "platform/FormInstance.h"

#include <QDialog>
#include <array>

class QCheckBox;
class QLabel;
class QPushButton;
class QScrollBar;

class frmXYformat : public QDialog {
    Q_OBJECT
public:
    // The window has no owner, so the argument is ignored.
    explicit frmXYformat(QWidget *owner);
    static platform::FormInstance<frmXYformat> &instance();

    // The current X and Y number patterns, the captions of the two pattern labels.
    QString xPattern() const;
    QString yPattern() const;

    // Shows the window modeless and without owner, in front.
    void showModelessUnowned();

    // Esc: the same as the cancel button.
    void reject() override;

private:
    void VScroll1_Change(int index);
    void Check1_Click(int index);
    void cmdset_Click();
    void cmdcancel_Click();
    void cmdOK_Click();
    void updatePattern(int index);

    std::array<QLabel *, 4> Label1{};
    std::array<QLabel *, 2> Label2{};
    std::array<QScrollBar *, 2> VScroll1{};
    std::array<QCheckBox *, 2> Check1{};
    QLabel *lblXfmat = nullptr;
    QLabel *lblYfmat = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdcancel = nullptr;
    QPushButton *cmdset = nullptr;
};
