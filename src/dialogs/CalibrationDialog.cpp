// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/CalibrationDialog.h"

#include "dialogs/DecimalKeyFilter.h"
#include "dialogs/DialogControls.h"
#include "dialogs/DialogFrame.h"
#include "dialogs/ReferenceRowLook.h"
#include "model/CalibrationRefusal.h"
#include "model/NumberText.h"
#include "model/Workspace.h"
#include "picture/Twips.h"
#include "platform/MessageBox.h"
#include "platform/Services.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <algorithm>

namespace dialogs {

namespace {

// Lets the user enter four reference rows and hands them to the workspace, which either calibrates
// or refuses. The constructor builds the controls, connects them and only then selects row 0 and
// loads the stored rows, so those first changes already run through the handlers. Afterwards a
// position from the picture goes to the selected row's label, and an exponent bar rewrites the
// label beside it. The controls alone hold the edits: the workspace is changed only through
// calibrate(), and cancelling discards them.
constexpr std::array<double, CalibrationDialog::RowCount> kRowTop{120, 585, 1035, 1500};
constexpr double kRowHeight = 270;

// The order gives the row index its meaning: 0 and 1 are the X-axis rows, 2 and 3 the Y-axis rows,
// which receivePicturePosition() relies on. The index is not checked, so row must lie in 0 to
// RowCount - 1.
QString rowCaption(int row) {
    static const std::array<QString, CalibrationDialog::RowCount> captions{
        QStringLiteral("Ｘ軸左端"), QStringLiteral("Ｘ軸右端"), QStringLiteral("Ｙ軸上端"),
        QStringLiteral("Ｙ軸下端")};
    return captions[static_cast<std::size_t>(row)];
}

} // namespace

CalibrationDialog::CalibrationDialog(model::Workspace &workspace, platform::Services &services,
                                     QWidget *owner)
    : QDialog(owner), m_workspace(workspace), m_services(services) {
    setObjectName(QStringLiteral("calibrationDialog"));
    setWindowTitle(model::calibrationTitle());
    applyDialogFrame(*this, picture::twipsRect(7590, 5040, 3750, 3135), Ownership::Owned);

    // One filter serves all the value fields. It keeps no state of its own and is destroyed with
    // the dialog, its parent.
    auto *keyFilter = new DecimalKeyFilter(this);
    for (int i = 0; i < RowCount; ++i) {
        const auto row = static_cast<std::size_t>(i);
        // The tops come from a table because the rows are not evenly spaced: the steps are 465,
        // 450 and 465 twips.
        const double top = kRowTop[row];
        // Radio buttons with the same parent exclude one another, so giving them all this dialog
        // as parent is what keeps a single row selected.
        m_rowChoices[row] = new QRadioButton(rowCaption(i), this);
        m_rowChoices[row]->setObjectName(arrayName(QStringLiteral("rowChoice"), i));
        m_rowChoices[row]->setGeometry(picture::twipsRect(60, top, 1035, kRowHeight));

        m_valueFields[row] = new QLineEdit(this);
        m_valueFields[row]->setObjectName(arrayName(QStringLiteral("valueField"), i));
        m_valueFields[row]->setGeometry(picture::twipsRect(1140, top, 795, kRowHeight));
        m_valueFields[row]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_valueFields[row]->installEventFilter(keyFilter);
        m_valueFields[row]->setAccessibleName(rowCaption(i) + QStringLiteral("の値"));

        m_exponentLabels[row] = makeLabel(
            this, arrayName(QStringLiteral("exponentLabel"), i), QStringLiteral("E+0"),
            TwipsBox{1980, top, 555, kRowHeight}, Border::Single, Qt::AlignLeft | Qt::AlignVCenter);
        m_exponentBars[row] = makeVerticalScrollBar(
            this, arrayName(QStringLiteral("exponentBar"), i), model::kMinRowExponent,
            model::kMaxRowExponent, TwipsBox{2520, top, 195, kRowHeight});
        m_exponentBars[row]->setAccessibleName(rowCaption(i) + QStringLiteral("の指数"));
        // The labels' texts change (a power of ten, a position read off the picture) and are
        // their names, so a screen reader hears the change; what they are is the description.
        m_exponentLabels[row]->setAccessibleDescription(rowCaption(i) + QStringLiteral("の指数"));

        // The lower three position labels sit a little lower and are a little shorter.
        const TwipsBox positionBox =
            i == 0 ? TwipsBox{2820, top, 795, kRowHeight} : TwipsBox{2820, top + 8, 795, 255};
        m_positionLabels[row] =
            makeLabel(this, arrayName(QStringLiteral("positionLabel"), i), QString(), positionBox,
                      Border::Single, Qt::AlignRight | Qt::AlignVCenter);
        m_positionLabels[row]->setAccessibleDescription(rowCaption(i) + QStringLiteral("の位置"));

        // Moving the choice toggles two buttons, one off and one on. Reacting only to the one
        // switched on restyles the rows once per change.
        connect(m_rowChoices[row], &QRadioButton::toggled, this, [this](bool checked) {
            if (checked) {
                showSelectedRow();
            }
        });
        // i is captured by value because the handler runs long after the loop variable is gone.
        connect(m_exponentBars[row], &QScrollBar::valueChanged, this,
                [this, i] { showExponent(i); });
    }

    m_xLogBox =
        makeCheckBox(this, QStringLiteral("xLogBox"), QString(), TwipsBox{1560, 1920, 255, 255});
    m_xLogLabel = makeLabel(this, QStringLiteral("xLogLabel"),
                            QStringLiteral("Ｘ軸対数(Log)グラフ"), TwipsBox{1860, 1920, 1755, 255});
    m_yLogBox =
        makeCheckBox(this, QStringLiteral("yLogBox"), QString(), TwipsBox{1560, 2280, 255, 255});
    m_yLogLabel = makeLabel(this, QStringLiteral("yLogLabel"),
                            QStringLiteral("Ｙ軸対数(Log)グラフ"), TwipsBox{1860, 2280, 1755, 255});
    // The check boxes have no caption of their own; the labels beside them are theirs.
    m_xLogBox->setAccessibleName(m_xLogLabel->text());
    m_yLogBox->setAccessibleName(m_yLogLabel->text());
    // Neither button is made the default and makeButton() turns auto-default off, so pressing
    // Enter in a value field does not calibrate.
    m_okButton = makeButton(this, QStringLiteral("okButton"), QStringLiteral("OK"),
                            TwipsBox{1260, 2640, 1140, 390});
    m_cancelButton = makeButton(this, QStringLiteral("cancelButton"), QStringLiteral("ｷｬﾝｾﾙ"),
                                TwipsBox{2460, 2640, 1140, 390});
    // OK leads to calibrate() and not straight to accept(), since a refusal has to keep the window
    // open.
    connect(m_okButton, &QPushButton::clicked, this, &CalibrationDialog::calibrate);
    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);

