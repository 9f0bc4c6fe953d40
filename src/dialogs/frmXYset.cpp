/*
 * Collects four reference rows and two logarithm flags and hands them to Calibrate. Form_Load
 * fills the controls from the setting slots and the coordinate state; after that the controls
 * themselves hold the input. The selected option button decides which row receivePicturePosition
 * fills, and its toggle redraws the look of the rows. cmdset_Click gathers the rows and unloads
 * the form only if Calibrate succeeds, while Cancel unloads it without passing anything on. Rows 0
 * and 1 belong to X, rows 2 and 3 to Y, and the code relies on that order.
 */
#include "dialogs/frmXYset.h"

#include "dialogs/DialogControls.h"
#include "dialogs/DialogFrame.h"
#include "dialogs/DigitKeyFilter.h"
#include "dialogs/ReferenceRowLook.h"
#include "model/Calibrate.h"
#include "model/CoordinateState.h"
#include "model/NumberText.h"
#include "model/SettingSlots.h"
#include "platform/MessageBox.h"
#include "platform/Twips.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>

using dialogs::arrayName;
using dialogs::TwipsBox;

namespace {

constexpr std::array<double, frmXYset::RowCount> kRowTop{120, 585, 1035, 1500};
constexpr double kRowHeight = 270;
// The scroll bar clamps to these limits, so a stored exponent of 500 would be shown and used as
// 300.
constexpr int kExponentMin = -300;
constexpr int kExponentMax = 300;

// Setting slots of the rows: value, position and exponent of row i at base + i.
constexpr int kValueSlot = 10;
// The bases are five apart and four rows use 10 to 13, 15 to 18 and 20 to 23. A sixth row would
// overwrite the first slot of the next group.
constexpr int kPositionSlot = 15;
constexpr int kExponentSlot = 20;

// The row must lie between 0 and RowCount - 1, since operator[] does not check it. The order of
// the captions has to match the test in receivePicturePosition that takes rows below 2 as X.
QString rowCaption(int row) {
    static const std::array<QString, frmXYset::RowCount> captions{
        QStringLiteral("Ｘ軸左端"), QStringLiteral("Ｘ軸右端"), QStringLiteral("Ｙ軸上端"),
        QStringLiteral("Ｙ軸下端")};
    return captions[static_cast<std::size_t>(row)];
}

} // namespace

