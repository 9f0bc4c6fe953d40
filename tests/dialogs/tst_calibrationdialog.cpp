// SPDX-License-Identifier: GPL-3.0-or-later
// The calibration window as the user meets it: its start values, the row looks, the key
// filter, the exponent bars, clicks from the picture, and OK and Cancel.
#include "dialogs/CalibrationDialog.h"
#include "dialogs/DialogTestSupport.h"
#include "model/CalibrationRefusal.h"
#include "model/Workspace.h"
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
#include <algorithm>
#include <cmath>

using testing::child;

namespace {

// Builds the object name of a per-row control from its base name and the row number:
// indexed("valueField", 2) gives "valueField_2". Rows count from 0 to 3.
QString indexed(const char *name, int index) {
    return QString::fromLatin1(name) + u'_' + QString::number(index);
}

// The centre of one arrow of a scroll bar, as the style draws it.
QPoint arrowCentre(QScrollBar &bar, QStyle::SubControl arrow) {
    // The style computes the arrow's rectangle from this option and not from the bar alone, so the
    // bar's orientation, range and position are copied in by hand. An option left at its default
    // orientation would be laid out as a horizontal bar. The result is in the bar's own
    // coordinates, which is what QTest::mouseClick expects.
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
    return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, arrow, &bar).center();
}

// The program's locale for one test, put back when the test ends.
struct LocaleScope {
    // kept is default-constructed before this body runs, so it captures the default locale still
    // in force; only then is the new one set. Copying is deleted because a second destructor would
    // put the locale back a second time. A failed QCOMPARE returns from the test function, and the
    // destructor still restores the locale on that path.
    explicit LocaleScope(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(kept); }
    LocaleScope(const LocaleScope &) = delete;
    LocaleScope &operator=(const LocaleScope &) = delete;
    QLocale kept;
};

} // namespace

// Each test opens the dialog through openDialog(), drives it with mouse, key and picture input,
// and then looks at the widgets, at the messages recorded by the service double and at the
// workspace. The workspace outlives the dialog, so it carries stored rows and the calibration from
// one opening to the next within a test. An accepted or cancelled dialog is dropped by m_dialog,
// and the next openDialog() makes a new one; a refused OK leaves the same dialog in place.
class TestCalibrationDialog : public QObject, protected testing::DialogTestFixture {
    Q_OBJECT

private:
    // Called at the start of endDialogTest(), while the workspace, the services and the owner
    // handed to the dialog still exist.
    void endWindows() override { m_dialog.unload(); }

    // Returns the dialog already held or makes one from the current workspace, so a test that
    // wants particular stored values must set them before calling this. The reference is good only
    // until the dialog finishes and its deferred deletion has run.
    dialogs::CalibrationDialog &openDialog() {
        dialogs::CalibrationDialog &dialog = m_dialog.get();
        dialog.show();
        return dialog;
    }

    QLineEdit *field(dialogs::CalibrationDialog &dialog, int row) {
        return child<QLineEdit>(dialog, indexed("valueField", row));
    }

    // Fills one row as a user would: select it, click on the picture, type the value and set
    // the power of ten.
    void enterRow(dialogs::CalibrationDialog &dialog, int row, float position, const QString &value,
                  int exponent) {
        // The row is selected first because a picture position goes to the selected row, and only
        // that row's field and bar are enabled. The same number is passed as x and y, so the
        // helper serves all four rows: 0 and 1 take x, 2 and 3 take y.
        QTest::mouseClick(child<QRadioButton>(dialog, indexed("rowChoice", row)), Qt::LeftButton);
        dialog.receivePicturePosition(position, position);
        QLineEdit *text = field(dialog, row);
        // The field starts with "0" or a stored value, which must not mix with the typed text.
        // With an empty value nothing is typed, and the field stays empty.
        text->clear();
        QTest::keyClicks(text, value);
        child<QScrollBar>(dialog, indexed("exponentBar", row))->setValue(exponent);
    }