    QWidget *previous = nullptr;
    // Links each widget to the one passed before it; the first call only records its widget. The
    // calls must therefore follow the wanted tab order.
    const auto chain = [&previous](QWidget *next) {
        if (previous) {
            QWidget::setTabOrder(previous, next);
        }
        previous = next;
    };
    // Within a row Tab goes from the option to the value and then to the exponent bar, before
    // moving on to the next row.
    for (std::size_t row = 0; row < RowCount; ++row) {
        chain(m_rowChoices[row]);
        chain(m_valueFields[row]);
        chain(m_exponentBars[row]);
    }
    chain(m_xLogBox);
    chain(m_yLogBox);
    chain(m_okButton);
    chain(m_cancelButton);

    // Row 0 starts selected; the option's toggle gives every row its look.
    m_rowChoices[0]->setChecked(true);
    // Must follow the connections above, because the exponent labels get their stored powers
    // through the bars' valueChanged signal. The column is fitted last, as it measures the loaded
    // position texts.
    loadFromWorkspace();
    fitPositionColumn();
}

// Takes the widest of the sample text, the current position texts and the original 795 twips as
// the column width. It depends on the labels' present texts, so it has to run again after one of
// them changes.
void CalibrationDialog::fitPositionColumn() {
    // A click writes at most nine significant digits and a point ("11538.485", "0.06666667"
    // for a fifteenth of a twip); 795 twips held six. A longer text (a tiny fraction) widens
    // the column further when it comes.
    constexpr double kRightMargin = 135; // the dialog's margin right of the column, in twips
    const QFontMetrics metrics = m_positionLabels[0]->fontMetrics();
    int text = metrics.horizontalAdvance(QStringLiteral("0.00000000"));
    for (const QLabel *label : m_positionLabels) {
        text = std::max(text, metrics.horizontalAdvance(label->text()));
    }
    // The frame on both sides, and the indent a framed label keeps on its aligned side.
    const int needed =
        text + 2 * m_positionLabels[0]->frameWidth() + metrics.horizontalAdvance(QLatin1Char('x'));
    const int width = std::max(needed, picture::twipsToPixels(795));
    for (QLabel *label : m_positionLabels) {
        label->resize(width, label->height());
    }
    // The labels share one left edge, so the first speaks for the column. At the original width
    // the sum is 2820 + 795 + 135 = 3750 twips, exactly the dialog's width, so only a wider column
    // makes the dialog grow. The dialog is not narrowed again when the texts get shorter.
    const int right = m_positionLabels[0]->x() + width + picture::twipsToPixels(kRightMargin);
    if (right > this->width()) {
        setFixedWidth(right);
    }
}

