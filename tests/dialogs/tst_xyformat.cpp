// The display-format window: live pattern changes, the stop at 255 decimals, and Apply,
// Cancel and OK with the setting slots.
#include "dialogs/DialogTestSupport.h"
#include "dialogs/frmXYformat.h"
#include "model/SettingSlots.h"
#include "support/FakeServices.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

using testing::child;

// Drives the single display-format window through simulated keys and clicks, then checks its
// labels, its pattern getters and the setting slots. A pattern is built at once from a row's
// decimals and exponent box, while the slots change on Apply. Cancel and Esc load the slots back
// into the window, and OK hides it with its patterns kept. Row 0 is X and row 1 is Y throughout.
// The tests do not undo their own changes, so they rely on init() and cleanup() running around
// them.
class TestXYformat : public QObject, protected testing::DialogTestFixture {
    Q_OBJECT

private:
    // Asking for the instance does not show it, so the window is shown here. Repeated calls within
    // a test reach the same window, with whatever patterns it held while hidden.
    frmXYformat &openDialog() {
        frmXYformat &dialog = frmXYformat::instance().get();
        dialog.showModelessUnowned();
        return dialog;
    }

    QScrollBar *decimalsBar(frmXYformat &dialog, int row) {
        return child<QScrollBar>(dialog, QStringLiteral("VScroll1_%1").arg(row));
    }
    QCheckBox *exponentBox(frmXYformat &dialog, int row) {
        return child<QCheckBox>(dialog, QStringLiteral("Check1_%1").arg(row));
    }
    QLabel *decimalsLabel(frmXYformat &dialog, int row) {
        return child<QLabel>(dialog, QStringLiteral("Label2_%1").arg(row));
    }
    QLabel *patternLabel(frmXYformat &dialog, int row) {
        return child<QLabel>(dialog,
                             row == 0 ? QStringLiteral("lblXfmat") : QStringLiteral("lblYfmat"));
    }
    void click(frmXYformat &dialog, const char *button) {
        QTest::mouseClick(child<QPushButton>(dialog, QString::fromLatin1(button)), Qt::LeftButton);
    }

    // Sets row's choice as a user would: arrow keys on the decimals bar, a click on the box.
    void choose(frmXYformat &dialog, int row, int decimals, bool exponent) {
        // The target must lie within the bar's range. The bar stops at 255, so with a larger
        // number the loop below would never end.
        QScrollBar *bar = decimalsBar(dialog, row);
        while (bar->value() < decimals) {
            QTest::keyClick(bar, Qt::Key_Down);
        }
        while (bar->value() > decimals) {
            QTest::keyClick(bar, Qt::Key_Up);
        }
        // A click toggles the box, so it is sent only when the state differs from the wanted one.
        if (exponentBox(dialog, row)->isChecked() != exponent) {
            QTest::mouseClick(exponentBox(dialog, row), Qt::LeftButton);
        }
    }

private slots:
    // Qt Test calls init() and cleanup() around each test function, and again around each data
    // row.
    void init() { startDialogTest(); }

    void cleanup() { endDialogTest(); }

    void startsWithNoDecimalsAndNoExponent() {
        frmXYformat &dialog = frmXYformat::instance().get();
        // Fetching the instance must not make it visible, so this test leaves out openDialog().
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.windowTitle(), QStringLiteral("ＸＹ表示書式設定"));
        // Modeless without owner, even though a main window exists.
        QCOMPARE(dialog.parentWidget(), nullptr);
        QVERIFY(!dialog.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        QCOMPARE(dialog.size(), QSize(295, 155));
        QCOMPARE(dialog.geometry().center(), QGuiApplication::primaryScreen()->geometry().center());
        for (int row = 0; row < 2; ++row) {
            QCOMPARE(decimalsLabel(dialog, row)->text(), QStringLiteral("0"));
            QCOMPARE(patternLabel(dialog, row)->text(), QStringLiteral("0."));
            QVERIFY(!exponentBox(dialog, row)->isChecked());
        }
        QCOMPARE(dialog.xPattern(), QStringLiteral("0."));
        QCOMPARE(dialog.yPattern(), QStringLiteral("0."));
        QCOMPARE(patternLabel(dialog, 0)->font().family(), QStringLiteral("ＭＳ Ｐゴシック"));
        QCOMPARE(child<QPushButton>(dialog, QStringLiteral("cmdOK"))->text(),
                 QStringLiteral("ＯＫ"));
    }