    // An accepted dialog is only scheduled for deletion, so the deletion is carried out here.
    // Afterwards the dialog reference may be used only if OK was refused; tests that expect
    // acceptance go on with m_dialog.exists() and the workspace.
    void pressOK(dialogs::CalibrationDialog &dialog) {
        QTest::mouseClick(child<QPushButton>(dialog, QStringLiteral("okButton")), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

private slots:
    void init() {
        startDialogTest();
        // Exposure is not awaited here; tests that depend on real geometry, activation or a
        // platform window wait for the dialog themselves.
        m_owner->window().show();
    }

    void cleanup() { endDialogTest(); }

    void firstOpeningShowsStartValues() {
        dialogs::CalibrationDialog &dialog = openDialog();
        QCOMPARE(dialog.windowTitle(), QStringLiteral("ＸＹ座標入力"));
        QCOMPARE(dialog.parentWidget(), &m_owner->window());
        // 3750 x 3135 twips, wider only by what the position column needs beyond its 795 twips
        // to show a whole position, and with the same 135 twips right of it.
        QCOMPARE(dialog.height(), 209);
        // At 15 twips to the pixel, 3750 x 3135 twips are 250 x 209 pixels. The position column
        // starts at 188 and is 795 / 15 = 53 wide, with 135 / 15 = 9 to its right: 188 + 53 + 9 =
        // 250. A font that needs a wider column makes the dialog wider by the same amount, so only
        // the lower bound is fixed.
        QVERIFY(dialog.width() >= 250);
        const QLabel *column = child<QLabel>(dialog, indexed("positionLabel", 0));
        QCOMPARE(column->x(), 188);
        QCOMPARE(dialog.width(), std::max(250, column->x() + column->width() + 9));
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(field(dialog, row)->text(), QStringLiteral("0"));
            QCOMPARE(child<QLabel>(dialog, indexed("positionLabel", row))->text(),
                     QStringLiteral("0"));
            QCOMPARE(child<QLabel>(dialog, indexed("exponentLabel", row))->text(),
                     QStringLiteral("E+0"));
            QCOMPARE(child<QRadioButton>(dialog, indexed("rowChoice", row))->isChecked(), row == 0);
        }
        QVERIFY(!child<QCheckBox>(dialog, QStringLiteral("xLogBox"))->isChecked());
        QVERIFY(!child<QCheckBox>(dialog, QStringLiteral("yLogBox"))->isChecked());
        QCOMPARE(child<QPushButton>(dialog, QStringLiteral("cancelButton"))->text(),
                 QStringLiteral("ｷｬﾝｾﾙ"));
    }

    void frameAsksForNoCloseBox() {
        dialogs::CalibrationDialog &dialog = openDialog();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        const Qt::WindowFlags flags = dialog.windowFlags();
        QVERIFY(flags.testFlag(Qt::CustomizeWindowHint));
        QVERIFY(!flags.testFlag(Qt::WindowCloseButtonHint));
        QVERIFY(!flags.testFlag(Qt::WindowSystemMenuHint));
        QVERIFY(!flags.testFlag(Qt::WindowMinMaxButtonsHint));
        // Equal minimum and maximum sizes are how the fixed size shows, whatever width the
        // position column has led to.
        QCOMPARE(dialog.minimumSize(), dialog.maximumSize());
    }

    void loadShowsStoredRows() {
        // A copy of the rows is changed and then stored back, and this happens before openDialog()
        // so that the new dialog finds the values. Each row gets a different value, position and
        // exponent, so rows shown in the wrong order would be noticed.
        model::ReferenceRows rows = workspace().referenceRows();
        const QList<int> exponents{3, 0, -2, 12};
        for (int row = 0; row < 4; ++row) {
            const auto j = static_cast<std::size_t>(row);
            rows[j].valueText = QString::number(row + 1);
            rows[j].positionText = QString::number((row + 1) * 100);
            rows[j].exponentValue = exponents[row];
        }
        workspace().setReferenceRows(rows);
        model::Calibration calibration = workspace().calibration();
        // Only one of the two flags is set, so a dialog that mixed up the X and Y boxes would fail
        // the checks at the end.
        calibration.yLog = true;
        workspace().setCalibration(calibration);
        dialogs::CalibrationDialog &dialog = openDialog();
        // A loaded exponent of 0 reads "E+0", while other positive exponents carry no plus sign: 3
        // reads "E3" and -2 reads "E-2".
        const QStringList shown{QStringLiteral("E3"), QStringLiteral("E+0"), QStringLiteral("E-2"),
                                QStringLiteral("E12")};
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(field(dialog, row)->text(), QString::number(row + 1));
            QCOMPARE(child<QLabel>(dialog, indexed("positionLabel", row))->text(),
                     QString::number((row + 1) * 100));
            QCOMPARE(child<QLabel>(dialog, indexed("exponentLabel", row))->text(), shown[row]);
        }
        QVERIFY(!child<QCheckBox>(dialog, QStringLiteral("xLogBox"))->isChecked());
        QVERIFY(child<QCheckBox>(dialog, QStringLiteral("yLogBox"))->isChecked());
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
        dialogs::CalibrationDialog &dialog = openDialog();
        // Start from another row so the click really changes the selection.
        QTest::mouseClick(child<QRadioButton>(dialog, indexed("rowChoice", (selected + 1) % 4)),
                          Qt::LeftButton);
        QTest::mouseClick(child<QRadioButton>(dialog, indexed("rowChoice", selected)),
                          Qt::LeftButton);
        const QPalette system = QApplication::palette();
        for (int row = 0; row < 4; ++row) {
            const bool on = row == selected;
            QLineEdit *text = field(dialog, row);
            QCOMPARE(text->isEnabled(), on);
            QCOMPARE(child<QScrollBar>(dialog, indexed("exponentBar", row))->isEnabled(), on);
            // The Disabled group is the one a disabled field is painted with, so that is where the
            // look of an unselected row must be set. It is compared with the system's Active
            // colours: the normal field colour for the selected row, the button colour for the
            // others.
            QCOMPARE(text->palette().color(QPalette::Disabled, QPalette::Base),
                     system.color(QPalette::Active, on ? QPalette::Base : QPalette::Button));
            for (const char *label : {"exponentLabel", "positionLabel"}) {
                QLabel *shown = child<QLabel>(dialog, indexed(label, row));
                QCOMPARE(shown->autoFillBackground(), on);
                // A child label paints its own Window colour only when it fills its background, so
                // the colour matters for the selected row alone.
                if (on) {
                    QCOMPARE(shown->palette().color(QPalette::Window),
                             system.color(QPalette::Active, QPalette::HighlightedText));
                }
            }
        }
    }

