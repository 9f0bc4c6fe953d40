// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/DisplayFormatDialog.h"

#include "dialogs/DialogControls.h"
#include "dialogs/DialogFrame.h"
#include "model/Workspace.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>

namespace dialogs {

namespace {

// The pattern builder takes the number of decimals as a byte, so the scroll bars stop there
// and the pattern labels always hold a valid pattern.
constexpr int kMaxDecimals = 255;

// Maps a row index to its axis: 0 is X and 1 is Y. The arrays of controls use the same order, so
// showLiveFormat and changeAxis can share one index.
constexpr std::array<model::Axis, 2> kAxes{model::Axis::X, model::Axis::Y};

} // namespace

// The workspace is kept by reference and must outlive the window. Without an owner the window gets
// the unowned frame and is centred on the primary screen.
DisplayFormatDialog::DisplayFormatDialog(model::Workspace &workspace)
    : QDialog(nullptr), m_workspace(workspace) {
    setObjectName(QStringLiteral("displayFormatDialog"));
    setWindowTitle(QStringLiteral("ＸＹ表示書式設定"));
    applyDialogFrame(*this, centredClientRect(primaryScreenArea(), 4425, 2325), Ownership::Unowned);

    const Qt::Alignment centred = Qt::AlignCenter;
    m_decimalsCaption = makeLabel(this, QStringLiteral("decimalsCaption"),
                                  QStringLiteral("小数点以下桁数"), TwipsBox{540, 180, 1395, 255});
    m_axisCaptions[0] = makeLabel(this, QStringLiteral("xAxisCaption"), QStringLiteral("Ｘ軸"),
                                  TwipsBox{60, 660, 495, 315}, Border::None, centred);
    m_axisCaptions[1] = makeLabel(this, QStringLiteral("yAxisCaption"), QStringLiteral("Ｙ軸"),
                                  TwipsBox{60, 1260, 495, 315}, Border::None, centred);

    QFont patternFont(QStringLiteral("ＭＳ Ｐゴシック"));
    patternFont.setPointSizeF(9.75);
    constexpr std::array<double, 2> rowTop{660, 1260};
    constexpr std::array<double, 2> checkTop{720, 1260};
    // Builds the X row and then the Y row. The tops come from two tables because the X row's check
    // box sits 60 twips below its neighbours, while in the Y row they share one top.
    for (int i = 0; i < 2; ++i) {
        const auto row = static_cast<std::size_t>(i);
        const double top = rowTop[row];
        m_decimalsLabels[row] =
            makeLabel(this, arrayName(QStringLiteral("decimalsLabel"), i), QStringLiteral("0"),
                      TwipsBox{1020, top, 315, 315}, Border::Single, centred);
        setBackground(*m_decimalsLabels[row], Qt::white);

        m_decimalsBars[row] =
            makeVerticalScrollBar(this, arrayName(QStringLiteral("decimalsBar"), i), 0,
                                  kMaxDecimals, TwipsBox{1320, top, 195, 315});
        m_exponentBoxes[row] =
            makeCheckBox(this, arrayName(QStringLiteral("exponentBox"), i),
                         QStringLiteral("指数表現"), TwipsBox{1860, checkTop[row], 1035, 255});
        m_patternLabels[row] = makeLabel(
            this, i == 0 ? QStringLiteral("xPatternLabel") : QStringLiteral("yPatternLabel"),
            QStringLiteral("0."), TwipsBox{2940, top, 1275, 315}, Border::Single, centred);
        m_patternLabels[row]->setFont(patternFont);

        // Both rows share their captions, so the axis goes in front. The labels' changing
        // texts are their names; what they show is the description.
        const QString axis = m_axisCaptions[row]->text();
        m_decimalsLabels[row]->setAccessibleDescription(axis + m_decimalsCaption->text());
        m_decimalsBars[row]->setAccessibleName(axis + m_decimalsCaption->text());
        m_exponentBoxes[row]->setAccessibleName(axis + m_exponentBoxes[row]->text());
        m_patternLabels[row]->setAccessibleDescription(axis + QStringLiteral("表示書式"));

        // The number label is updated here and not in changeAxis, so it also follows the bar while
        // showLiveFormat is filling the controls and changeAxis returns early.
        connect(m_decimalsBars[row], &QScrollBar::valueChanged, this, [this, i](int value) {
            m_decimalsLabels[static_cast<std::size_t>(i)]->setText(QString::number(value));
            changeAxis(i);
        });
        connect(m_exponentBoxes[row], &QCheckBox::stateChanged, this, [this, i] { changeAxis(i); });
    }

    m_okButton = makeButton(this, QStringLiteral("okButton"), QStringLiteral("ＯＫ"),
                            TwipsBox{540, 1800, 1215, 435});
    m_cancelButton = makeButton(this, QStringLiteral("cancelButton"), QStringLiteral("キャンセル"),
                                TwipsBox{1800, 1800, 1215, 435});
    m_applyButton = makeButton(this, QStringLiteral("applyButton"), QStringLiteral("適用"),
                               TwipsBox{3060, 1800, 1215, 435});
    // OK only hides the window: the live format stays as the user left it, and the applied format
    // is not touched. A later Cancel therefore still goes back to the last applied format.
    connect(m_okButton, &QPushButton::clicked, this, &QWidget::hide);
    connect(m_cancelButton, &QPushButton::clicked, this, &DisplayFormatDialog::cancel);
    connect(m_applyButton, &QPushButton::clicked, this, &DisplayFormatDialog::applyFormat);

    // Tab runs through the bar and check box of X, then those of Y, and then the three buttons.
    setTabOrder(m_decimalsBars[0], m_exponentBoxes[0]);
    setTabOrder(m_exponentBoxes[0], m_decimalsBars[1]);
    setTabOrder(m_decimalsBars[1], m_exponentBoxes[1]);
    setTabOrder(m_exponentBoxes[1], m_okButton);
    setTabOrder(m_okButton, m_cancelButton);
    setTabOrder(m_cancelButton, m_applyButton);

    // The first fill is a direct call; after that the workspace's signal repeats it, so the
    // controls also follow format changes made elsewhere, such as a revert.
    showLiveFormat();
    connect(&m_workspace, &model::Workspace::liveFormatChanged, this,
            &DisplayFormatDialog::showLiveFormat);
}

// show() alone does nothing for a window that is already visible, so raise and activateWindow
// bring it forward in that case.
void DisplayFormatDialog::showInFront() {
    show();
    raise();
    activateWindow();
}

void DisplayFormatDialog::showLiveFormat() {
    // Held by value, so both rows are filled from the same snapshot.
    const model::DisplayFormat live = m_workspace.liveFormat();
    // The setters below fire the same handlers as the user does. With the controls at 0 decimals
    // and no exponent, and a live format of 2 decimals with exponent, setChecked would make
    // changeAxis store 0 decimals with exponent before the bar had reached 2. The flag stops that
    // write.
    m_showing = true;
    for (std::size_t row = 0; row < 2; ++row) {
        // Each setter fires the row's handlers only when the value changes.
        m_exponentBoxes[row]->setChecked(live.axis(kAxes[row]).exponent);
        m_decimalsBars[row]->setValue(live.axis(kAxes[row]).decimals);
    }
    m_showing = false;
    // The patterns are read from the workspace rather than worked out from the controls. These
    // labels are set nowhere else after construction, so they change only when this method runs.
    m_patternLabels[0]->setText(m_workspace.xPattern());
    m_patternLabels[1]->setText(m_workspace.yPattern());
}

// Sends both settings of the row together, whichever of them changed: for index 1 with the bar at
// 4 and the box checked, Y gets 4 decimals with exponent notation.
void DisplayFormatDialog::changeAxis(int index) {
    if (m_showing) {
        return;
    }
    const auto row = static_cast<std::size_t>(index);
    m_workspace.setLiveFormat(kAxes[row], model::AxisFormat{m_decimalsBars[row]->value(),
                                                            m_exponentBoxes[row]->isChecked()});
}

// The window stays open, so the user can go on adjusting from the newly applied format.
void DisplayFormatDialog::applyFormat() {
    m_workspace.applyFormat();
}

// Undoes the changes made since the last apply before hiding. The window is only hidden, not
// destroyed, and showInFront can bring it back.
void DisplayFormatDialog::cancel() {
    m_workspace.revertFormat();
    hide();
}

// QDialog calls this for Esc and for a close request, so both drop changes that were not applied,
// just as the cancel button does.
void DisplayFormatDialog::reject() {
    cancel();
}

} // namespace dialogs
