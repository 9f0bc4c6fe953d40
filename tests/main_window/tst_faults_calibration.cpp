// SPDX-License-Identifier: GPL-3.0-or-later
// The fault table for calibrating and reading out: every kind of bad value text, values past
// the double range and bad reference positions are refused by the calibration window with a
// message while it stays open and nothing is stored; and a logarithmic axis read far outside
// its calibrated range says so, once for each cause, without moving the crosshair.
// Everything goes through the real main window and calibration window, by clicks and keys.
#include "MainWindowFixture.h"
#include "dialogs/CalibrationDialog.h"
#include "model/CalibrationRefusal.h"
#include "model/Workspace.h"
#include "support/FakeServices.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <algorithm>

using testing::calibrateEarlier;

namespace {

QString missingText() {
    return model::refusalMessage(model::CalibrationRefusal::MissingInput);
}
QString notANumberText() {
    return model::refusalMessage(model::CalibrationRefusal::NotANumber);
}
QString pastTheRangeText() {
    return model::refusalMessage(model::CalibrationRefusal::Overflow);
}
QString badDifferenceText() {
    return model::refusalMessage(model::CalibrationRefusal::BadDifference);
}
QString logOfZeroText() {
    return model::refusalMessage(model::CalibrationRefusal::LogOfZero);
}

QString indexed(const char *name, int index) {
    return QString::fromLatin1(name) + u'_' + QString::number(index);
}

// What the four reference rows get: a click on the picture (pixels), a value text and a power
// of ten, for rows 0 to 3.
struct Rows {
    QList<QPoint> clicks;
    QStringList values;
    QList<int> exponents;
};

// A calibration that passes every check: X from 300 to 3000 twips, Y from 300 to 2100.
Rows goodRows() {
    return Rows{
        {QPoint(20, 40), QPoint(200, 40), QPoint(60, 20), QPoint(60, 140)},
        {QStringLiteral("1"), QStringLiteral("10"), QStringLiteral("5"), QStringLiteral("2")},
        {0, 0, 0, 0}};
}

Rows withValue(int row, const QString &value, int exponent = 0) {
    Rows rows = goodRows();
    rows.values[row] = value;
    rows.exponents[row] = exponent;
    return rows;
}

Rows withClick(int row, const QPoint &click) {
    Rows rows = goodRows();
    rows.clicks[row] = click;
    return rows;
}

// Only digits, the minus sign, the decimal point and backspace can be typed; anything else
// reaches the field only by pasting.
bool typeable(const QString &text) {
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'-' || c == u'.'; });
}

bool clipboardWorks() {
    const QString probe = QStringLiteral("clipboard probe");
    QApplication::clipboard()->setText(probe);
    return QApplication::clipboard()->text() == probe;
}

QStringList calibrationRows(const model::Workspace &workspace) {
    QStringList texts;
    for (const model::ReferenceRow &row : workspace.referenceRows()) {
        texts << row.valueText << row.positionText << QString::number(row.exponentValue);
    }
    return texts;
}

// The calibration and the last readout texts at one moment.
struct Snapshot {
    model::Calibration calibration;
    QString xText;
    QString yText;
};

Snapshot snapshot(const model::Workspace &workspace) {
    return Snapshot{workspace.calibration(), workspace.readoutX(), workspace.readoutY()};
}

void compareStates(const Snapshot &after, const Snapshot &before) {
    QCOMPARE(after.calibration.xSlope, before.calibration.xSlope);
    QCOMPARE(after.calibration.xIntercept, before.calibration.xIntercept);
    QCOMPARE(after.calibration.ySlope, before.calibration.ySlope);
    QCOMPARE(after.calibration.yIntercept, before.calibration.yIntercept);
    QCOMPARE(after.calibration.xLog, before.calibration.xLog);
    QCOMPARE(after.calibration.yLog, before.calibration.yLog);
    QCOMPARE(after.xText, before.xText);
    QCOMPARE(after.yText, before.yText);
}

} // namespace

Q_DECLARE_METATYPE(Rows)

class FaultsCalibrationTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testing::initMainWindowSuite(); }
    void cleanup() { testing::flushDeletes(); }

    void badCalibrationChangesNothing_data();
    void badCalibrationChangesNothing();
    void readoutFarOutsideLogRange_data();
    void readoutFarOutsideLogRange();
    void readoutFailureIsToldAgainForANewCause_data();
    void readoutFailureIsToldAgainForANewCause();

