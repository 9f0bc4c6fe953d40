/*
 * Lets the user choose decimals and exponent notation for two axes and turns each choice into a
 * number pattern. A change of a scroll bar or check box runs its row's handler, which ends in
 * updatePattern and writes the row's pattern label; xPattern and yPattern read those labels back.
 * The setting slots hold a second, applied copy: cmdset_Click writes it, and cmdcancel_Click
 * pushes it back through the controls, so that the same handlers rebuild the labels. Row 0 is X
 * and row 1 is Y throughout.
 */
#include "dialogs/frmXYformat.h"

#include "dialogs/DialogControls.h"
#include "dialogs/DialogFrame.h"
#include "model/NumberFormat.h"
#include "model/SettingSlots.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <cstdint>

using dialogs::arrayName;
using dialogs::TwipsBox;

namespace {

// The pattern builder takes the number of decimals as a byte, so the scroll bars stop there
// and the pattern labels always hold a valid pattern.
constexpr int kMaxDecimals = 255;

// Setting slots: decimals of row i at i, exponent notation of row i at i + 2.
constexpr int kDecimalsSlot = 0;
// The two rows fill slots 0 and 1 with decimals and slots 2 and 3 with flags, so a third row would
// run into this base.
constexpr int kExponentSlot = 2;

} // namespace

frmXYformat::frmXYformat(QWidget *) : QDialog(nullptr) {
    setObjectName(QStringLiteral("frmXYformat"));
    setWindowTitle(QStringLiteral("ＸＹ表示書式設定"));
    dialogs::applyDialogFrame(*this,
                              dialogs::centredClientRect(dialogs::primaryScreenArea(), 4425, 2325),
                              dialogs::Ownership::Unowned);

    const Qt::Alignment centred = Qt::AlignCenter;
    // These three captions must exist before the loop, which reads their texts to build the
    // accessible names. Label1[2] is not created and stays null.
    Label1[3] = dialogs::makeLabel(this, QStringLiteral("Label1_3"),
                                   QStringLiteral("小数点以下桁数"), TwipsBox{540, 180, 1395, 255});
    Label1[0] = dialogs::makeLabel(this, QStringLiteral("Label1_0"), QStringLiteral("Ｘ軸"),
                                   TwipsBox{60, 660, 495, 315}, dialogs::Border::None, centred);
    Label1[1] = dialogs::makeLabel(this, QStringLiteral("Label1_1"), QStringLiteral("Ｙ軸"),
                                   TwipsBox{60, 1260, 495, 315}, dialogs::Border::None, centred);

    QFont patternFont(QStringLiteral("ＭＳ Ｐゴシック"));
    patternFont.setPointSizeF(9.75);
    constexpr std::array<double, 2> rowTop{660, 1260};
    constexpr std::array<double, 2> checkTop{720, 1260};
    std::array<QLabel *, 2> patternLabels{};
    for (int i = 0; i < 2; ++i) {
        const auto row = static_cast<std::size_t>(i);
        const double top = rowTop[row];
        Label2[row] =
            dialogs::makeLabel(this, arrayName(QStringLiteral("Label2"), i), QStringLiteral("0"),
                               TwipsBox{1020, top, 315, 315}, dialogs::Border::Single, centred);
        dialogs::setBackground(*Label2[row], Qt::white);

        VScroll1[row] =
            dialogs::makeVerticalScrollBar(this, arrayName(QStringLiteral("VScroll1"), i), 0,
                                           kMaxDecimals, TwipsBox{1320, top, 195, 315});
        Check1[row] = dialogs::makeCheckBox(this, arrayName(QStringLiteral("Check1"), i),
                                            QStringLiteral("指数表現"),
                                            TwipsBox{1860, checkTop[row], 1035, 255});
        patternLabels[row] = dialogs::makeLabel(
            this, i == 0 ? QStringLiteral("lblXfmat") : QStringLiteral("lblYfmat"),
            QStringLiteral("0."), TwipsBox{2940, top, 1275, 315}, dialogs::Border::Single, centred);
        patternLabels[row]->setFont(patternFont);

        // Both rows share their captions, so the axis goes in front. The labels' changing
        // texts are their names; what they show is the description.
        const QString axis = Label1[row]->text();
        Label2[row]->setAccessibleDescription(axis + Label1[3]->text());
        VScroll1[row]->setAccessibleName(axis + Label1[3]->text());
        Check1[row]->setAccessibleName(axis + Check1[row]->text());
        patternLabels[row]->setAccessibleDescription(axis + QStringLiteral("表示書式"));

        // The lambdas capture i by value, so each row's signals keep their own index after the
        // loop has moved on.
        connect(VScroll1[row], &QScrollBar::valueChanged, this, [this, i] { VScroll1_Change(i); });
        connect(Check1[row], &QCheckBox::stateChanged, this, [this, i] { Check1_Click(i); });
    }
    // updatePattern writes through these two pointers, which are null until here. Although the
    // signals are already connected, no scroll bar or check box may change its value before this
    // point.
    lblXfmat = patternLabels[0];
    lblYfmat = patternLabels[1];

    cmdOK = dialogs::makeButton(this, QStringLiteral("cmdOK"), QStringLiteral("ＯＫ"),
                                TwipsBox{540, 1800, 1215, 435});
    cmdcancel = dialogs::makeButton(this, QStringLiteral("cmdcancel"), QStringLiteral("キャンセル"),
                                    TwipsBox{1800, 1800, 1215, 435});
    cmdset = dialogs::makeButton(this, QStringLiteral("cmdset"), QStringLiteral("適用"),
                                 TwipsBox{3060, 1800, 1215, 435});
    connect(cmdOK, &QPushButton::clicked, this, &frmXYformat::cmdOK_Click);
    connect(cmdcancel, &QPushButton::clicked, this, &frmXYformat::cmdcancel_Click);
    connect(cmdset, &QPushButton::clicked, this, &frmXYformat::cmdset_Click);

    setTabOrder(VScroll1[0], Check1[0]);
    setTabOrder(Check1[0], VScroll1[1]);
    setTabOrder(VScroll1[1], Check1[1]);
    setTabOrder(Check1[1], cmdOK);
    setTabOrder(cmdOK, cmdcancel);
    setTabOrder(cmdcancel, cmdset);
}

