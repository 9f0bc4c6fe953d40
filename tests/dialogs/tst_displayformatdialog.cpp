// SPDX-License-Identifier: GPL-3.0-or-later
// The display-format window: live pattern changes, the stop at 255 decimals, and Apply,
// Cancel and OK with the workspace's live and applied format.
#include "dialogs/DialogTestSupport.h"
#include "dialogs/DisplayFormatDialog.h"
#include "model/Workspace.h"
#include "support/FakeServices.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWindow>

using testing::child;

// Drives one dialog with mouse and key events and compares the labels in the window, the
// workspace's live patterns and its applied format. A slot that needs the window on screen calls
// openDialog(), and choose() then brings a row to a wanted state, row 0 being X and row 1 being Y.
// Child widgets are looked up by object name, so those names must match the ones the dialog gives
// them. init() and cleanup() run around every slot and every data row, so no choice is meant to
// carry over.
class TestDisplayFormatDialog : public QObject, protected testing::DialogTestFixture {
    Q_OBJECT

private:
    // Lets the fixture drop the dialog, which it cannot reach itself because m_dialog belongs to
    // this class.
    void endWindows() override { m_dialog.unload(); }

    dialogs::DisplayFormatDialog &openDialog() {
        dialogs::DisplayFormatDialog &dialog = m_dialog.get();
        dialog.showInFront();
        return dialog;
    }

    QScrollBar *decimalsBar(dialogs::DisplayFormatDialog &dialog, int row) {
        return child<QScrollBar>(dialog, QStringLiteral("decimalsBar_%1").arg(row));
    }
    QCheckBox *exponentBox(dialogs::DisplayFormatDialog &dialog, int row) {
        return child<QCheckBox>(dialog, QStringLiteral("exponentBox_%1").arg(row));
    }
    QLabel *decimalsLabel(dialogs::DisplayFormatDialog &dialog, int row) {
        return child<QLabel>(dialog, QStringLiteral("decimalsLabel_%1").arg(row));
    }
    QLabel *patternLabel(dialogs::DisplayFormatDialog &dialog, int row) {
        return child<QLabel>(dialog, row == 0 ? QStringLiteral("xPatternLabel")
                                              : QStringLiteral("yPatternLabel"));
    }
    void click(dialogs::DisplayFormatDialog &dialog, const char *button) {
        QTest::mouseClick(child<QPushButton>(dialog, QString::fromLatin1(button)), Qt::LeftButton);
    }

    // Sets row's choice as a user would: arrow keys on the decimals bar, a click on the box.
    void choose(dialogs::DisplayFormatDialog &dialog, int row, int decimals, bool exponent) {
        QScrollBar *bar = decimalsBar(dialog, row);
        // The loops read the bar again after each key press, so they work from whatever value the
        // row holds. The target must lie within the bar's range: beyond either end the value stops
        // changing and the loop would not finish.
        while (bar->value() < decimals) {
            QTest::keyClick(bar, Qt::Key_Down);
        }
        while (bar->value() > decimals) {
            QTest::keyClick(bar, Qt::Key_Up);
        }
        // A click toggles the box, so it is sent only when the state differs; otherwise it would
        // undo a choice that is already right.
        if (exponentBox(dialog, row)->isChecked() != exponent) {
            QTest::mouseClick(exponentBox(dialog, row), Qt::LeftButton);
        }
    }

private slots:
    void init() { startDialogTest(); }

    void cleanup() { endDialogTest(); }