    // The expected pattern is "0." followed by one zero per decimal, then "E+##" if the exponent
    // box is set. One decimal with exponent gives "0.0E+##".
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
        frmXYformat &dialog = openDialog();
        choose(dialog, row, decimals, exponent);
        // The same choice is read three ways: the decimals label, the pattern label and the getter
        // must agree.
        QCOMPARE(decimalsLabel(dialog, row)->text(), QString::number(decimals));
        QCOMPARE(patternLabel(dialog, row)->text(), pattern);
        QCOMPARE(row == 0 ? dialog.xPattern() : dialog.yPattern(), pattern);
        // The other row is untouched, and nothing is parked before Apply.
        QCOMPARE(patternLabel(dialog, 1 - row)->text(), QStringLiteral("0."));
        QCOMPARE(mdlset::settingSlots()[row], QStringLiteral("0"));
    }

    void decimalsStopAt255() {
        frmXYformat &dialog = openDialog();
        QScrollBar *bar = decimalsBar(dialog, 0);
        // End jumps straight to the bar's maximum, which saves 255 single steps.
        QTest::keyClick(bar, Qt::Key_End);
        QCOMPARE(decimalsLabel(dialog, 0)->text(), QStringLiteral("255"));
        // One more step at the maximum must neither wrap round nor go past 255.
        QTest::keyClick(bar, Qt::Key_Down);
        QCOMPARE(decimalsLabel(dialog, 0)->text(), QStringLiteral("255"));
        QCOMPARE(dialog.xPattern(), QStringLiteral("0.") + QString(255, u'0'));
        // The exponent suffix still has to fit after 255 zeros, so the longest pattern is 2 + 255
        // + 4 = 261 characters.
        QTest::mouseClick(exponentBox(dialog, 0), Qt::LeftButton);
        QCOMPARE(dialog.xPattern(),
                 QStringLiteral("0.") + QString(255, u'0') + QStringLiteral("E+##"));
    }

    void applyParksTheChoice() {
        frmXYformat &dialog = openDialog();
        choose(dialog, 0, 2, true);
        choose(dialog, 1, 3, false);
        // Here cmdset is Apply: it stores the choice and leaves the window open. In the
        // calibration window the button of the same name is OK.
        click(dialog, "cmdset");
        QVERIFY(dialog.isVisible());
        const mdlset::SettingSlots &slotStore = mdlset::settingSlots();
        // Slots 0 and 1 hold the decimals of X and Y, slots 2 and 3 their exponent boxes as "1" or
        // "0".
        QCOMPARE(slotStore[0], QStringLiteral("2"));
        QCOMPARE(slotStore[1], QStringLiteral("3"));
        QCOMPARE(slotStore[2], QStringLiteral("1"));
        QCOMPARE(slotStore[3], QStringLiteral("0"));
    }

    void cancelReturnsToTheAppliedChoice_data() {
        QTest::addColumn<bool>("byEscape");
        QTest::addRow("cancel button") << false;
        QTest::addRow("Esc") << true;
    }

    void cancelReturnsToTheAppliedChoice() {
        QFETCH(bool, byEscape);
        frmXYformat &dialog = openDialog();
        choose(dialog, 0, 2, true);
        // Apply sets the state to return to: X with 2 decimals and exponent, Y still at its start
        // values. The two choices after it must both be dropped.
        click(dialog, "cmdset");
        choose(dialog, 0, 5, false);
        choose(dialog, 1, 1, true);
        if (byEscape) {
            // The key goes to a child widget on purpose: the bar has no use for Esc, so it has to
            // travel up to the window.
            QTest::keyClick(decimalsBar(dialog, 0), Qt::Key_Escape);
        } else {
            click(dialog, "cmdcancel");
        }
        QVERIFY(!dialog.isVisible());
        QCOMPARE(decimalsLabel(dialog, 0)->text(), QStringLiteral("2"));
        QCOMPARE(dialog.xPattern(), QStringLiteral("0.00E+##"));
        QCOMPARE(decimalsLabel(dialog, 1)->text(), QStringLiteral("0"));
        QCOMPARE(dialog.yPattern(), QStringLiteral("0."));
    }

    // OK and Apply differ in what they store. OK keeps the new pattern in the hidden window but
    // leaves the slots alone, so a later Cancel falls back to the last applied choice, here the
    // start value "0.".
    void okKeepsThePatternsButNotTheSlots() {
        frmXYformat &dialog = openDialog();
        choose(dialog, 0, 3, false);
        click(dialog, "cmdOK");
        QVERIFY(!dialog.isVisible());
        // Hidden, the labels still hold the patterns the readout uses.
        QCOMPARE(dialog.xPattern(), QStringLiteral("0.000"));

        // This shows the same window again, so the reference taken above stays good.
        openDialog();
        click(dialog, "cmdcancel");
        QCOMPARE(dialog.xPattern(), QStringLiteral("0."));
        QCOMPARE(decimalsLabel(dialog, 0)->text(), QStringLiteral("0"));
    }

    void tabOrder() {
        frmXYformat &dialog = openDialog();
        const QStringList expected{QStringLiteral("VScroll1_0"), QStringLiteral("Check1_0"),
                                   QStringLiteral("VScroll1_1"), QStringLiteral("Check1_1"),
                                   QStringLiteral("cmdOK"),      QStringLiteral("cmdcancel"),
                                   QStringLiteral("cmdset")};
        // The walk starts at the X bar and covers as many widgets as the list names, so a new
        // control in the tab order must be added to the list at its place.
        QCOMPARE(testing::tabChain(*child<QWidget>(dialog, expected.first()), expected.size()),
                 expected);
    }

    void enterPressesNothing() {
        frmXYformat &dialog = openDialog();
        choose(dialog, 0, 1, false);
        // In a Qt dialog Return can press a default button. OK or Cancel would hide the window,
        // and Cancel would also reset the pattern to "0.".
        QTest::keyClick(decimalsBar(dialog, 0), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.xPattern(), QStringLiteral("0.0"));
    }
};

// Supplies main() with a QApplication, which widgets need. The moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestXYformat)
#include "tst_xyformat.moc"