frmXYset::frmXYset(QWidget *owner) : QDialog(owner) {
    setObjectName(QStringLiteral("frmXYset"));
    setWindowTitle(mdlset::calibrateTitle());
    dialogs::applyDialogFrame(*this, platform::twipsRect(7590, 5040, 3750, 3135),
                              dialogs::Ownership::Owned);

    // One filter object serves the value fields of all rows, with the dialog as its parent.
    auto *keyFilter = new dialogs::DigitKeyFilter(this);
    for (int i = 0; i < RowCount; ++i) {
        const auto row = static_cast<std::size_t>(i);
        const double top = kRowTop[row];
        Option1[row] = new QRadioButton(rowCaption(i), this);
        Option1[row]->setObjectName(arrayName(QStringLiteral("Option1"), i));
        Option1[row]->setGeometry(platform::twipsRect(60, top, 1035, kRowHeight));

        Text1[row] = new QLineEdit(this);
        Text1[row]->setObjectName(arrayName(QStringLiteral("Text1"), i));
        Text1[row]->setGeometry(platform::twipsRect(1140, top, 795, kRowHeight));
        Text1[row]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        Text1[row]->installEventFilter(keyFilter);
        Text1[row]->setAccessibleName(rowCaption(i) + QStringLiteral("の値"));

        Label1[row] =
            dialogs::makeLabel(this, arrayName(QStringLiteral("Label1"), i), QStringLiteral("E+0"),
                               TwipsBox{1980, top, 555, kRowHeight}, dialogs::Border::Single,
                               Qt::AlignLeft | Qt::AlignVCenter);
        VScroll1[row] = dialogs::makeVerticalScrollBar(
            this, arrayName(QStringLiteral("VScroll1"), i), kExponentMin, kExponentMax,
            TwipsBox{2520, top, 195, kRowHeight});
        VScroll1[row]->setAccessibleName(rowCaption(i) + QStringLiteral("の指数"));
        // The labels' texts change (a power of ten, a position read off the picture) and are
        // their names, so a screen reader hears the change; what they are is the description.
        Label1[row]->setAccessibleDescription(rowCaption(i) + QStringLiteral("の指数"));

        // The lower three position labels sit a little lower and are a little shorter.
        const TwipsBox positionBox =
            i == 0 ? TwipsBox{2820, top, 795, kRowHeight} : TwipsBox{2820, top + 8, 795, 255};
        lblXY[row] =
            dialogs::makeLabel(this, arrayName(QStringLiteral("lblXY"), i), QString(), positionBox,
                               dialogs::Border::Single, Qt::AlignRight | Qt::AlignVCenter);
        lblXY[row]->setAccessibleDescription(rowCaption(i) + QStringLiteral("の位置"));

        // Radio buttons under one parent exclude each other, so a change of row toggles two of
        // them. The test skips the one being switched off; by the time the new one reports, the
        // old one is already unchecked and the rows can be redrawn from isChecked().
        connect(Option1[row], &QRadioButton::toggled, this, [this, i](bool checked) {
            if (checked) {
                Option1_Click(i);
            }
        });
        connect(VScroll1[row], &QScrollBar::valueChanged, this, [this, i] { VScroll1_Change(i); });
    }

    Check1[0] = dialogs::makeCheckBox(this, QStringLiteral("Check1_0"), QString(),
                                      TwipsBox{1560, 1920, 255, 255});
    lbllogX =
        dialogs::makeLabel(this, QStringLiteral("lbllogX"), QStringLiteral("Ｘ軸対数(Log)グラフ"),
                           TwipsBox{1860, 1920, 1755, 255});
    Check1[1] = dialogs::makeCheckBox(this, QStringLiteral("Check1_1"), QString(),
                                      TwipsBox{1560, 2280, 255, 255});
    lbllogY =
        dialogs::makeLabel(this, QStringLiteral("lbllogY"), QStringLiteral("Ｙ軸対数(Log)グラフ"),
                           TwipsBox{1860, 2280, 1755, 255});
    // The check boxes have no caption of their own; the labels beside them are theirs.
    Check1[0]->setAccessibleName(lbllogX->text());
    Check1[1]->setAccessibleName(lbllogY->text());
    cmdset = dialogs::makeButton(this, QStringLiteral("cmdset"), QStringLiteral("OK"),
                                 TwipsBox{1260, 2640, 1140, 390});
    cmdCancel = dialogs::makeButton(this, QStringLiteral("cmdCancel"), QStringLiteral("ｷｬﾝｾﾙ"),
                                    TwipsBox{2460, 2640, 1140, 390});
    connect(cmdset, &QPushButton::clicked, this, &frmXYset::cmdset_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmXYset::cmdCancel_Click);

    QWidget *previous = nullptr;
    // Links each widget to the one passed before it; the first call has no predecessor and only
    // records its widget. The calls below must therefore stand in the wanted Tab order.
    const auto chain = [&previous](QWidget *next) {
        if (previous) {
            QWidget::setTabOrder(previous, next);
        }
        previous = next;
    };
    for (std::size_t row = 0; row < RowCount; ++row) {
        chain(Option1[row]);
        chain(Text1[row]);
        chain(VScroll1[row]);
    }
    chain(Check1[0]);
    chain(Check1[1]);
    chain(cmdset);
    chain(cmdCancel);

    // Row 0 starts selected; the option's toggle gives every row its look.
    Option1[0]->setChecked(true);
    Form_Load();
}

platform::FormInstance<frmXYset> &frmXYset::instance() {
    static platform::FormInstance<frmXYset> form;
    return form;
}