platform::FormInstance<frmXYformat> &frmXYformat::instance() {
    static platform::FormInstance<frmXYformat> form;
    return form;
}

// Until a control of the row first changes, this is the "0." given to the label in the
// constructor.
QString frmXYformat::xPattern() const {
    return lblXfmat->text();
}

QString frmXYformat::yPattern() const {
    return lblYfmat->text();
}

// show() alone does nothing for a window that is already visible but covered, so raise() and
// activateWindow() bring it forward on a repeated call.
void frmXYformat::showModelessUnowned() {
    show();
    raise();
    activateWindow();
}

// Rebuilds the whole pattern from the current state of both controls, so it does not matter which
// of them changed. The cast to a byte loses nothing as long as the scroll bar stops at
// kMaxDecimals; a value of 256 would wrap to 0.
void frmXYformat::updatePattern(int index) {
    const auto row = static_cast<std::size_t>(index);
    const auto flag = static_cast<std::uint8_t>(Check1[row]->isChecked() ? 1 : 0);
    const auto decimals = static_cast<std::uint8_t>(VScroll1[row]->value());
    (index == 0 ? lblXfmat : lblYfmat)->setText(BuildFormatPattern(flag, decimals));
}

void frmXYformat::VScroll1_Change(int index) {
    const auto row = static_cast<std::size_t>(index);
    Label2[row]->setText(QString::number(VScroll1[row]->value()));
    updatePattern(index);
}

void frmXYformat::Check1_Click(int index) {
    updatePattern(index);
}

// Copies the controls to the slots and leaves the window open. The pattern labels need no update,
// as they follow each change already. For example, three decimals with exponent notation on the Y
// row put "3" in slot 1 and "1" in slot 3.
void frmXYformat::cmdset_Click() {
    mdlset::SettingSlots &slotStore = mdlset::settingSlots();
    for (int i = 0; i < 2; ++i) {
        const auto row = static_cast<std::size_t>(i);
        slotStore[kDecimalsSlot + i] = QString::number(VScroll1[row]->value());
        slotStore[kExponentSlot + i] =
            Check1[row]->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    }
}

// Only the controls are set here; the labels follow through the handlers. Going from plain
// notation with 0 decimals to a stored "1" and "3" builds the pattern twice, first with flag 1 and
// 0 decimals, then with flag 1 and 3 decimals, so the last one is right.
void frmXYformat::cmdcancel_Click() {
    const mdlset::SettingSlots &slotStore = mdlset::settingSlots();
    for (int i = 0; i < 2; ++i) {
        const auto row = static_cast<std::size_t>(i);
        // Each setter fires the row's handlers only when the value changes.
        Check1[row]->setChecked(mdlset::slotInteger(slotStore[kExponentSlot + i]) != 0);
        VScroll1[row]->setValue(mdlset::slotInteger(slotStore[kDecimalsSlot + i]));
    }
    hide();
}

// Leaves the patterns as they stand but does not write the slots, so a later Cancel returns to the
// choice last applied, not to the one accepted here.
void frmXYformat::cmdOK_Click() {
    hide();
}

// QDialog also routes the close box here, so closing the window that way puts the applied choice
// back before hiding it.
void frmXYformat::reject() {
    cmdcancel_Click();
}