    // Nothing typed is dropped: a character the number rule does not read stays in the field,
    // where the user sees it and the calibration refuses it, instead of the digits on either
    // side running together ("1,5" into 15, "2.5e3" into 2.53).
    void typedCharactersAreKept_data() {
        // Each row gives the locale, the characters typed and the text expected in the field. Only
        // the comma under de_DE is expected to change, into a point; the same comma under the C
        // locale stays as it is.
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        const QString c = QStringLiteral("C");
        const QString de = QStringLiteral("de_DE");
        QTest::addRow("decimal point kept") << c << QStringLiteral("1.5") << QStringLiteral("1.5");
        QTest::addRow("lone decimal point") << c << QStringLiteral(".") << QStringLiteral(".");
        QTest::addRow("two decimal points kept for the check")
            << c << QStringLiteral("1.2.3") << QStringLiteral("1.2.3");
        QTest::addRow("comma kept where it is no decimal separator")
            << c << QStringLiteral("1,5") << QStringLiteral("1,5");
        QTest::addRow("comma of a comma locale types the point")
            << de << QStringLiteral("12,5") << QStringLiteral("12.5");
        QTest::addRow("point still types itself in a comma locale")
            << de << QStringLiteral("12.5") << QStringLiteral("12.5");
        QTest::addRow("letter kept") << c << QStringLiteral("a") << QStringLiteral("a");
        QTest::addRow("minus in front") << c << QStringLiteral("-12") << QStringLiteral("-12");
        QTest::addRow("minus anywhere") << c << QStringLiteral("1-2") << QStringLiteral("1-2");
        QTest::addRow("exponent letter and plus")
            << c << QStringLiteral("1e+3") << QStringLiteral("1e+3");
        QTest::addRow("exponent form") << c << QStringLiteral("2.5e3") << QStringLiteral("2.5e3");
        QTest::addRow("full-width digit") << c << QStringLiteral("１2") << QStringLiteral("１2");
        QTest::addRow("kana") << c << QStringLiteral("ア1") << QStringLiteral("ア1");
        QTest::addRow("space") << c << QStringLiteral("1 2") << QStringLiteral("1 2");
    }