// Needs the scroll bars' signals to be connected already, because the exponent labels are filled
// through VScroll1_Change: a stored "-3" moves the bar and the handler writes "E-3".
void frmXYset::Form_Load() {
    const mdlset::SettingSlots &slotStore = mdlset::settingSlots();
    for (int i = 0; i < RowCount; ++i) {
        const auto row = static_cast<std::size_t>(i);
        Text1[row]->setText(slotStore[kValueSlot + i]);
        lblXY[row]->setText(slotStore[kPositionSlot + i]);
        // Only a value that differs fires the change handler, so a stored 0 keeps "E+0".
        VScroll1[row]->setValue(mdlset::slotInteger(slotStore[kExponentSlot + i]));
    }
    // The logarithm flags come from the coordinate state and not from the slots; any non-zero
    // value ticks the box.
    const mdlset::CoordinateState &state = mdlset::coordinateState();
    Check1[0]->setChecked(state.XLog != 0);
    Check1[1]->setChecked(state.YLog != 0);
}

int frmXYset::selectedRow() const {
    for (int i = 0; i < RowCount; ++i) {
        if (Option1[static_cast<std::size_t>(i)]->isChecked()) {
            return i;
        }
    }
    // Fallback for no checked option, which keeps the result usable as an array index. Once the
    // constructor has checked row 0, the exclusive buttons keep one selected.
    return 0;
}

// Goes through all rows because two of them change: on a move from row 0 to row 2, row 0 must be
// disabled and row 2 enabled. The index is not needed for that.
void frmXYset::Option1_Click(int) {
    for (std::size_t row = 0; row < RowCount; ++row) {
        dialogs::applyReferenceRowLook({Text1[row], Label1[row], VScroll1[row], lblXY[row]},
                                       Option1[row]->isChecked());
    }
}

// The text is also what cmdset_Click passes on as exponentText. A value of 5 gives "E5", -3 gives
// "E-3", and a bar moved back to 0 gives "E0".
void frmXYset::VScroll1_Change(int index) {
    const auto row = static_cast<std::size_t>(index);
    Label1[row]->setText(u'E' + QString::number(VScroll1[row]->value()));
}

void frmXYset::receivePicturePosition(float x, float y) {
    const int row = selectedRow();
    // With row 1 selected, a click at (120, 45) stores 120; with row 2 selected it stores 45. The
    // other coordinate is dropped.
    const float position = row < 2 ? x : y;
    lblXY[static_cast<std::size_t>(row)]->setText(shortestFloatText(position));
    // The click left the picture's window active, so this window has to be activated for the field
    // to receive keys. setFocus() works only on an enabled field, which the selected row's look
    // guarantees.
    activateWindow();
    Text1[static_cast<std::size_t>(row)]->setFocus(Qt::OtherFocusReason);
}

// The texts are passed as they stand, without any check here, so empty or malformed fields are for
// Calibrate to judge through its outcome. The exponent goes along twice, as the label's text and
// as the bar's number.
void frmXYset::cmdset_Click() {
    std::array<mdlset::ReferenceRow, RowCount> rows;
    for (std::size_t row = 0; row < RowCount; ++row) {
        rows[row].valueText = Text1[row]->text();
        rows[row].exponentText = Label1[row]->text();
        rows[row].positionText = lblXY[row]->text();
        rows[row].exponentValue = VScroll1[row]->value();
    }
    const mdlset::CalibrationOutcome outcome =
        mdlset::Calibrate(rows, Check1[0]->isChecked(), Check1[1]->isChecked());
    // On failure the form stays open with everything the user entered, so that one field can be
    // corrected and OK pressed again.
    if (!outcome.ok) {
        platform::showMessage(outcome.message, platform::MsgIcon::Critical,
                              mdlset::calibrateTitle());
        return;
    }
    instance().unload();
}

// Calibrate is not called, so edits in the controls are dropped together with the form.
void frmXYset::cmdCancel_Click() {
    instance().unload();
}

// The close box arrives here as well, because QDialog answers a close event by calling reject().
void frmXYset::reject() {
    cmdCancel_Click();
}