private:
    // The started main window with a picture to click on and the calibration window open.
    bool openCalibration(testing::StartedMainWindow &window, testing::FakeServices &fakes);
    // Fills the four rows as the user does: select the row, click the picture, replace the
    // value (typed, or pasted when it cannot be typed) and move the exponent bar by keys.
    void enterRows(testing::StartedMainWindow &window, const Rows &rows);
    void setLogarithmic(testing::StartedMainWindow &window, int box, bool on);
    void pressOK(testing::StartedMainWindow &window);
};

bool FaultsCalibrationTest::openCalibration(testing::StartedMainWindow &window,
                                            testing::FakeServices &fakes) {
    if (!testing::exposeAndPaste(fakes, window, testing::testPicture(QSize(400, 300)))) {
        return false;
    }
    window.action(QStringLiteral("calibrationAction"))->trigger();
    return QTest::qWaitForWindowExposed(&*window.calibration());
}

void FaultsCalibrationTest::enterRows(testing::StartedMainWindow &window, const Rows &rows) {
    dialogs::CalibrationDialog &dialog = *window.calibration();
    for (int row = 0; row < 4; ++row) {
        auto *option = dialog.findChild<QRadioButton *>(indexed("rowChoice", row));
        auto *field = dialog.findChild<QLineEdit *>(indexed("valueField", row));
        auto *bar = dialog.findChild<QScrollBar *>(indexed("exponentBar", row));
        auto *exponent = dialog.findChild<QLabel *>(indexed("exponentLabel", row));
        auto *position = dialog.findChild<QLabel *>(indexed("positionLabel", row));
        QVERIFY(option && field && bar && exponent && position);

        QTest::mouseClick(option, Qt::LeftButton);
        QVERIFY(option->isChecked());
        const QPoint click = rows.clicks[row];
        QTest::mouseMove(window.surface(), click);
        QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::NoModifier, click);
        const int twips = int(picture::pixelsToTwips(row < 2 ? click.x() : click.y()));
        QCOMPARE(position->text(), QString::number(twips));

        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QCOMPARE(field->text(), QString());
        const QString value = rows.values[row];
        if (typeable(value)) {
            QTest::keyClicks(field, value);
        } else {
            QApplication::clipboard()->setText(value);
            QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
        }
        QCOMPARE(field->text(), value);

        const int wanted = rows.exponents[row];
        if (wanted == bar->maximum()) {
            QTest::keyClick(bar, Qt::Key_End);
        } else if (wanted == bar->minimum()) {
            QTest::keyClick(bar, Qt::Key_Home);
        } else {
            // The bar's value grows downwards, one step per arrow key.
            for (int steps = 0; bar->value() != wanted && steps <= 2 * bar->maximum(); ++steps) {
                QTest::keyClick(bar, bar->value() < wanted ? Qt::Key_Down : Qt::Key_Up);
            }
        }
        QCOMPARE(bar->value(), wanted);
        // A bar never moved still shows its first caption.
        const QString shown = exponent->text();
        QVERIFY2(shown == u'E' + QString::number(wanted) ||
                     (wanted == 0 && shown == QStringLiteral("E+0")),
                 qPrintable(shown));
    }
}

void FaultsCalibrationTest::setLogarithmic(testing::StartedMainWindow &window, int box, bool on) {
    auto *check = window.calibration()->findChild<QCheckBox *>(
        box == 0 ? QStringLiteral("xLogBox") : QStringLiteral("yLogBox"));
    QVERIFY(check != nullptr);
    if (check->isChecked() != on) {
        QTest::mouseClick(check, Qt::LeftButton);
    }
    QCOMPARE(check->isChecked(), on);
}