void CalibrationDialog::loadFromWorkspace() {
    const model::ReferenceRows &rows = m_workspace.referenceRows();
    // The stored exponentText is not read here: the label follows the bar, so the two cannot start
    // out of step.
    for (std::size_t row = 0; row < RowCount; ++row) {
        m_valueFields[row]->setText(rows[row].valueText);
        m_positionLabels[row]->setText(rows[row].positionText);
        // Only a value that differs shows a new power of ten, so a stored 0 keeps "E+0".
        m_exponentBars[row]->setValue(rows[row].exponentValue);
    }
    const model::Calibration &calibration = m_workspace.calibration();
    // The logarithm flags come from the current calibration, not from the reference rows.
    m_xLogBox->setChecked(calibration.xLog);
    m_yLogBox->setChecked(calibration.yLog);
}

int CalibrationDialog::selectedRow() const {
    for (int i = 0; i < RowCount; ++i) {
        if (m_rowChoices[static_cast<std::size_t>(i)]->isChecked()) {
            return i;
        }
    }
    // Falling back to 0 keeps the result a valid index, as receivePicturePosition() uses it on the
    // arrays without a check.
    return 0;
}

void CalibrationDialog::showSelectedRow() {
    // Goes through every row, not just the new one, because the row that lost the selection must
    // also lose its look.
    for (std::size_t row = 0; row < RowCount; ++row) {
        applyReferenceRowLook(
            {m_valueFields[row], m_exponentLabels[row], m_exponentBars[row], m_positionLabels[row]},
            m_rowChoices[row]->isChecked());
    }
}

void CalibrationDialog::showExponent(int index) {
    const auto row = static_cast<std::size_t>(index);
    // A value of 3 gives "E3" and -2 gives "E-2". A bar moved back to 0 gives "E0", not the "E+0"
    // the label starts with.
    m_exponentLabels[row]->setText(u'E' + QString::number(m_exponentBars[row]->value()));
}

void CalibrationDialog::receivePicturePosition(float x, float y) {
    const auto row = static_cast<std::size_t>(selectedRow());
    // With row 2 selected, a click at (120.5, 340) stores 340 and ignores the x part.
    const float position = row < 2 ? x : y;
    m_positionLabels[row]->setText(model::shortestFloatText(position));
    // Has to come after setText(), since the new text may be the one that needs a wider column.
    fitPositionColumn();
    activateWindow();
    // The old value is selected, so what the user types replaces it instead of joining it.
    m_valueFields[row]->setFocus(Qt::OtherFocusReason);
    m_valueFields[row]->selectAll();
}

void CalibrationDialog::calibrate() {
    // Collects all rows from the controls, whichever is selected, into a fresh copy. The
    // workspace's own rows are not touched from here.
    model::ReferenceRows rows;
    for (std::size_t row = 0; row < RowCount; ++row) {
        rows[row].valueText = m_valueFields[row]->text();
        rows[row].exponentText = m_exponentLabels[row]->text();
        rows[row].positionText = m_positionLabels[row]->text();
        rows[row].exponentValue = m_exponentBars[row]->value();
    }
    // An empty optional means the calibration was taken; a filled one carries the reason it was
    // refused.
    const std::optional<model::CalibrationRefusal> refusal =
        m_workspace.calibrate(rows, m_xLogBox->isChecked(), m_yLogBox->isChecked());
    if (refusal) {
        m_services.messageBox().show(model::refusalMessage(*refusal), platform::MsgIcon::Critical,
                                     model::calibrationTitle());
        // Returning without accept() leaves the entries in place, so the user can correct them and
        // press OK again.
        return;
    }
    accept();
}

} // namespace dialogs
