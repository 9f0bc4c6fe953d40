// The calibration window as the user meets it: its start values, the row looks, the key
// filter, the exponent bars, clicks from the picture, and OK and Cancel.
#include "dialogs/DialogTestSupport.h"
#include "dialogs/frmXYset.h"
#include "model/CoordinateState.h"
#include "model/SettingSlots.h"
#include "support/FakeServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWindow>
#include <cmath>

using testing::child;

namespace {

// Tests the calibration window by filling its four rows, pressing its buttons and reading back
// labels, setting slots and the coordinate state. The rows are X left, X right, Y top and Y
// bottom; each pairs a picture position with a typed value and a power of ten. OK checks the
// entries, stores them and works out slope and intercept per axis, then the window unloads; a
// refused OK leaves it open. The next opening builds a new window from the stored data, so a
// reference from before a successful OK or Cancel must not be used again. Controls are found by
// object name, such as "Text1_2" for the value field of row 2.
QString indexed(const char *name, int index) {
    return QString::fromLatin1(name) + u'_' + QString::number(index);
}

// The centre of one arrow of a scroll bar, as the style draws it.
QPoint arrowCentre(QScrollBar &bar, QStyle::SubControl arrow) {
    // QScrollBar's own method for filling this option is protected, so the fields are copied by
    // hand. The style computes the arrow's place from them, and a wrong range or orientation would
    // move the click point.
    QStyleOptionSlider option;
    option.initFrom(&bar);
    option.subControls = QStyle::SC_All;
    option.orientation = bar.orientation();
    option.minimum = bar.minimum();
    option.maximum = bar.maximum();
    option.sliderPosition = bar.sliderPosition();
    option.sliderValue = bar.value();
    option.singleStep = bar.singleStep();
    option.pageStep = bar.pageStep();
    // The rectangle is in the bar's own coordinates, which is what QTest::mouseClick expects.
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, &bar).center();
}

} // namespace

// The private slots are the tests. A slot ending in _data fills the table for the test of the same
// name, which then runs once per row.
class TestXYset : public QObject, protected testing::DialogTestFixture {
    Q_OBJECT

private:
    // Fetching the instance after the previous window has unloaded gives a new one, filled from
    // the slots and the coordinate state. Anything a test wants to see at opening must therefore
    // be stored before this call.
    frmXYset &openDialog() {
        frmXYset &dialog = frmXYset::instance().get();
        dialog.show();
        return dialog;
    }

    QLineEdit *field(frmXYset &dialog, int row) {
        return child<QLineEdit>(dialog, indexed("Text1", row));
    }

    // Fills one row as a user would: select it, click on the picture, type the value and set
    // the power of ten.
    void enterRow(frmXYset &dialog, int row, float position, const QString &value, int exponent) {
        // The row must be selected first: its field and bar are disabled otherwise, and a picture
        // position goes to the selected row.
        QTest::mouseClick(child<QRadioButton>(dialog, indexed("Option1", row)), Qt::LeftButton);
        // The same number is passed as x and y, so the caller need not care that rows 0 and 1 take
        // x while rows 2 and 3 take y.
        dialog.receivePicturePosition(position, position);
        QLineEdit *text = field(dialog, row);
        // The field starts with "0" and typing appends to it, so "10" would become "010" without
        // this. With an empty value nothing is typed and the field stays empty.
        text->clear();
        QTest::keyClicks(text, value);
        // Setting the value a bar already has emits no change signal, so an exponent of 0 on a
        // fresh row leaves its label at "E+0".
        child<QScrollBar>(dialog, indexed("VScroll1", row))->setValue(exponent);
    }