    void startsWithNoDecimalsAndNoExponent() {
        // Taken without openDialog(), so that the visibility check sees the dialog as it is before
        // anyone shows it.
        dialogs::DisplayFormatDialog &dialog = m_dialog.get();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("ＸＹ表示書式設定"));
        // Modeless without owner, even though a main window exists.
        QCOMPARE(dialog.parentWidget(), nullptr);
        QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QCOMPARE(dialog.size(), QSize(295, 155));
        // The centre is that of the whole screen, not of the area that task bars leave free.
        QCOMPARE(dialog.geometry().center(), QGuiApplication::primaryScreen()->geometry().center());
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(decimalsLabel(dialog, row)->text(), QStringLiteral("0"));
            QCOMPARE(patternLabel(dialog, row)->text(), QStringLiteral("0."));
            QVERIFY(!exponentBox(dialog, row)->isChecked());
        }
        QCOMPARE(workspace().xPattern(), QStringLiteral("0."));
        QCOMPARE(workspace().yPattern(), QStringLiteral("0."));
        QCOMPARE(patternLabel(dialog, 0)->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
        QCOMPARE(child<QPushButton>(dialog, QStringLiteral("okButton"))->text(),
                 QStringLiteral("ＯＫ"));
    }

    // A pattern is "0.", one zero for each decimal, and "E+##" if the exponent is on. One decimal
    // with exponent gives "0.0E+##"; with no decimals the point still stays, as in "0.E+##".
    void changesAreLiveAtOnce_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("exponent");
        QTest::addColumn<QString>("pattern");
        QTest::addRow("X two decimals") << 0 << 2 << false << QStringLiteral("0.00");
        QTest::addRow("Y exponent, one decimal") << 1 << 1 << true << QStringLiteral("0.0E+##");
        QTest::addRow("X exponent, no decimals") << 0 << 0 << true << QStringLiteral("0.E+##");
        QTest::addRow("Y four decimals") << 1 << 4 << false << QStringLiteral("0.0000");
    }

    void changesAreLiveAtOnce() {
        QFETCH(int, row);
        QFETCH(int, decimals);
        QFETCH(bool, exponent);
        QFETCH(QString, pattern);
        dialogs::DisplayFormatDialog &dialog = openDialog();
        choose(dialog, row, decimals, exponent);
        QCOMPARE(decimalsLabel(dialog, row)->text(), QString::number(decimals));
        QCOMPARE(patternLabel(dialog, row)->text(), pattern);
        QCOMPARE(row == 0 ? workspace().xPattern() : workspace().yPattern(), pattern);
        // The other row is untouched, and nothing is parked before Apply.
        QCOMPARE(patternLabel(dialog, 1 - row)->text(), QStringLiteral("0."));
        // Every data row differs from a default AxisFormat in decimals, exponent or both, so this
        // comparison would fail if the choice had already been applied.
        QCOMPARE(workspace().appliedFormat().axis(row == 0 ? model::Axis::X : model::Axis::Y),
                 model::AxisFormat{});
    }

    void decimalsStopAt255() {
        dialogs::DisplayFormatDialog &dialog = openDialog();
        QScrollBar *bar = decimalsBar(dialog, 0);
        // End jumps to the bar's maximum, and the Down that follows must leave it there. At the
        // limit the pattern is 2 + 255 = 257 characters long, and the exponent's four still have
        // to fit behind it, giving 261 without any zero being cut.
        QTest::keyClick(bar, Qt::Key_End);
        QCOMPARE(decimalsLabel(dialog, 0)->text(), QStringLiteral("255"));
        QTest::keyClick(bar, Qt::Key_Down);
        QCOMPARE(decimalsLabel(dialog, 0)->text(), QStringLiteral("255"));
        QCOMPARE(workspace().xPattern(), QStringLiteral("0.") + QString(255, u'0'));
        QTest::mouseClick(exponentBox(dialog, 0), Qt::LeftButton);
        QCOMPARE(workspace().xPattern(),
                 QStringLiteral("0.") + QString(255, u'0') + QStringLiteral("E+##"));
    }

    void applyParksTheChoice() {
        dialogs::DisplayFormatDialog &dialog = openDialog();
        // The two rows get different values in both fields, so a mix-up of the axes would show in
        // the checks below.
        choose(dialog, 0, 2, true);
        choose(dialog, 1, 3, false);
        click(dialog, "applyButton");
        QVERIFY(dialog.isVisible());
        const model::DisplayFormat &applied = workspace().appliedFormat();
        QCOMPARE(applied.x.decimals, 2);
        QCOMPARE(applied.y.decimals, 3);
        QCOMPARE(applied.x.exponent, true);
        QCOMPARE(applied.y.exponent, false);
    }

    void cancelReturnsToTheAppliedChoice_data() {
        QTest::addColumn<QString>("how");
        QTest::addRow("cancel button") << QStringLiteral("button");
        QTest::addRow("Esc") << QStringLiteral("Esc");
        QTest::addRow("window manager's close box") << QStringLiteral("close box");
    }

    void cancelReturnsToTheAppliedChoice() {
        QFETCH(QString, how);
        dialogs::DisplayFormatDialog &dialog = openDialog();
        choose(dialog, 0, 2, true);
        click(dialog, "applyButton");
        // Apply has parked both rows: X with two decimals and exponent, Y still at its start.
        // These later choices are live only, so cancelling must bring X back to "0.00E+##" and Y
        // to "0.".
        choose(dialog, 0, 5, false);
        choose(dialog, 1, 1, true);
        if (how == u"Esc") {
            // The key goes to the scroll bar, which has no use for Esc, so it must travel up to
            // the dialog from there.
            QTest::keyClick(decimalsBar(dialog, 0), Qt::Key_Escape);
        } else if (how == u"close box") {
            // windowHandle() is null until the native window exists. Closing that QWindow takes
            // the route of a close request from the window system, which the missing close button
            // does not rule out.
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            dialog.windowHandle()->close();
        } else {
            click(dialog, "cancelButton");
        }
        QVERIFY(!dialog.isVisible());
        QCOMPARE(decimalsLabel(dialog, 0)->text(), QStringLiteral("2"));
        QCOMPARE(workspace().xPattern(), QStringLiteral("0.00E+##"));
        QCOMPARE(decimalsLabel(dialog, 1)->text(), QStringLiteral("0"));
        QCOMPARE(workspace().yPattern(), QStringLiteral("0."));
    }

    void okKeepsTheLivePatternsWithoutApplying() {
        dialogs::DisplayFormatDialog &dialog = openDialog();
        choose(dialog, 0, 3, false);
        click(dialog, "okButton");
        QVERIFY(!dialog.isVisible());
        // Hidden, the labels still hold the patterns the readout uses.
        QCOMPARE(workspace().xPattern(), QStringLiteral("0.000"));

        // OK left the applied format at its start, so cancelling after reopening drops the three
        // decimals. The first reference is used on, which needs the reopened window to be the same
        // object.
        openDialog();
        click(dialog, "cancelButton");
        QCOMPARE(workspace().xPattern(), QStringLiteral("0."));
        QCOMPARE(decimalsLabel(dialog, 0)->text(), QStringLiteral("0"));
    }

    void tabOrder() {
        dialogs::DisplayFormatDialog &dialog = openDialog();
        const QStringList expected{QStringLiteral("decimalsBar_0"), QStringLiteral("exponentBox_0"),
                                   QStringLiteral("decimalsBar_1"), QStringLiteral("exponentBox_1"),
                                   QStringLiteral("okButton"),      QStringLiteral("cancelButton"),
                                   QStringLiteral("applyButton")};
        // The first name is where the walk starts, and the list's length is how many widgets it
        // covers.
        QCOMPARE(testing::tabChain(*child<QWidget>(dialog, expected.first()), expected.size()),
                 expected);
    }

    void enterPressesNothing() {
        dialogs::DisplayFormatDialog &dialog = openDialog();
        choose(dialog, 0, 1, false);
        // In a QDialog, Enter can press a default button even when another widget has the focus.
        // OK or Cancel would hide the window, so it must still be visible here.
        QTest::keyClick(decimalsBar(dialog, 0), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QCOMPARE(workspace().xPattern(), QStringLiteral("0.0"));
    }

private:
    // The lambda calls workspace() when the dialog is built, not when this member is initialised,
    // which is before init() has run. The slots read labels after the dialog is hidden, so the
    // holder must keep it alive, hence Keep.
    testing::HeldWindow<dialogs::DisplayFormatDialog> m_dialog{
        [this] { return new dialogs::DisplayFormatDialog(workspace()); },
        testing::HeldWindow<dialogs::DisplayFormatDialog>::Keep};
};

QTEST_MAIN(TestDisplayFormatDialog)
#include "tst_displayformatdialog.moc"