    void typedCharactersAreKept() {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        // Set before the dialog is made, so the locale is in force both while the widgets are
        // built and while the keys arrive.
        const LocaleScope scope{QLocale(locale)};
        dialogs::CalibrationDialog &dialog = openDialog();
        QLineEdit *text = field(dialog, 0);
        text->clear();
        // One key press per character, as a keyboard delivers them.
        for (const QChar ch : typed) {
            // The character travels as the event's text with no key code. QTest::keyClicks goes
            // through Latin-1, which has no full-width digits or kana.
            QTest::sendKeyEvent(QTest::Click, text, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
        QCOMPARE(text->text(), shown);
    }

    void positionColumnShowsTheWholeValue_data() {
        QTest::addColumn<float>("position");
        QTest::addColumn<QString>("shown");
        // The expected texts are the short decimal forms of single-precision floats, without
        // exponent notation. The last row is the widest case: 1.2345679e-7 is written out as
        // "0.00000012345679", 16 characters against 8 for "799.0517".
        QTest::addRow("four decimals") << 799.0517f << QStringLiteral("799.0517");
        QTest::addRow("five integer digits") << 11538.485f << QStringLiteral("11538.485");
        QTest::addRow("a fifteenth of a twip") << 1.0f / 15 << QStringLiteral("0.06666667");
        QTest::addRow("six integer digits") << 491504.97f << QStringLiteral("491504.97");
        QTest::addRow("a tiny fraction widens the dialog")
            << 1.2345679e-7f << QStringLiteral("0.00000012345679");
    }

    // The position label shows its whole text inside the dialog, however wide the position.
    void positionColumnShowsTheWholeValue() {
        QFETCH(float, position);
        QFETCH(QString, shown);
        dialogs::CalibrationDialog &dialog = openDialog();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        for (int row = 0; row < 4; ++row) {
            QTest::mouseClick(child<QRadioButton>(dialog, indexed("rowChoice", row)),
                              Qt::LeftButton);
            // Passing the same number for x and y makes the expected text the same for the X rows
            // and the Y rows.
            dialog.receivePicturePosition(position, position);
            QLabel *label = child<QLabel>(dialog, indexed("positionLabel", row));
            QCOMPARE(label->text(), shown);
            const int textWidth = label->fontMetrics().horizontalAdvance(shown);
            QVERIFY2(label->contentsRect().width() - label->indent() >= textWidth ||
                         label->contentsRect().width() -
                                 label->fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 >=
                             textWidth,
                     qPrintable(QStringLiteral("%1 px for %2 px")
                                    .arg(label->contentsRect().width())
                                    .arg(textWidth)));
            // right() is the last pixel column inside the label, so being less than the width
            // means the whole label lies within the dialog. This is checked after each row,
            // because a long position may have widened the dialog.
            QVERIFY(label->geometry().right() < dialog.width());
        }
    }

    void backspaceAndPasteStillWork() {
        dialogs::CalibrationDialog &dialog = openDialog();
        QLineEdit *text = field(dialog, 0);
        text->clear();
        QTest::keyClicks(text, QStringLiteral("123"));
        QTest::keyClick(text, Qt::Key_Backspace);
        QCOMPARE(text->text(), QStringLiteral("12"));

        QApplication::clipboard()->setText(QStringLiteral("2.5"));
        // Some platforms give a test no working clipboard. Reading the text back detects that, and
        // the skip comes after the Backspace part so that part is checked everywhere.
        if (QApplication::clipboard()->text() != QStringLiteral("2.5")) {
            QSKIP("no clipboard on this platform");
        }
        text->clear();
        QTest::keyClick(text, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(text->text(), QStringLiteral("2.5"));
    }

    void inputMethodTextIsKept_data() {
        // An input method delivers its text in one commit instead of key by key, so the comma rule
        // must also work inside a longer string: "12,5" committed at once under de_DE becomes
        // "12.5".
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("committed");
        QTest::addColumn<QString>("shown");
        const QString c = QStringLiteral("C");
        QTest::addRow("letter") << c << QStringLiteral("a") << QStringLiteral("a");
        QTest::addRow("digits") << c << QStringLiteral("12") << QStringLiteral("12");
        QTest::addRow("mixed") << c << QStringLiteral("1a-2.") << QStringLiteral("1a-2.");
        QTest::addRow("full-width point") << c << QStringLiteral("1．5") << QStringLiteral("1．5");
        QTest::addRow("full-width digits") << c << QStringLiteral("１２") << QStringLiteral("１２");
        QTest::addRow("comma of a comma locale")
            << QStringLiteral("de_DE") << QStringLiteral("12,5") << QStringLiteral("12.5");
    }

    void inputMethodTextIsKept() {
        QFETCH(QString, locale);
        QFETCH(QString, committed);
        QFETCH(QString, shown);
        const LocaleScope scope{QLocale(locale)};
        dialogs::CalibrationDialog &dialog = openDialog();
        QLineEdit *text = field(dialog, 0);
        text->clear();
        // The event carries only a commit string and no composition text, as when the user
        // confirms finished input.
        QInputMethodEvent commit;
        commit.setCommitString(committed);
        QApplication::sendEvent(text, &commit);
        QCOMPARE(text->text(), shown);
    }

    void exponentBarValueGrowsDownwards_data() {
        QTest::addColumn<int>("downClicks");
        QTest::addColumn<int>("upClicks");
        QTest::addColumn<QString>("shown");
        QTest::addRow("lower arrow three times") << 3 << 0 << QStringLiteral("E3");
        QTest::addRow("upper arrow once") << 0 << 1 << QStringLiteral("E-1");
        // Returning to zero with the bar gives "E0", not the "E+0" that a newly opened dialog
        // shows for an exponent of 0.
        QTest::addRow("down three, up three") << 3 << 3 << QStringLiteral("E0");
    }

    void exponentBarValueGrowsDownwards() {
        QFETCH(int, downClicks);
        QFETCH(int, upClicks);
        QFETCH(QString, shown);
        dialogs::CalibrationDialog &dialog = openDialog();
        // The arrow rectangles are computed from the bar's size, so the dialog must be laid out
        // and on screen before they are used.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Row 0 is selected on opening, so its bar is enabled and takes the clicks without a row
        // being chosen first.
        QScrollBar *bar = child<QScrollBar>(dialog, QStringLiteral("exponentBar_0"));
        for (int i = 0; i < downClicks; ++i) {
            QTest::mouseClick(bar, Qt::LeftButton, {},
                              arrowCentre(*bar, QStyle::SC_ScrollBarAddLine));
        }
        for (int i = 0; i < upClicks; ++i) {
            QTest::mouseClick(bar, Qt::LeftButton, {},
                              arrowCentre(*bar, QStyle::SC_ScrollBarSubLine));
        }
        QCOMPARE(child<QLabel>(dialog, QStringLiteral("exponentLabel_0"))->text(), shown);
    }

    void exponentBarFollowsArrowKeys() {
        dialogs::CalibrationDialog &dialog = openDialog();
        QScrollBar *bar = child<QScrollBar>(dialog, QStringLiteral("exponentBar_0"));
        QLabel *label = child<QLabel>(dialog, QStringLiteral("exponentLabel_0"));
        QTest::keyClick(bar, Qt::Key_Down);
        QTest::keyClick(bar, Qt::Key_Down);
        QCOMPARE(label->text(), QStringLiteral("E2"));
        // Starting from 2, fourteen steps up give 2 - 14 = -12, which also takes the value through
        // zero. End and Home then show the limits of the bar, 300 and -300.
        for (int i = 0; i < 14; ++i) {
            QTest::keyClick(bar, Qt::Key_Up);
        }
        QCOMPARE(label->text(), QStringLiteral("E-12"));
        QTest::keyClick(bar, Qt::Key_End);
        QCOMPARE(label->text(), QStringLiteral("E300"));
        QTest::keyClick(bar, Qt::Key_Home);
        QCOMPARE(label->text(), QStringLiteral("E-300"));
    }

    void tabOrderFollowsTheRows() {
        dialogs::CalibrationDialog &dialog = openDialog();
        QStringList expected;
        // The chain holds three controls for each of four rows and then four more, 16 names in
        // all. tabChain goes by focus policy and not by the enabled state, so the disabled fields
        // and bars of the unselected rows are expected in it too.
        for (int row = 0; row < 4; ++row) {
            expected << indexed("rowChoice", row) << indexed("valueField", row)
                     << indexed("exponentBar", row);
        }
        expected << QStringLiteral("xLogBox") << QStringLiteral("yLogBox")
                 << QStringLiteral("okButton") << QStringLiteral("cancelButton");
        QCOMPARE(testing::tabChain(*child<QWidget>(dialog, expected.first()), expected.size()),
                 expected);
    }

    void pictureClickFillsTheSelectedRow_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("y");
        QTest::addColumn<QString>("shown");
        // x and y differ in each data row, so a position taken from the wrong axis shows up: row 0
        // must show 1455 and not 300, row 2 must show 975 and not 1455.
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
        dialogs::CalibrationDialog &dialog = openDialog();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::mouseClick(child<QRadioButton>(dialog, indexed("rowChoice", row)), Qt::LeftButton);
        // The click happened on the picture, so the main window is the active one.
        m_owner->window().activateWindow();
        // The owner must really be active first; otherwise the later check that the dialog takes
        // activation back could pass without anything having happened.
        QTRY_COMPARE(QApplication::activeWindow(), &m_owner->window());
        dialog.receivePicturePosition(x, y);
        for (int other = 0; other < 4; ++other) {
            // The other three labels must keep their starting "0", which shows that the click
            // reached the selected row only.
            QCOMPARE(child<QLabel>(dialog, indexed("positionLabel", other))->text(),
                     other == row ? shown : QStringLiteral("0"));
        }
        // Activation and focus arrive through the event loop, so both are polled for.
        QTRY_COMPARE(QApplication::activeWindow(), &dialog);
        QTRY_COMPARE(QApplication::focusWidget(), field(dialog, row));
        // What the user types next replaces the row's old value.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("7"));
        // A result of "7", and not "07" or "70", shows that the old text was selected when the
        // field took the focus.
        QCOMPARE(field(dialog, row)->text(), QStringLiteral("7"));
    }

    void okRefusesBadInput_data() {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QList<float>>("positions");
        QTest::addColumn<bool>("xLog");
        QTest::addColumn<bool>("yLog");
        QTest::addColumn<QString>("message");
        // Positions follow the row order: X left, X right, Y top, Y bottom. These are acceptable
        // because the right end lies beyond the left and the bottom has the larger y, as picture
        // coordinates grow downwards.
        const QList<float> good{1500, 7500, 300, 900};
        QTest::addRow("empty value")
            << QStringList{QStringLiteral("1"), QString(), QStringLiteral("1"), QStringLiteral("2")}
            << good << false << false
            << model::refusalMessage(model::CalibrationRefusal::MissingInput);
        // This row has an empty value and equal positions on both axes, and so fixes the
        // precedence: the missing value is the one reported.
        QTest::addRow("empty value before bad positions")
            << QStringList{QString(), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("2")}
            << QList<float>{1500, 1500, 300, 300} << false << false
            << model::refusalMessage(model::CalibrationRefusal::MissingInput);
        QTest::addRow("X positions equal")
            << QStringList{QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("5"),
                           QStringLiteral("0")}
            << QList<float>{1500, 1500, 300, 900} << false << false
            << model::refusalMessage(model::CalibrationRefusal::BadDifference);
        QTest::addRow("Y bottom above top")
            << QStringList{QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("5"),
                           QStringLiteral("0")}
            << QList<float>{1500, 7500, 900, 300} << false << false
            << model::refusalMessage(model::CalibrationRefusal::BadDifference);
        QTest::addRow("log X with zero")
            << QStringList{QStringLiteral("0"), QStringLiteral("10"), QStringLiteral("5"),
                           QStringLiteral("1")}
            << good << true << false << model::refusalMessage(model::CalibrationRefusal::LogOfZero);
        // A negative value on a logarithmic axis is refused with the same message as a zero, since
        // neither has a logarithm.
        QTest::addRow("log Y with negative")
            << QStringList{QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("-5"),
                           QStringLiteral("1")}
            << good << false << true << model::refusalMessage(model::CalibrationRefusal::LogOfZero);
    }

    void okRefusesBadInput() {
        QFETCH(QStringList, values);
        QFETCH(QList<float>, positions);
        QFETCH(bool, xLog);
        QFETCH(bool, yLog);
        QFETCH(QString, message);
        dialogs::CalibrationDialog &dialog = openDialog();
        for (int row = 0; row < 4; ++row) {
            // The rows are filled before the log boxes are set, and the entries are judged
            // together when OK is pressed.
            enterRow(dialog, row, positions[row], values[row], 0);
        }
        child<QCheckBox>(dialog, QStringLiteral("xLogBox"))->setChecked(xLog);
        child<QCheckBox>(dialog, QStringLiteral("yLogBox"))->setChecked(yLog);
        pressOK(dialog);

        // QCOMPARE leaves the test when the count is wrong, so first() below is reached only with
        // exactly one message recorded.
        QCOMPARE(m_services->messages->shown.size(), 1);
        const testing::ShownMessage shown = m_services->messages->shown.first();
        QCOMPARE(shown.text, message);
        QCOMPARE(shown.icon, platform::MsgIcon::Critical);
        QCOMPARE(shown.caption, model::calibrationTitle());
        // The dialog stays open as it was; nothing is stored.
        QVERIFY(m_dialog.exists());
        QVERIFY(dialog.isVisible());
        QCOMPARE(field(dialog, 3)->text(), values[3]);
        // The workspace is new for each test, so texts of "0", exponents of 0, a slope of 1 and an
        // intercept of 0 are its starting state. Any other number would mean that a refused OK had
        // stored part of the input.
        for (const model::ReferenceRow &row : workspace().referenceRows()) {
            QCOMPARE(row.valueText, QStringLiteral("0"));
            QCOMPARE(row.positionText, QStringLiteral("0"));
            QCOMPARE(row.exponentValue, 0);
        }
        QCOMPARE(workspace().calibration().xSlope, 1.0);
        QCOMPARE(workspace().calibration().xIntercept, 0.0);
        QCOMPARE(workspace().calibration().xLog, false);
    }

    // Typed as the user types them, key by key into the field the picture click focused.
    void typedDecimalsCalibrate_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("exponent");
        QTest::addColumn<double>("value"); // the X right end's value; NaN: refused
        // NaN marks the rows where OK must be refused. The test has to recognise it with
        // std::isnan, because NaN compares unequal even to itself.
        const double refused = std::nan("");
        const QString c = QStringLiteral("C");
        const auto row = [](const char *tag, const QString &locale, const QString &typed,
                            const QString &shown, int exponent, double value) {
            // addRow takes a printf format, so the tag is passed as an argument and not as the
            // format itself.
            QTest::addRow("%s", tag) << locale << typed << shown << exponent << value;
        };
        const QString p125 = QStringLiteral("12.5");
        row("12.5", c, p125, p125, 0, 12.5);
        // The expected value is the typed number times the power of ten: 2.5 with E-1 gives 0.25,
        // and in the next row -0.75 with E2 gives -75.
        row("2.5 with E-1", c, QStringLiteral("2.5"), QStringLiteral("2.5"), -1, 0.25);
        row("-0.75 with E2", c, QStringLiteral("-0.75"), QStringLiteral("-0.75"), 2, -75.0);
        row("1.2.3 refused", c, QStringLiteral("1.2.3"), QStringLiteral("1.2.3"), 0, refused);
        row("lone point refused", c, QStringLiteral("."), QStringLiteral("."), 0, refused);
        row("point at the end refused", c, QStringLiteral("12."), QStringLiteral("12."), 0,
            refused);
        row("12,5 in de_DE reads 12.5", QStringLiteral("de_DE"), QStringLiteral("12,5"), p125, 0,
            12.5);
        row("12,5 in the C locale refused", c, QStringLiteral("12,5"), QStringLiteral("12,5"), 0,
            refused);
        row("2.5e3 refused, not 2.53", c, QStringLiteral("2.5e3"), QStringLiteral("2.5e3"), 0,
            refused);
        row("letter refused", c, QStringLiteral("1a"), QStringLiteral("1a"), 0, refused);
    }

    void typedDecimalsCalibrate() {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, exponent);
        QFETCH(double, value);
        const LocaleScope scope{QLocale(locale)};
        dialogs::CalibrationDialog &dialog = openDialog();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        enterRow(dialog, 0, 1500, QStringLiteral("0"), 0);
        // enterRow is not used for this row because it clears the field. Here the picture click
        // moves the focus, and the typed characters have to replace the old "0" by themselves.
        QTest::mouseClick(child<QRadioButton>(dialog, indexed("rowChoice", 1)), Qt::LeftButton);
        dialog.receivePicturePosition(7500, 7500);
        QTRY_COMPARE(QApplication::focusWidget(), field(dialog, 1));
        for (const QChar ch : typed) {
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown,
                                QString(ch), Qt::NoModifier);
        }
        QCOMPARE(field(dialog, 1)->text(), shown);
        child<QScrollBar>(dialog, indexed("exponentBar", 1))->setValue(exponent);
        // The Y rows are filled with acceptable values, as row 0 was, so that the text typed into
        // row 1 is the only possible reason for a refusal.
        enterRow(dialog, 2, 300, QStringLiteral("1"), 0);
        enterRow(dialog, 3, 900, QStringLiteral("0"), 0);
        pressOK(dialog);