    void pressOK(frmXYset &dialog) {
        QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("cmdset")), Qt::LeftButton);
        // Deletion through deleteLater() waits for the event loop, which does not run here by
        // itself. This carries out the pending deletion at once. After an accepted OK the dialog
        // reference is dead; after a refused one it can still be used.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void init() {
        startDialogTest();
        // The main window is the dialog's parent and has to be visible, because the picture-click
        // test makes it the active window.
        m_owner->window().show();
    }

    void cleanup() { endDialogTest(); }

    void firstOpeningShowsStartValues() {
        frmXYset &dialog = openDialog();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("ＸＹ座標入力"));
        // Unlike the display-format window, this one is owned by the main window.
        QCOMPARE(dialog.parentWidget(), &m_owner->window());
        QCOMPARE(dialog.size(), QSize(250, 209));
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(field(dialog, row)->text(), QStringLiteral("0"));
            QCOMPARE(child<QLabel>(dialog, indexed("lblXY", row))->text(), QStringLiteral("0"));
            // An untouched exponent reads "E+0". Once the bar has been moved and brought back to
            // zero, it reads "E0" instead.
            QCOMPARE(child<QLabel>(dialog, indexed("Label1", row))->text(), QStringLiteral("E+0"));
            QCOMPARE(child<QRadioButton>(dialog, indexed("Option1", row))->isChecked(), row == 0);
        }
        QVERIFY(!child<QCheckBox>(dialog, QStringLiteral("Check1_0"))->isChecked());
        QVERIFY(!child<QCheckBox>(dialog, QStringLiteral("Check1_1"))->isChecked());
        QCOMPARE(child<QPushButton>(dialog, QStringLiteral("cmdCancel"))->text(),
                 QStringLiteral("ｷｬﾝｾﾙ"));
    }

    void frameHasNoCloseBoxAndRefusesWindowManagerClose() {
        frmXYset &dialog = openDialog();
        // The native window behind windowHandle() exists only once the dialog has been shown.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const Qt::WindowFlags flags = dialog.windowFlags();
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinMaxButtonsHint));
        // Equal minimum and maximum sizes mean that the user cannot resize the window.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
        // The platform window's close is what the window manager's close box does.
        QVERIFY(!dialog.windowHandle()->close());
        // QWidget::close() returns false when the close event is ignored, so closing from code is
        // refused as well as closing by the window manager.
        QVERIFY(!dialog.close());
        QVERIFY(dialog.isVisible());
        QVERIFY(frmXYset::instance().isLoaded());
    }

    void loadShowsStoredRows() {
        mdlset::SettingSlots &slotStore = mdlset::settingSlots();
        const QStringList exponents{QStringLiteral("3"), QStringLiteral("0"), QStringLiteral("-2"),
                                    QStringLiteral("12")};
        for (int row = 0; row < 4; ++row) {
            // Values start at slot 10, positions at 15 and exponents at 20, each offset by the
            // row. Row 2 thus has "3" in slot 12, "300" in slot 17 and "-2" in slot 22.
            slotStore[10 + row] = QString::number(row + 1);
            slotStore[15 + row] = QString::number((row + 1) * 100);
            slotStore[20 + row] = exponents[row];
        }
        // The log boxes are loaded from the coordinate state and not from the slots filled above.
        mdlset::coordinateState().YLog = 1;
        frmXYset &dialog = openDialog();
        // Positive exponents are shown without a plus sign; the plus appears only in the untouched
        // "E+0".
        const QStringList shown{QStringLiteral("E3"), QStringLiteral("E+0"), QStringLiteral("E-2"),
                                QStringLiteral("E12")};
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(field(dialog, row)->text(), QString::number(row + 1));
            QCOMPARE(child<QLabel>(dialog, indexed("lblXY", row))->text(),
                     QString::number((row + 1) * 100));
            QCOMPARE(child<QLabel>(dialog, indexed("Label1", row))->text(), shown[row]);
        }
        QVERIFY(!child<QCheckBox>(dialog, QStringLiteral("Check1_0"))->isChecked());
        QVERIFY(child<QCheckBox>(dialog, QStringLiteral("Check1_1"))->isChecked());
    }

    void selectingARowChangesTheLooks_data() {
        QTest::addColumn<int>("selected");
        QTest::addRow("Ｘ軸左端") << 0;
        QTest::addRow("Ｘ軸右端") << 1;
        QTest::addRow("Ｙ軸上端") << 2;
        QTest::addRow("Ｙ軸下端") << 3;
    }

    void selectingARowChangesTheLooks() {
        QFETCH(int, selected);
        frmXYset &dialog = openDialog();
        // Start from another row so the click really changes the selection.
        QTest::mouseClick(child<QRadioButton>(dialog, indexed("Option1", (selected + 1) % 4)),
                          Qt::LeftButton);
        QTest::mouseClick(child<QRadioButton>(dialog, indexed("Option1", selected)),
                          Qt::LeftButton);
        // The expected colours come from the application palette, so the test holds under any
        // system theme.
        const QPalette system = QApplication::palette();
        for (int row = 0; row < 4; ++row) {
            const bool on = row == selected;
            QLineEdit *text = field(dialog, row);
            QCOMPARE(text->isEnabled(), on);
            QCOMPARE(child<QScrollBar>(dialog, indexed("VScroll1", row))->isEnabled(), on);
            // The Disabled colour group is checked for the selected row too. A row that is
            // switched off takes the button colour as its background, and a selected one gets the
            // normal field colour back.
            QCOMPARE(text->palette().color(QPalette::Disabled, QPalette::Base),
                     system.color(QPalette::Active, on ? QPalette::Base : QPalette::Button));
            for (const char *label : {"Label1", "lblXY"}) {
                QLabel *shown = child<QLabel>(dialog, indexed(label, row));
                // Only the selected row's labels paint a background; the others let the window
                // show through.
                QCOMPARE(shown->autoFillBackground(), on);
                if (on) {
                    QCOMPARE(shown->palette().color(QPalette::Window),
                             system.color(QPalette::Active, QPalette::HighlightedText));
                }
            }
        }
    }

    // The filter judges single characters, not the number they form, so "1-2" gets through. Only
    // ASCII digits count: a check with QChar::isDigit() would also accept the full-width "１".
    void keyFilterLetsOnlyDigitsAndMinusThrough_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addRow("decimal point dropped") << QStringLiteral("1.5") << QStringLiteral("15");
        QTest::addRow("letter dropped") << QStringLiteral("a") << QString();
        QTest::addRow("minus in front") << QStringLiteral("-12") << QStringLiteral("-12");
        QTest::addRow("minus anywhere") << QStringLiteral("1-2") << QStringLiteral("1-2");
        QTest::addRow("exponent letter and plus") << QStringLiteral("1e+3") << QStringLiteral("13");
        QTest::addRow("full-width digit") << QStringLiteral("１2") << QStringLiteral("2");
        QTest::addRow("kana") << QStringLiteral("ア1") << QStringLiteral("1");
        QTest::addRow("space") << QStringLiteral("1 2") << QStringLiteral("12");
    }

    void keyFilterLetsOnlyDigitsAndMinusThrough() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        frmXYset &dialog = openDialog();
        QLineEdit *text = field(dialog, 0);
        // The field starts with "0", which would otherwise stand in front of the expected text.
        text->clear();
        // One key press per character, as a keyboard delivers them.
        for (const QChar ch : typed) {
            // With Key_unknown the character travels only in the event's text, so kana and
            // full-width digits, which have no key code of their own here, take the same path as
            // ASCII.
            QTest::sendKeyEvent(QTest::Click, text, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
        QCOMPARE(text->text(), shown);
    }

    void backspaceAndPasteStillWork() {
        frmXYset &dialog = openDialog();
        QLineEdit *text = field(dialog, 0);
        text->clear();
        QTest::keyClicks(text, QStringLiteral("123"));
        // Backspace is neither a digit nor a minus, yet the filter has to let it pass or the user
        // could not correct a value.
        QTest::keyClick(text, Qt::Key_Backspace);
        QCOMPARE(text->text(), QStringLiteral("12"));

        QApplication::clipboard()->setText(QStringLiteral("2.5"));
        // Some platforms do not keep clipboard text. Reading it back tells that case apart from a
        // paste that does not work.
        if (QApplication::clipboard()->text() != QStringLiteral("2.5")) {
            QSKIP("no clipboard on this platform");
        }
        text->clear();
        QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
        // Pasted text does not go through the key filter, so the decimal point survives. A field
        // can therefore hold characters that cannot be typed into it.
        QCOMPARE(text->text(), QStringLiteral("2.5"));
    }

    // Text from an input method arrives as one string and not as key presses. The unwanted
    // characters are taken out of it and the rest is kept: "1a-2." becomes "1-2".
    void inputMethodTextIsFiltered_data() {
        QTest::addColumn<QString>("committed");
        QTest::addColumn<QString>("shown");
        QTest::addRow("letter") << QStringLiteral("a") << QString();
        QTest::addRow("digits") << QStringLiteral("12") << QStringLiteral("12");
        QTest::addRow("mixed") << QStringLiteral("1a-2.") << QStringLiteral("1-2");
        QTest::addRow("full-width digits") << QStringLiteral("１２") << QString();
    }

    void inputMethodTextIsFiltered() {
        QFETCH(QString, committed);
        QFETCH(QString, shown);
        frmXYset &dialog = openDialog();
        QLineEdit *text = field(dialog, 0);
        text->clear();
        // The event carries a commit string and no preedit text, as when the user confirms a
        // composition.
        QInputMethodEvent commit;
        commit.setCommitString(committed);
        QApplication::sendEvent(text, &commit);
        QCOMPARE(text->text(), shown);
    }

    // The bar's maximum is at the bottom, so the lower arrow raises the exponent. Three steps down
    // and three up end at "E0", not "E+0", because the label has been rewritten on the way.
    void exponentBarValueGrowsDownwards_data() {
        QTest::addColumn<int>("downClicks");
        QTest::addColumn<int>("upClicks");
        QTest::addColumn<QString>("shown");
        QTest::addRow("lower arrow three times") << 3 << 0 << QStringLiteral("E3");
        QTest::addRow("upper arrow once") << 0 << 1 << QStringLiteral("E-1");
        QTest::addRow("down three, up three") << 3 << 3 << QStringLiteral("E0");
    }

    void exponentBarValueGrowsDownwards() {
        QFETCH(int, downClicks);
        QFETCH(int, upClicks);
        QFETCH(QString, shown);
        frmXYset &dialog = openDialog();
        // The clicks aim at arrow positions computed from the bar's size, so the window must be
        // laid out and on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QScrollBar *bar = child<QScrollBar>(dialog, QStringLiteral("VScroll1_0"));
        for (int i = 0; i < downClicks; ++i) {
            QTest::mouseClick(bar, Qt::LeftButton, {},
                              arrowCentre(*bar, QStyle::SC_ScrollBarAddLine));
        }
        for (int i = 0; i < upClicks; ++i) {
            QTest::mouseClick(bar, Qt::LeftButton, {},
                              arrowCentre(*bar, QStyle::SC_ScrollBarSubLine));
        }
        QCOMPARE(child<QLabel>(dialog, QStringLiteral("Label1_0"))->text(), shown);
    }

    void exponentBarFollowsArrowKeys() {
        frmXYset &dialog = openDialog();
        QScrollBar *bar = child<QScrollBar>(dialog, QStringLiteral("VScroll1_0"));
        QLabel *label = child<QLabel>(dialog, QStringLiteral("Label1_0"));
        QTest::keyClick(bar, Qt::Key_Down);
        QTest::keyClick(bar, Qt::Key_Down);
        QCOMPARE(label->text(), QStringLiteral("E2"));
        // Two steps down gave 2, and 14 steps up lead to 2 - 14 = -12, past zero into the negative
        // exponents.
        for (int i = 0; i < 14; ++i) {
            QTest::keyClick(bar, Qt::Key_Up);
        }
        QCOMPARE(label->text(), QStringLiteral("E-12"));
        // End and Home show the limits of the range, 300 and -300.
        QTest::keyClick(bar, Qt::Key_End);
        QCOMPARE(label->text(), QStringLiteral("E300"));
        QTest::keyClick(bar, Qt::Key_Home);
        QCOMPARE(label->text(), QStringLiteral("E-300"));
    }

    // The order is radio button, field and bar for each row, then the two log boxes, OK and
    // Cancel: 4 * 3 + 4 = 16 widgets. The rows not selected are disabled but still keep their
    // place in the chain.
    void tabOrderFollowsTheRows() {
        frmXYset &dialog = openDialog();
        QStringList expected;
        for (int row = 0; row < 4; ++row) {
            expected << indexed("Option1", row) << indexed("Text1", row)
                     << indexed("VScroll1", row);
        }
        expected << QStringLiteral("Check1_0") << QStringLiteral("Check1_1")
                 << QStringLiteral("cmdset") << QStringLiteral("cmdCancel");
        QCOMPARE(testing::tabChain(*child<QWidget>(dialog, expected.first()), expected.size()),
                 expected);
    }

    // Both coordinates differ in each table row, so taking the wrong one would show. The fractions
    // .5 and .25 are exact in a float, which lets the label text be compared without rounding.
    void pictureClickFillsTheSelectedRow_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("y");
        QTest::addColumn<QString>("shown");
        QTest::addRow("X left takes x") << 0 << 1455.0f << 300.0f << QStringLiteral("1455");
        QTest::addRow("X right takes x, half")
            << 1 << 1455.5f << 300.0f << QStringLiteral("1455.5");
        QTest::addRow("Y top takes y") << 2 << 1455.0f << 975.0f << QStringLiteral("975");
        QTest::addRow("Y bottom takes y") << 3 << 15.0f << 300.25f << QStringLiteral("300.25");
    }

    void pictureClickFillsTheSelectedRow() {
        QFETCH(int, row);
        QFETCH(float, x);
        QFETCH(float, y);
        QFETCH(QString, shown);
        frmXYset &dialog = openDialog();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(child<QRadioButton>(dialog, indexed("Option1", row)), Qt::LeftButton);
        // The click happened on the picture, so the main window is the active one.
        m_owner->window().activateWindow();
        // The window system handles activation asynchronously, so the test waits for it. Otherwise
        // the later check could pass without the dialog having come forward.
        QTRY_COMPARE(QApplication::activeWindow(), &m_owner->window());
        dialog.receivePicturePosition(x, y);
        for (int other = 0; other < 4; ++other) {
            // The other rows must keep "0": a click fills one row and no more.
            QCOMPARE(child<QLabel>(dialog, indexed("lblXY", other))->text(),
                     other == row ? shown : QStringLiteral("0"));
        }
        // Receiving a position also activates the dialog and moves the focus to the row's value
        // field, so the user can type straight after clicking on the picture.
        QTRY_COMPARE(QApplication::activeWindow(), &dialog);
        QTRY_COMPARE(QApplication::focusWidget(), field(dialog, row));
        // What the user types next lands in the row's field.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
        // The "0" already there is not selected and the cursor is at its end, so the digit is
        // added and does not replace it.
        QCOMPARE(field(dialog, row)->text(), QStringLiteral("07"));
    }

    // Values and positions are listed in row order: X left, X right, Y top, Y bottom.
    void okRefusesBadInput_data() {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QList<float>>("positions");
        QTest::addColumn<bool>("xLog");
        QTest::addColumn<bool>("yLog");
        QTest::addColumn<QString>("message");
        // Valid positions, used where the fault lies in the values. Picture y grows downwards, so
        // the bottom, 900, is larger than the top, 300.
        const QList<float> good{1500, 7500, 300, 900};
        QTest::addRow("empty value")
            << QStringList{QStringLiteral("1"), QString(), QStringLiteral("1"), QStringLiteral("2")}
            << good << false << false << QStringLiteral("座標及びスケールが未入力です");
        // Two faults at once: the empty value must be reported before the equal positions.
        QTest::addRow("empty value before bad positions")
            << QStringList{QString(), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2")}
            << QList<float>{1500, 1500, 300, 300} << false << false
            << QStringLiteral("座標及びスケールが未入力です");
        QTest::addRow("X positions equal")
            << QStringList{QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("5"),
                           QStringLiteral("0")}
            << QList<float>{1500, 1500, 300, 900} << false << false
            << QStringLiteral("X軸座標左右の差、Y軸座標上下の差が不正です");
        // A top of 900 and a bottom of 300 are refused, although the two positions differ.
        QTest::addRow("Y bottom above top")
            << QStringList{QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("5"),
                           QStringLiteral("0")}
            << QList<float>{1500, 7500, 900, 300} << false << false
            << QStringLiteral("X軸座標左右の差、Y軸座標上下の差が不正です");
        QTest::addRow("log X with zero")
            << QStringList{QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("5"),
                           QStringLiteral("1")}
            << good << true << false << QStringLiteral("対数で０は受け付けません");
        // Negative values get the same message as zero, as neither has a logarithm.
        QTest::addRow("log Y with negative")
            << QStringList{QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("-5"),
                           QStringLiteral("1")}
            << good << false << true << QStringLiteral("対数で０は受け付けません");
    }

    void okRefusesBadInput() {
        QFETCH(QStringList, values);
        QFETCH(QList<float>, positions);
        QFETCH(bool, xLog);
        QFETCH(bool, yLog);
        QFETCH(QString, message);
        frmXYset &dialog = openDialog();
        for (int row = 0; row < 4; ++row) {
            // Row 3 is filled last and so stays selected, with its text checked again after the
            // refusal.
            enterRow(dialog, row, positions[row], values[row], 0);
        }
        child<QCheckBox>(dialog, QStringLiteral("Check1_0"))->setChecked(xLog);
        child<QCheckBox>(dialog, QStringLiteral("Check1_1"))->setChecked(yLog);
        pressOK(dialog);

        // Exactly one message may appear, even when the input has more than one fault.
        QCOMPARE(m_services->messages->shown.size(), 1);
        const testing::ShownMessage shown = m_services->messages->shown.first();
        QCOMPARE(shown.text, message);
        QCOMPARE(shown.icon, platform::MsgIcon::Critical);
        QCOMPARE(shown.caption, QStringLiteral("ＸＹ座標入力"));
        // The dialog stays open as it was; nothing is stored.
        QVERIFY(frmXYset::instance().isLoaded());
        QVERIFY(dialog.isVisible());
        QCOMPARE(field(dialog, 3)->text(), values[3]);
        // Covers the values, positions and exponents of the four rows and also the slots between
        // these groups, 14 and 19.
        for (int slot = 10; slot <= 23; ++slot) {
            QCOMPARE(mdlset::settingSlots()[slot], QStringLiteral("0"));
        }
        // Slope 1 and intercept 0 are the start values, so a refused OK has not touched the X
        // calibration.
        QCOMPARE(mdlset::coordinateState().XSlope, 1.0);
        QCOMPARE(mdlset::coordinateState().XIntercept, 0.0);
        // QCOMPARE needs the same type on both sides, hence the cast for the 8-bit flag.
        QCOMPARE(mdlset::coordinateState().XLog, std::uint8_t(0));
    }

    // A lone minus gets past the key filter, which looks at single characters and not at the
    // finished number.
    void okWithALoneMinusIsRefused() {
        frmXYset &dialog = openDialog();
        enterRow(dialog, 0, 1500, QStringLiteral("-"), 0);
        enterRow(dialog, 1, 7500, QStringLiteral("10"), 0);
        pressOK(dialog);
        QCOMPARE(m_services->messages->shown.size(), 1);
        QCOMPARE(m_services->messages->shown.first().caption, QStringLiteral("ＸＹ座標入力"));
        QVERIFY(frmXYset::instance().isLoaded());
        QCOMPARE(mdlset::settingSlots()[10], QStringLiteral("0"));
    }

    void okCalibratesALinearAxis() {
        frmXYset &dialog = openDialog();
        enterRow(dialog, 0, 1500, QStringLiteral("0"), 0);
        enterRow(dialog, 1, 7500, QStringLiteral("10"), 0);
        // The power of ten stands in for the decimal point that cannot be typed: 25 with exponent
        // -1 means 2.5.
        enterRow(dialog, 2, 300, QStringLiteral("25"), -1);
        enterRow(dialog, 3, 900, QStringLiteral("-5"), 0);
        pressOK(dialog);

        QVERIFY(m_services->messages->shown.isEmpty());
        QVERIFY(!frmXYset::instance().isLoaded());
        const mdlset::CoordinateState &state = mdlset::coordinateState();
        // The slope is value difference over position difference: (10 - 0) / (7500 - 1500).
        QCOMPARE(state.XSlope, 10.0 / 6000.0);
        // The intercept is the value at position 0: 0 - 1500 * 10 / 6000 = -2.5. Halfway, at 4500,
        // this gives -2.5 + 7.5 = 5.
        QCOMPARE(state.XIntercept, -2.5);
        QCOMPARE(state.XIntercept + state.XSlope * 4500, 5.0);
        // Y from 2.5 at the top (300) to -5 at the bottom (900).
        QCOMPARE(state.YIntercept + state.YSlope * 300, 2.5);
        // The Y slope is negative because values fall while positions grow: (-5 - 2.5) / 600 =
        // -0.0125, with an intercept of 6.25. At 900 that is 6.25 - 11.25 = -5.
        QCOMPARE(state.YIntercept + state.YSlope * 900, -5.0);
        QCOMPARE(state.XLog, std::uint8_t(0));
    }

    void okCalibratesALogarithmicAxisAndReopensWithIt() {
        frmXYset &dialog = openDialog();
        enterRow(dialog, 0, 1500, QStringLiteral("1"), 0);
        // Value 1 with exponent 3 means 1000, so the X axis spans three decades.
        enterRow(dialog, 1, 7500, QStringLiteral("1"), 3);
        enterRow(dialog, 2, 300, QStringLiteral("5"), 0);
        enterRow(dialog, 3, 900, QStringLiteral("1"), 0);
        QTest::mouseClick(child<QCheckBox>(dialog, QStringLiteral("Check1_0")), Qt::LeftButton);
        pressOK(dialog);

        QVERIFY(!frmXYset::instance().isLoaded());
        const mdlset::CoordinateState &state = mdlset::coordinateState();
        QCOMPARE(state.XLog, std::uint8_t(1));
        // On a log axis slope and intercept describe the natural logarithm, so reading a value
        // back needs exp(). Position 4500 is halfway between 1 and 1000 on that scale, which is
        // 10^1.5, about 31.6.
        QCOMPARE(std::exp(state.XIntercept + state.XSlope * 4500), std::pow(10.0, 1.5));

        // This is a new window, as OK unloaded the first. What it shows has come through the
        // stored settings.
        frmXYset &reopened = openDialog();
        const QStringList values{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("5"),
                                 QStringLiteral("1")};
        const QStringList positions{QStringLiteral("1500"), QStringLiteral("7500"),
                                    QStringLiteral("300"), QStringLiteral("900")};
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(field(reopened, row)->text(), values[row]);
            QCOMPARE(child<QLabel>(reopened, indexed("lblXY", row))->text(), positions[row]);
            // Value and exponent are stored apart, so 1E3 comes back as "1" and "E3" and not as
            // 1000.
            QCOMPARE(child<QLabel>(reopened, indexed("Label1", row))->text(),
                     row == 1 ? QStringLiteral("E3") : QStringLiteral("E+0"));
        }
        QVERIFY(child<QCheckBox>(reopened, QStringLiteral("Check1_0"))->isChecked());
        QVERIFY(!child<QCheckBox>(reopened, QStringLiteral("Check1_1"))->isChecked());
    }

    void cancelDropsTheEntries_data() {
        QTest::addColumn<bool>("byEscape");
        QTest::addRow("cancel button") << false;
        QTest::addRow("Esc") << true;
    }

    void cancelDropsTheEntries() {
        QFETCH(bool, byEscape);
        frmXYset &dialog = openDialog();
        // A first accepted calibration gives the second window something to return to.
        enterRow(dialog, 0, 1500, QStringLiteral("0"), 0);
        enterRow(dialog, 1, 7500, QStringLiteral("10"), 2);
        enterRow(dialog, 2, 300, QStringLiteral("5"), 0);
        enterRow(dialog, 3, 900, QStringLiteral("1"), 0);
        pressOK(dialog);
        QVERIFY(!frmXYset::instance().isLoaded());

        frmXYset &second = openDialog();
        // Changes position, value and exponent of one row, so the third window can show that none
        // of them was kept.
        enterRow(second, 1, 9000, QStringLiteral("99"), -4);
        if (byEscape) {
            // Esc is sent to the field being edited, so the field and its key filter must let it
            // through to the window.
            QTest::keyClick(field(second, 1), Qt::Key_Escape);
        } else {
            QTest::mouseClick(child<QPushButton>(second, QStringLiteral("cmdCancel")),
                              Qt::LeftButton);
        }
        // Cancel does not go through pressOK(), so the pending deletion has to be carried out here
        // before a new window is opened.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frmXYset::instance().isLoaded());

        frmXYset &third = openDialog();
        QCOMPARE(field(third, 1)->text(), QStringLiteral("10"));
        QCOMPARE(child<QLabel>(third, QStringLiteral("lblXY_1"))->text(), QStringLiteral("7500"));
        QCOMPARE(child<QLabel>(third, QStringLiteral("Label1_1"))->text(), QStringLiteral("E2"));
        // The slope is still that of the first OK: X right was 10 with exponent 2, so (1000 - 0) /
        // (7500 - 1500).
        QCOMPARE(mdlset::coordinateState().XSlope, 1000.0 / 6000.0);
    }

    void enterDoesNotPressOK() {
        frmXYset &dialog = openDialog();
        // The window holds its start values, with all positions at 0. Pressing OK would be refused
        // with a message about equal positions, so an empty message list shows that Return did not
        // reach it.
        QTest::keyClick(field(dialog, 0), Qt::Key_Return);
        QVERIFY(m_services->messages->shown.isEmpty());
        // Cancel would have unloaded the window, so Return has not pressed that button either.
        QVERIFY(frmXYset::instance().isLoaded());
        QVERIFY(dialog.isVisible());
    }
};

// Supplies main() and the QApplication. The class is defined in this .cpp file, so its moc output
// has to be included below.
QTEST_MAIN(TestXYset)
#include "tst_xyset.moc"