void FaultsCalibrationTest::pressOK(testing::StartedMainWindow &window) {
    auto *ok = window.calibration()->findChild<QPushButton *>(QStringLiteral("okButton"));
    QVERIFY(ok != nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    // An accepted calibration is discarded at the next turn of the event loop.
    testing::flushDeletes();
}

void FaultsCalibrationTest::badCalibrationChangesNothing_data() {
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<bool>("xLog");
    QTest::addColumn<bool>("yLog");
    QTest::addColumn<QString>("message");

    // Value texts: a number is an optional sign, digits, and optionally "." and digits.
    QTest::addRow("empty value") << withValue(1, QString()) << false << false << missingText();
    QTest::addRow("lone minus sign")
        << withValue(1, QStringLiteral("-")) << false << false << notANumberText();
    QTest::addRow("minus sign inside (1-2)")
        << withValue(1, QStringLiteral("1-2")) << false << false << notANumberText();
    QTest::addRow("two minus signs")
        << withValue(1, QStringLiteral("--5")) << false << false << notANumberText();
    QTest::addRow("trailing minus sign")
        << withValue(1, QStringLiteral("5-")) << false << false << notANumberText();
    QTest::addRow("letters, pasted")
        << withValue(1, QStringLiteral("abc")) << false << false << notANumberText();
    QTest::addRow("spaces only, pasted")
        << withValue(1, QStringLiteral("  ")) << false << false << notANumberText();
    QTest::addRow("exponent letter, pasted (1e5)")
        << withValue(1, QStringLiteral("1e5")) << false << false << notANumberText();
    QTest::addRow("point without decimals (1.)")
        << withValue(1, QStringLiteral("1.")) << false << false << notANumberText();
    QTest::addRow("point without integer digits (.5)")
        << withValue(1, QStringLiteral(".5")) << false << false << notANumberText();
    QTest::addRow("comma as decimal point, pasted (1,5)")
        << withValue(1, QStringLiteral("1,5")) << false << false << notANumberText();
    QTest::addRow("sign after sign, pasted (+-1)")
        << withValue(1, QStringLiteral("+-1")) << false << false << notANumberText();
    QTest::addRow("full-width digits, pasted")
        << withValue(1, QStringLiteral("１２")) << false << false << notANumberText();
    QTest::addRow("two decimal points (1.2.3)")
        << withValue(1, QStringLiteral("1.2.3")) << false << false << notANumberText();
    QTest::addRow("lone decimal point")
        << withValue(1, QStringLiteral(".")) << false << false << notANumberText();
    QTest::addRow("bad text in the last row")
        << withValue(3, QStringLiteral("-")) << false << false << notANumberText();

    // Past the double range.
    QTest::addRow("999999999999 with E300") << withValue(1, QStringLiteral("999999999999"), 300)
                                            << false << false << pastTheRangeText();
    QTest::addRow("-999999999999 with E300 on the Y axis")
        << withValue(2, QStringLiteral("-999999999999"), 300) << false << false
        << pastTheRangeText();
    QTest::addRow("mantissa of 400 digits")
        << withValue(0, QString(400, u'9')) << false << false << pastTheRangeText();

    // Reference positions.
    QTest::addRow("X positions equal")
        << withClick(1, QPoint(20, 90)) << false << false << badDifferenceText();
    QTest::addRow("X right end left of the left end")
        << withClick(1, QPoint(10, 40)) << false << false << badDifferenceText();
    QTest::addRow("Y positions equal")
        << withClick(3, QPoint(150, 20)) << false << false << badDifferenceText();
    QTest::addRow("Y bottom end above the top end")
        << withClick(3, QPoint(60, 5)) << false << false << badDifferenceText();

    // Logarithmic axes take positive mantissas only.
    QTest::addRow("log X with zero")
        << withValue(0, QStringLiteral("0")) << true << false << logOfZeroText();
    QTest::addRow("log Y with a negative value")
        << withValue(2, QStringLiteral("-5")) << false << true << logOfZeroText();
}

void FaultsCalibrationTest::badCalibrationChangesNothing() {
    QFETCH(Rows, rows);
    QFETCH(bool, xLog);
    QFETCH(bool, yLog);
    QFETCH(QString, message);

    if (!std::all_of(rows.values.cbegin(), rows.values.cend(), typeable) && !clipboardWorks()) {
        QSKIP("no clipboard to paste the text with on this platform");
    }
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    calibrateEarlier(window.workspace());
    QVERIFY(openCalibration(window, fakes));
    enterRows(window, rows);
    if (QTest::currentTestFailed()) {
        return;
    }
    setLogarithmic(window, 0, xLog);
    setLogarithmic(window, 1, yLog);
    const Snapshot stateBefore = snapshot(window.workspace());
    const QStringList rowsBefore = calibrationRows(window.workspace());
    QVERIFY(fakes.messages->shown.isEmpty());

    pressOK(window);

    QCOMPARE(fakes.messages->shown.size(), 1);
    const testing::ShownMessage shown = fakes.messages->shown.first();
    QCOMPARE(shown.text, message);
    QCOMPARE(shown.icon, platform::MsgIcon::Critical);
    QCOMPARE(shown.caption, QStringLiteral("ＸＹ座標入力"));

    // The window stays open with what the user entered, so it can be put right.
    QVERIFY((window.calibration() != nullptr));
    dialogs::CalibrationDialog &dialog = *window.calibration();
    QVERIFY(dialog.isVisible());
    for (int row = 0; row < 4; ++row) {
        QCOMPARE(dialog.findChild<QLineEdit *>(indexed("valueField", row))->text(),
                 rows.values[row]);
    }
    compareStates(snapshot(window.workspace()), stateBefore);
    QCOMPARE(calibrationRows(window.workspace()), rowsBefore);
    QVERIFY(window.window() != nullptr);
    QVERIFY(window->isVisible());
}

void FaultsCalibrationTest::readoutFarOutsideLogRange_data() {
    QTest::addColumn<bool>("xLog");
    QTest::addColumn<bool>("yLog");
    QTest::addColumn<Rows>("rows");
    QTest::addColumn<QPoint>("inside");
    QTest::addColumn<QString>("insideStatus");
    QTest::addColumn<QPoint>("outside");
    QTest::addColumn<QString>("outsideStatus"); // empty: the move must fail

    // Each logarithmic axis spans 1 to 1E300 over 150 twips, so every further 150 twips
    // multiply by another 1E300: far beyond the double range within a few pixels.
    const QList<QPoint> clicks{QPoint(10, 0), QPoint(20, 0), QPoint(0, 10), QPoint(0, 20)};
    const Rows logX{
        clicks,
        {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("0")},
        {0, 300, 0, 0}};
    const Rows logY{
        clicks,
        {QStringLiteral("5"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("1")},
        {0, 0, 300, 0}};
    const Rows logBoth{
        clicks,
        {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")},
        {0, 300, 300, 0}};
    QTest::addRow("log X, pointer far right of the range")
        << true << false << logX << QPoint(10, 12) << QStringLiteral("X=1.  Y=4.")
        << QPoint(300, 12) << QString();
    QTest::addRow("log Y, pointer far above the range")
        << false << true << logY << QPoint(12, 20) << QStringLiteral("X=4.  Y=1.") << QPoint(12, 1)
        << QString();
    QTest::addRow("log X and Y, pointer far outside both")
        << true << true << logBoth << QPoint(10, 20) << QStringLiteral("X=1.  Y=1.")
        << QPoint(300, 1) << QString();
    // Below the range the value only gets tiny: that is a number, shown without a message.
    QTest::addRow("log X, pointer left of the range (no message)")
        << true << false << logX << QPoint(10, 12) << QStringLiteral("X=1.  Y=4.") << QPoint(0, 12)
        << QStringLiteral("X=0.  Y=4.");
}

void FaultsCalibrationTest::readoutFarOutsideLogRange() {
    QFETCH(bool, xLog);
    QFETCH(bool, yLog);
    QFETCH(Rows, rows);
    QFETCH(QPoint, inside);
    QFETCH(QString, insideStatus);
    QFETCH(QPoint, outside);
    QFETCH(QString, outsideStatus);

    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(openCalibration(window, fakes));
    enterRows(window, rows);
    if (QTest::currentTestFailed()) {
        return;
    }
    setLogarithmic(window, 0, xLog);
    setLogarithmic(window, 1, yLog);
    pressOK(window);
    QVERIFY2(fakes.messages->shown.isEmpty(), "the calibration was refused");
    QVERIFY(!(window.calibration() != nullptr));

    window.action(QStringLiteral("crosshairAction"))->trigger();
    auto *status = window.child<QLabel>(QStringLiteral("readoutPanel"));
    mainwindow::PictureSurface *view = window.view();
    QVERIFY(status && view);

    QTest::mouseMove(window.surface(), inside);
    QCOMPARE(status->text(), insideStatus);
    QVERIFY(fakes.messages->shown.isEmpty());
    const QRect horizontalBefore = view->crosshairStrip(Qt::Horizontal);
    const QRect verticalBefore = view->crosshairStrip(Qt::Vertical);
    const Snapshot stateBefore = snapshot(window.workspace());

    QTest::mouseMove(window.surface(), outside);
    QVERIFY(window.window() != nullptr);
    QVERIFY(window->isVisible());
    if (!outsideStatus.isEmpty()) {
        QVERIFY(fakes.messages->shown.isEmpty());
        QCOMPARE(status->text(), outsideStatus);
        return;
    }
    QCOMPARE(fakes.messages->shown.size(), 1);
    const testing::ShownMessage shown = fakes.messages->shown.first();
    QCOMPARE(shown.text, QStringLiteral("桁数オーバー、再設定入力してください"));
    QCOMPARE(shown.icon, platform::MsgIcon::Critical);
    QCOMPARE(shown.caption, QStringLiteral("ＸＹ座標入力のエラー"));
    // The failed move changes nothing else: the crosshair stays and the next click would
    // collect the last good texts; the panel says why it shows no numbers.
    const QString overflow = QStringLiteral("桁数オーバー");
    QCOMPARE(status->text(), overflow);
    QCOMPARE(view->crosshairStrip(Qt::Horizontal), horizontalBefore);
    QCOMPARE(view->crosshairStrip(Qt::Vertical), verticalBefore);
    compareStates(snapshot(window.workspace()), stateBefore);

    // A click there collects nothing: the last good texts belong to another place.
    window.action(QStringLiteral("pointListAction"))->trigger();
    QTRY_VERIFY(testing::isShown(window.pointList()));
    QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::NoModifier, outside);
    QCOMPARE(window.workspace().pointList(), QStringLiteral("X,Y\r\n"));
    QCOMPARE(status->text(), overflow);

    // The box comes once for the cause, however long the pointer stays out there.
    QTest::mouseMove(window.surface(), outside + QPoint(1, 0));
    QCOMPARE(fakes.messages->shown.size(), 1);
    QCOMPARE(status->text(), overflow);

    // Back in range, the readout and the clicks go on as before.
    QTest::mouseMove(window.surface(), inside + QPoint(0, 3));
    QCOMPARE(fakes.messages->shown.size(), 1);
    QVERIFY(status->text().startsWith(QStringLiteral("X=")));
    QVERIFY(view->crosshairStrip(Qt::Horizontal) != horizontalBefore);
    QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::NoModifier, inside + QPoint(0, 3));
    QCOMPARE(window.workspace().pointList(),
             QStringLiteral("X,Y\r\n") + window.workspace().readoutX() + u',' +
                 window.workspace().readoutY() + QStringLiteral("\r\n"));
    // Out again for the same cause: the panel, but no box.
    QTest::mouseMove(window.surface(), outside);
    QCOMPARE(fakes.messages->shown.size(), 1);
    QCOMPARE(status->text(), overflow);
}

void FaultsCalibrationTest::readoutFailureIsToldAgainForANewCause_data() {
    QTest::addColumn<QString>("change");
    QTest::addRow("display format changed") << QStringLiteral("format");
    QTest::addRow("calibrated again") << QStringLiteral("calibration");
}

void FaultsCalibrationTest::readoutFailureIsToldAgainForANewCause() {
    QFETCH(QString, change);
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(openCalibration(window, fakes));
    const QList<QPoint> clicks{QPoint(10, 0), QPoint(20, 0), QPoint(0, 10), QPoint(0, 20)};
    enterRows(window, Rows{clicks,
                           {QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("5"),
                            QStringLiteral("0")},
                           {0, 300, 0, 0}});
    if (QTest::currentTestFailed()) {
        return;
    }
    setLogarithmic(window, 0, true);
    pressOK(window);
    QVERIFY(fakes.messages->shown.isEmpty());
    QTest::mouseMove(window.surface(), QPoint(300, 12));
    QTest::mouseMove(window.surface(), QPoint(301, 12));
    QCOMPARE(fakes.messages->shown.size(), 1);

    if (change == u"format") {
        // One more decimal for Y, through the format window's own bar.
        window.action(QStringLiteral("displayFormatAction"))->trigger();
        auto *bar =
            window.displayFormat()->findChild<QScrollBar *>(QStringLiteral("decimalsBar_1"));
        QVERIFY(bar != nullptr);
        QTest::keyClick(bar, Qt::Key_Down);
        QCOMPARE(window.workspace().liveFormat().y.decimals, 1);
    } else {
        window.action(QStringLiteral("calibrationAction"))->trigger();
        QVERIFY(QTest::qWaitForWindowExposed(&*window.calibration()));
        pressOK(window);
        QVERIFY(!(window.calibration() != nullptr));
    }
    QTest::mouseMove(window.surface(), QPoint(302, 12));
    QCOMPARE(fakes.messages->shown.size(), 2);
    QCOMPARE(fakes.messages->shown.last().text,
             QStringLiteral("桁数オーバー、再設定入力してください"));
    QTest::mouseMove(window.surface(), QPoint(303, 12));
    QCOMPARE(fakes.messages->shown.size(), 2);
}

QTEST_MAIN(FaultsCalibrationTest)
#include "tst_faults_calibration.moc"