        if (std::isnan(value)) {
            QCOMPARE(m_services->messages->shown.size(), 1);
            QCOMPARE(m_services->messages->shown.first().text,
                     QStringLiteral("数値として読めない入力があります"));
            QVERIFY(m_dialog.exists());
            QCOMPARE(workspace().calibration().xSlope, 1.0);
            return;
        }
        QVERIFY(m_services->messages->shown.isEmpty());
        QVERIFY(!m_dialog.exists());
        const model::Calibration &state = workspace().calibration();
        // The left end is 0 at 1500, so the line must give the typed value at 7500. For 12.5 the
        // slope is 12.5 / 6000 and the intercept -3.125, and -3.125 + 15.625 = 12.5.
        QCOMPARE(state.xIntercept + state.xSlope * 7500, value);
        // The text is stored as the field shows it, without the exponent worked in: 2.5 with E-1
        // is kept as "2.5", not "0.25".
        QCOMPARE(workspace().referenceRows()[1].valueText, shown);
    }

    void okWithALoneMinusIsRefused() {
        dialogs::CalibrationDialog &dialog = openDialog();
        enterRow(dialog, 0, 1500, QStringLiteral("-"), 0);
        enterRow(dialog, 1, 7500, QStringLiteral("10"), 0);
        pressOK(dialog);
        QCOMPARE(m_services->messages->shown.size(), 1);
        QCOMPARE(m_services->messages->shown.first().caption, model::calibrationTitle());
        QVERIFY(m_dialog.exists());
        // The stored row still holds its starting "0" and not the "-", so the refusal came before
        // anything was written.
        QCOMPARE(workspace().referenceRows()[0].valueText, QStringLiteral("0"));
    }

    void okCalibratesALinearAxis() {
        dialogs::CalibrationDialog &dialog = openDialog();
        enterRow(dialog, 0, 1500, QStringLiteral("0"), 0);
        enterRow(dialog, 1, 7500, QStringLiteral("10"), 0);
        enterRow(dialog, 2, 300, QStringLiteral("25"), -1);
        enterRow(dialog, 3, 900, QStringLiteral("-5"), 0);
        pressOK(dialog);

        QVERIFY(m_services->messages->shown.isEmpty());
        QVERIFY(!m_dialog.exists());
        // Read from the workspace, because by now the dialog has been deleted.
        const model::Calibration &state = workspace().calibration();
        // The X axis runs from 0 at 1500 to 10 at 7500, a slope of 10 / 6000. The intercept is 0 -
        // 1500 * 10 / 6000 = -2.5, and halfway, at 4500, the value is 7.5 - 2.5 = 5.
        QCOMPARE(state.xSlope, 10.0 / 6000.0);
        QCOMPARE(state.xIntercept, -2.5);
        QCOMPARE(state.xIntercept + state.xSlope * 4500, 5.0);
        // Y from 2.5 at the top (300) to -5 at the bottom (900).
        QCOMPARE(state.yIntercept + state.ySlope * 300, 2.5);
        // Row 2 was typed as 25 with E-1, which makes 2.5. The slope is -7.5 / 600 = -0.0125 and
        // the intercept 6.25, so at 900 the value is 6.25 - 11.25 = -5.
        QCOMPARE(state.yIntercept + state.ySlope * 900, -5.0);
        QCOMPARE(state.xLog, false);
    }

    void okCalibratesALogarithmicAxisAndReopensWithIt() {
        dialogs::CalibrationDialog &dialog = openDialog();
        enterRow(dialog, 0, 1500, QStringLiteral("1"), 0);
        enterRow(dialog, 1, 7500, QStringLiteral("1"), 3);
        enterRow(dialog, 2, 300, QStringLiteral("5"), 0);
        enterRow(dialog, 3, 900, QStringLiteral("1"), 0);
        QTest::mouseClick(child<QCheckBox>(dialog, QStringLiteral("xLogBox")), Qt::LeftButton);
        pressOK(dialog);

        QVERIFY(!m_dialog.exists());
        const model::Calibration &state = workspace().calibration();
        QCOMPARE(state.xLog, true);
        // On a logarithmic axis the line gives the natural logarithm of the value, hence std::exp.
        // The ends are 1 and 1 with E3, or 1000, so the midpoint 4500 gives their geometric mean,
        // 10 to the power 1.5, about 31.6; a linear axis would give 500.5.
        QCOMPARE(std::exp(state.xIntercept + state.xSlope * 4500), std::pow(10.0, 1.5));

        // The first dialog has been deleted, so this is a new one, and what it shows can only come
        // from the workspace.
        dialogs::CalibrationDialog &reopened = openDialog();
        const QStringList values{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("5"),
                                 QStringLiteral("1")};
        const QStringList positions{QStringLiteral("1500"), QStringLiteral("7500"),
                                    QStringLiteral("300"), QStringLiteral("900")};
        for (int row = 0; row < 4; ++row) {
            QCOMPARE(field(reopened, row)->text(), values[row]);
            QCOMPARE(child<QLabel>(reopened, indexed("positionLabel", row))->text(),
                     positions[row]);
            QCOMPARE(child<QLabel>(reopened, indexed("exponentLabel", row))->text(),
                     row == 1 ? QStringLiteral("E3") : QStringLiteral("E+0"));
        }
        QVERIFY(child<QCheckBox>(reopened, QStringLiteral("xLogBox"))->isChecked());
        QVERIFY(!child<QCheckBox>(reopened, QStringLiteral("yLogBox"))->isChecked());
    }

    void cancelDropsTheEntries_data() {
        QTest::addColumn<QString>("how");
        QTest::addRow("cancel button") << QStringLiteral("button");
        QTest::addRow("Esc") << QStringLiteral("Esc");
        // A window manager draws one whatever the frame asks for.
        QTest::addRow("window manager's close box") << QStringLiteral("close box");
    }

    void cancelDropsTheEntries() {
        QFETCH(QString, how);
        dialogs::CalibrationDialog &dialog = openDialog();
        // A calibration is accepted first, so cancelling has stored entries to fall back on that
        // differ from the starting values. Row 1 is stored as 10 with E2 at position 7500.
        enterRow(dialog, 0, 1500, QStringLiteral("0"), 0);
        enterRow(dialog, 1, 7500, QStringLiteral("10"), 2);
        enterRow(dialog, 2, 300, QStringLiteral("5"), 0);
        enterRow(dialog, 3, 900, QStringLiteral("1"), 0);
        pressOK(dialog);
        QVERIFY(!m_dialog.exists());

        dialogs::CalibrationDialog &second = openDialog();
        // Value, position and exponent of row 1 all change, so each of them is shown to be
        // dropped.
        enterRow(second, 1, 9000, QStringLiteral("99"), -4);
        if (how == u"Esc") {
            QTest::keyClick(field(second, 1), Qt::Key_Escape);
        } else if (how == u"close box") {
            // windowHandle() is null until the platform window has been created, so the dialog
            // must be on screen first.
            QVERIFY(QTest::qWaitForWindowExposed(&second));
            // The platform window's close is what the window manager's close box does.
            second.windowHandle()->close();
        } else {
            QTest::mouseClick(child<QPushButton>(second, QStringLiteral("cancelButton")),
                              Qt::LeftButton);
        }
        // This must be checked before the deferred deletion runs in the next statement, as second
        // no longer exists after it.
        QVERIFY(!second.isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!m_dialog.exists());

        dialogs::CalibrationDialog &third = openDialog();
        QCOMPARE(field(third, 1)->text(), QStringLiteral("10"));
        QCOMPARE(child<QLabel>(third, QStringLiteral("positionLabel_1"))->text(),
                 QStringLiteral("7500"));
        QCOMPARE(child<QLabel>(third, QStringLiteral("exponentLabel_1"))->text(),
                 QStringLiteral("E2"));
        // The slope still belongs to the accepted entries: 0 at 1500 and 10 with E2, or 1000, at
        // 7500.
        QCOMPARE(workspace().calibration().xSlope, 1000.0 / 6000.0);
    }

    void enterDoesNotPressOK() {
        dialogs::CalibrationDialog &dialog = openDialog();
        QTest::keyClick(field(dialog, 0), Qt::Key_Return);
        // With the starting values, OK would either put up a message or accept and close the
        // dialog. No message, together with a dialog that is still held and visible, rules out
        // both.
        QVERIFY(m_services->messages->shown.isEmpty());
        QVERIFY(m_dialog.exists());
        QVERIFY(dialog.isVisible());
    }

private:
    // The lambda reads the workspace, the services and the owner each time a dialog is made, not
    // when the test object is constructed; startDialogTest() has not filled them at that point and
    // replaces them for each test.
    testing::HeldWindow<dialogs::CalibrationDialog> m_dialog{
        [this] {
            return new dialogs::CalibrationDialog(workspace(), services(), &m_owner->window());
        },
        testing::HeldWindow<dialogs::CalibrationDialog>::Discard};
};

QTEST_MAIN(TestCalibrationDialog)
#include "tst_calibrationdialog.moc"
