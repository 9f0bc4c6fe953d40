// SPDX-License-Identifier: GPL-3.0-or-later
// Axis calibration: the checks and their order, both lines, and what a success stores.
#include "model/Calibrate.h"
#include "model/CalibrationRefusal.h"
#include "model/Readout.h"
#include "model/Workspace.h"

#include <QTest>
#include <cmath>
#include <functional>

using namespace model;

using Rows = ReferenceRows;
using RowsChange = std::function<void(Rows &)>;
// The refusal table keeps each row's edit as a function in its "change" column, and QtTest can
// only store and fetch column types known to the metatype system.
Q_DECLARE_METATYPE(RowsChange)

class TestCalibrate : public QObject {
    Q_OBJECT

private slots:
    // QtTest pairs the two slots by name: the one ending in _data fills the table first, then the
    // other runs once for each row. Renaming one without the other breaks the pair.
    void refusesAndChangesNothing_data();
    void refusesAndChangesNothing();
    void linearXAxis();
    void logarithmicXAxis();
    void yAxisGrowsUpwards();
    void logarithmicYAxis();
    void linesMeetTheirAnchorRows();
    void acceptsNegativeValueOnLinearAxis();
    void readsValueTextFollowedByExponentText();
    void storesRowsAndFlags();
    void hasItsTitle();
    void refusalsSayTheirExactWords_data();
    void refusalsSayTheirExactWords();
};

namespace {

// The exponent text and exponentValue are independent fields, and nothing here derives one from
// the other. Calibration computes with the text: a row with "E-400" and exponentValue 0 is refused
// as out of range. A test that looks at exponentValue must therefore pass it as well.
ReferenceRow row(const QString &value, const QString &exponent, const QString &position,
                 int exponentValue = 0) {
    return ReferenceRow{value, exponent, position, exponentValue};
}

// X: 0 at 1500 and 10 at 7500; Y: 100 at the top (450) and 0 at the bottom (4500).
Rows goodRows() {
    // The index gives the role: 0 is the left end, 1 the right, 2 the top and 3 the bottom. These
    // rows calibrate when both axes are linear. Rows 0 and 3 hold the value 0, so switching either
    // axis to logarithmic makes the same rows a refusal, which several table entries use without
    // any edit.
    return Rows{row(QStringLiteral("0"), QStringLiteral("E+0"), QStringLiteral("1500")),
                row(QStringLiteral("10"), QStringLiteral("E+0"), QStringLiteral("7500")),
                row(QStringLiteral("100"), QStringLiteral("E+0"), QStringLiteral("450")),
                row(QStringLiteral("0"), QStringLiteral("E+0"), QStringLiteral("4500"))};
}

// Refusals are compared by their message text, not by the enum value, so a failing row prints the
// words a user would see. That works because the five kinds have five different texts.
QString missing() {
    return refusalMessage(CalibrationRefusal::MissingInput);
}
QString badDifference() {
    return refusalMessage(CalibrationRefusal::BadDifference);
}
QString logOfZero() {
    return refusalMessage(CalibrationRefusal::LogOfZero);
}
QString notANumber() {
    return refusalMessage(CalibrationRefusal::NotANumber);
}
QString overflow() {
    return refusalMessage(CalibrationRefusal::Overflow);
}

// The four numbers all differ and so do the two flags, so a refused calibration that wrote just
// one field, or swapped the X and Y parts, would show up in the comparison.
Calibration sentinelCalibration() {
    Calibration calibration;
    calibration.xSlope = 1;
    calibration.xIntercept = 2;
    calibration.ySlope = 3;
    calibration.yIntercept = 4;
    calibration.xLog = false;
    calibration.yLog = true;
    return calibration;
}

// A workspace whose last readout texts are "5." and "6." and whose lines are the sentinel's.
void makeSentinel(Workspace &workspace) {
    // The readout has to come before the sentinel is set. With the start calibration position 5
    // reads "5."; under the sentinel's X line it would be 2 + 1 * 5 = 7, and the later checks for
    // "5." and "6." would fail.
    QVERIFY(workspace.readout(5, 6).ok);
    workspace.setCalibration(sentinelCalibration());
}

// Reads one X position through a calibration, with 0 as the Y position and the same pattern for
// both axes. A failed readout becomes "(failed)", which no expected number text equals, so the
// comparison fails and shows why.
QString readX(const Calibration &state, float x, const QString &pattern) {
    ReadoutTexts texts;
    const ReadoutOutcome outcome = readout(x, 0, pattern, pattern, state, texts);
    return outcome.ok ? texts.xText : QStringLiteral("(failed)");
}

// The mirror of readX: the position goes in as Y, X is 0, and the Y text comes back.
QString readY(const Calibration &state, float y, const QString &pattern) {
    ReadoutTexts texts;
    const ReadoutOutcome outcome = readout(0, y, pattern, pattern, state, texts);
    return outcome.ok ? texts.yText : QStringLiteral("(failed)");
}

} // namespace

// Each entry is an edit applied to a fresh copy of goodRows, the two logarithm flags and the
// expected message. Entries with "reported before" in their name hold two faults at once, so the
// message shows which check comes first. Together they fix this order: empty texts, position
// differences, unreadable values, logarithm of a non-positive value.
void TestCalibrate::refusesAndChangesNothing_data() {
    QTest::addColumn<RowsChange>("change");
    QTest::addColumn<bool>("xLog");
    QTest::addColumn<bool>("yLog");
    QTest::addColumn<QString>("message");

    // Missing input.
    QTest::addRow("empty value in row 0")
        << RowsChange([](Rows &r) { r[0].valueText.clear(); }) << false << false << missing();
    QTest::addRow("empty value in row 3")
        << RowsChange([](Rows &r) { r[3].valueText.clear(); }) << false << false << missing();
    QTest::addRow("empty position in row 2")
        << RowsChange([](Rows &r) { r[2].positionText.clear(); }) << false << false << missing();
    // Rows 0 and 1 get the same position, which alone would be a bad difference, and row 3 loses
    // its value. The expected message is the missing one, so all four rows are tested for empty
    // texts before any positions are subtracted.
    QTest::addRow("empty value reported before bad positions") << RowsChange([](Rows &r) {
        r[1].positionText = r[0].positionText;
        r[3].valueText.clear();
    }) << false << false << missing();

    // Position differences, taken in single precision.
    QTest::addRow("right end on the left end")
        << RowsChange([](Rows &r) { r[1].positionText = QStringLiteral("1500"); }) << false << false
        << badDifference();
    // The right position minus the left must be above zero. Here it is 1000 - 1500 = -500, so a
    // check for equal positions alone would not be enough.
    QTest::addRow("right end left of the left end")
        << RowsChange([](Rows &r) { r[1].positionText = QStringLiteral("1000"); }) << false << false
        << badDifference();
    // For Y the bottom position must be the larger one, because picture Y grows downwards. Here
    // bottom minus top is 300 - 450 = -150.
    QTest::addRow("bottom end above the top end")
        << RowsChange([](Rows &r) { r[3].positionText = QStringLiteral("300"); }) << false << false
        << badDifference();
    // 16777216 is 2 to the power 24, where single precision stops holding every whole number.
    // 16777217 rounds to 16777216, so the difference is 0, while double precision would give 1 and
    // let the rows pass.
    QTest::addRow("positions equal only in single precision") << RowsChange([](Rows &r) {
        r[0].positionText = QStringLiteral("16777216");
        r[1].positionText = QStringLiteral("16777217");
    }) << false << false << badDifference();
    // X is logarithmic and row 0 still holds 0, so a logarithm refusal is waiting too. The Y
    // positions, both 450 now, are reported first although the zero is on the other axis.
    QTest::addRow("bad positions reported before a logarithm of zero")
        << RowsChange([](Rows &r) { r[3].positionText = QStringLiteral("450"); }) << true << false
        << badDifference();
    QTest::addRow("bad positions reported before an unreadable value") << RowsChange([](Rows &r) {
        r[1].positionText = QStringLiteral("1500");
        r[2].valueText = QStringLiteral("abc");
    }) << false << false << badDifference();

    // Logarithm of a non-positive mantissa.
    QTest::addRow("logarithmic X with zero in row 0")
        << RowsChange([](Rows &) {}) << true << false << logOfZero();
    // Row 0 becomes 1 so that the zero in goodRows cannot cause the refusal; only the -10 in row 1
    // is left to do it.
    QTest::addRow("logarithmic X with a negative row 1") << RowsChange([](Rows &r) {
        r[0].valueText = QStringLiteral("1");
        r[1].valueText = QStringLiteral("-10");
    }) << true << false << logOfZero();
    // No edit is needed, because row 3 already holds 0. Row 0 holds 0 as well but belongs to the
    // linear X axis, where zero is allowed.
    QTest::addRow("logarithmic Y with zero in row 3")
        << RowsChange([](Rows &) {}) << false << true << logOfZero();
    // Minus zero compares equal to zero and not below it, so the check has to refuse values up to
    // and including zero. Row 3 is set to 1 to keep its own zero from triggering the refusal.
    QTest::addRow("logarithmic Y with minus zero in row 2") << RowsChange([](Rows &r) {
        r[2].valueText = QStringLiteral("-0");
        r[3].valueText = QStringLiteral("1");
    }) << false << true << logOfZero();
    QTest::addRow("the exponent does not rescue a zero mantissa")
        << RowsChange([](Rows &r) { r[0].exponentText = QStringLiteral("E5"); }) << true << false
        << logOfZero();

    // Value texts that are not numbers.
    QTest::addRow("lone minus") << RowsChange([](Rows &r) { r[1].valueText = QStringLiteral("-"); })
                                << false << false << notANumber();
    QTest::addRow("minus inside the number")
        << RowsChange([](Rows &r) { r[2].valueText = QStringLiteral("1-2"); }) << false << false
        << notANumber();
    QTest::addRow("pasted letters")
        << RowsChange([](Rows &r) { r[3].valueText = QStringLiteral("abc"); }) << false << false
        << notANumber();
    // Two spaces are not an empty text, so this passes the check for missing input and is refused
    // only when the value is read as a number.
    QTest::addRow("only spaces") << RowsChange([](Rows &r) {
        r[0].valueText = QStringLiteral("  ");
    }) << false << false << notANumber();
    // The zero under a logarithm is in row 0 and the unreadable text in row 3, yet the unreadable
    // text wins. All four values are therefore read before either axis is tested for its
    // logarithm; checking row by row would report the zero.
    QTest::addRow("unreadable value reported before a logarithm of zero")
        << RowsChange([](Rows &r) { r[3].valueText = QStringLiteral("1-2"); }) << true << false
        << notANumber();
    QTest::addRow("unreadable position")
        << RowsChange([](Rows &r) { r[2].positionText = QStringLiteral("abc"); }) << false << false
        << notANumber();
    // The exponent text is appended to the value text, so this row reads "10E", which has no
    // exponent digits and is not a number.
    QTest::addRow("unreadable exponent text")
        << RowsChange([](Rows &r) { r[1].exponentText = QStringLiteral("E"); }) << false << false
        << notANumber();

    // Values and results outside the double range.
    QTest::addRow("full value beyond the double range") << RowsChange([](Rows &r) {
        // 999999999999 and 1E300 each fit in a double, but joined they are about 1E312, above the
        // largest double of about 1.8E308. The joined text has to be tested, not its halves.
        r[1].valueText = QStringLiteral("999999999999");
        r[1].exponentText = QStringLiteral("E300");
    }) << false << false << overflow();
    QTest::addRow("full value too small for a double on a logarithmic axis")
        << RowsChange([](Rows &r) {
               // 1E-400 is below the smallest double and would end up as 0, whose logarithm is not
               // finite. The mantissa is 1, so the check for a logarithm of zero does not apply
               // and the refusal is the out of range one.
               r[0].valueText = QStringLiteral("1");
               r[0].exponentText = QStringLiteral("E-400");
               r[1].valueText = QStringLiteral("1");
           })
        << true << false << overflow();
    QTest::addRow("slope beyond the double range") << RowsChange([](Rows &r) {
        // Both ends fit in a double, but their difference is 9E307 + 9E307 = 1.8E308, just above
        // the largest double. With positions only 1 apart the division does not bring it back into
        // range.
        r[0].valueText = QStringLiteral("-9");
        r[0].exponentText = QStringLiteral("E307");
        r[1].valueText = QStringLiteral("9");
        r[1].exponentText = QStringLiteral("E307");
        r[0].positionText = QStringLiteral("0");
        r[1].positionText = QStringLiteral("1");
    }) << false << false << overflow();
    QTest::addRow("intercept beyond the double range") << RowsChange([](Rows &r) {
        // The slope still fits: (1E308 - 0) / (1001 - 1000) = 1E308. Carrying that line back to
        // position 0 needs about 1E308 * 1001, near 1E311, so the intercept needs its own range
        // check.
        r[2].valueText = QStringLiteral("0");
        r[2].positionText = QStringLiteral("1000");
        r[3].valueText = QStringLiteral("1");
        r[3].exponentText = QStringLiteral("E308");
        r[3].positionText = QStringLiteral("1001");
    }) << false << false << overflow();
    // Forty nines are about 1E40. A double holds that, but single precision ends near 3.4E38, and
    // positions are read in single precision.
    QTest::addRow("position beyond single precision")
        << RowsChange([](Rows &r) { r[1].positionText = QString(40, u'9'); }) << false << false
        << overflow();
}

void TestCalibrate::refusesAndChangesNothing() {
    QFETCH(RowsChange, change);
    QFETCH(bool, xLog);
    QFETCH(bool, yLog);
    QFETCH(QString, message);

    Rows rows = goodRows();
    change(rows);
    Workspace workspace;
    makeSentinel(workspace);

    // An empty optional means success, so a value here is the reason for the refusal.
    const std::optional<CalibrationRefusal> refusal = workspace.calibrate(rows, xLog, yLog);

    QVERIFY(refusal.has_value());
    QCOMPARE(refusalMessage(*refusal), message);
    // The free function gets the same rows and must refuse them too, so the workspace is not the
    // only place where the rules apply.
    QVERIFY(!calibrate(rows, xLog, yLog).ok());
    const Calibration &state = workspace.calibration();
    const Calibration before = sentinelCalibration();
    QCOMPARE(state.xSlope, before.xSlope);
    QCOMPARE(state.xIntercept, before.xIntercept);
    QCOMPARE(state.ySlope, before.ySlope);
    QCOMPARE(state.yIntercept, before.yIntercept);
    QCOMPARE(state.xLog, before.xLog);
    QCOMPARE(state.yLog, before.yLog);
    // An untouched workspace supplies the expected rows and list texts, so the test does not
    // depend on what the start values are.
    const Workspace start;
    for (std::size_t j = 0; j < 4; ++j) {
        QCOMPARE(workspace.referenceRows()[j].valueText, start.referenceRows()[j].valueText);
        QCOMPARE(workspace.referenceRows()[j].positionText, start.referenceRows()[j].positionText);
        QCOMPARE(workspace.referenceRows()[j].exponentValue,
                 start.referenceRows()[j].exponentValue);
    }
    QCOMPARE(workspace.pointList(), start.pointList());
    QCOMPARE(workspace.keptPointList(), start.keptPointList());
}

void TestCalibrate::linearXAxis() {
    const CalibrationOutcome outcome = calibrate(goodRows(), false, false);

    QVERIFY(outcome.ok());
    QVERIFY(!outcome.refusal.has_value());
    const Calibration &state = outcome.calibration;
    // The slope is (10 - 0) / (7500 - 1500) = 1/600 and the intercept 0 - 1500/600 = -2.5.
    // Position 4500 then gives 7.5 - 2.5 = 5. QCOMPARE allows a tiny relative error on doubles, so
    // these two checks do not ask for equal bits.
    QCOMPARE(state.xSlope, 10.0 / 6000.0);
    QCOMPARE(state.xIntercept, -2.5);
    // The pattern "0." has no decimals but keeps its point, so the expected text is "5." and not
    // "5".
    QCOMPARE(readX(state, 4500, QStringLiteral("0.")), QStringLiteral("5."));
    QCOMPARE(readX(state, 1500, QStringLiteral("0.00")), QStringLiteral("0.00"));
    QCOMPARE(readX(state, 7500, QStringLiteral("0.00")), QStringLiteral("10.00"));
}

void TestCalibrate::logarithmicXAxis() {
    Rows rows = goodRows();
    // Both ends are replaced because the 0 in goodRows would be refused here. On a logarithmic
    // axis the line runs through the logarithms of the values: halfway between 1 and 1000 it reads
    // 31.62, where a line through the values themselves would read 500.50.
    rows[0] = row(QStringLiteral("1"), QStringLiteral("E0"), QStringLiteral("1500"));
    rows[1] = row(QStringLiteral("1"), QStringLiteral("E3"), QStringLiteral("7500"), 3);
    const CalibrationOutcome outcome = calibrate(rows, true, false);
    QVERIFY(outcome.ok());
    const Calibration &state = outcome.calibration;

    QCOMPARE(state.xLog, true);
    // Halfway reads 10 to the power 1.5.
    QCOMPARE(readX(state, 4500, QStringLiteral("0.00")), QStringLiteral("31.62"));
    QCOMPARE(readX(state, 1500, QStringLiteral("0.00")), QStringLiteral("1.00"));
    QCOMPARE(readX(state, 7500, QStringLiteral("0.00")), QStringLiteral("1000.00"));
}

void TestCalibrate::yAxisGrowsUpwards() {
    const CalibrationOutcome outcome = calibrate(goodRows(), false, false);
    QVERIFY(outcome.ok());
    const Calibration &state = outcome.calibration;

    // Picture Y grows downwards, the graph's Y upwards.
    QVERIFY(state.ySlope < 0);
    // The slope is (100 - 0) / (450 - 4500), about -0.0247 for each position. 2475 is the middle
    // of 450 and 4500 and so reads 50.
    QCOMPARE(readY(state, 4500, QStringLiteral("0.")), QStringLiteral("0."));
    QCOMPARE(readY(state, 450, QStringLiteral("0.")), QStringLiteral("100."));
    QCOMPARE(readY(state, 2475, QStringLiteral("0.0")), QStringLiteral("50.0"));
}

void TestCalibrate::logarithmicYAxis() {
    Rows rows = goodRows();
    rows[2] = row(QStringLiteral("1"), QStringLiteral("E4"), QStringLiteral("450"), 4);
    rows[3] = row(QStringLiteral("1"), QStringLiteral("E+0"), QStringLiteral("4500"));
    const CalibrationOutcome outcome = calibrate(rows, false, true);
    QVERIFY(outcome.ok());
    const Calibration &state = outcome.calibration;

    QCOMPARE(state.yLog, true);
    QCOMPARE(state.xLog, false);
    // 2475 is halfway between the ends, so the reading is halfway between 1 and 1E4 in powers of
    // ten, which is 1E2. X stays linear in this test, so its value 0 in row 0 is accepted.
    QCOMPARE(readY(state, 2475, QStringLiteral("0.0E+##")), QStringLiteral("1.0E+2"));
    QCOMPARE(readY(state, 450, QStringLiteral("0.")), QStringLiteral("10000."));
}

void TestCalibrate::linesMeetTheirAnchorRows() {
    // Values for which the other anchor would miss by one unit in the last place.
    const Rows rows{row(QStringLiteral("7"), QStringLiteral("E-1"), QStringLiteral("450"), -1),
                    row(QStringLiteral("29"), QStringLiteral("E-1"), QStringLiteral("4500"), -1),
                    row(QStringLiteral("33"), QStringLiteral("E-1"), QStringLiteral("450"), -1),
                    row(QStringLiteral("11"), QStringLiteral("E-1"), QStringLiteral("4500"), -1)};
    const CalibrationOutcome outcome = calibrate(rows, false, false);
    QVERIFY(outcome.ok());
    const Calibration &state = outcome.calibration;

    // The X line is anchored on the left row, the Y line on the bottom row.
    QVERIFY(state.xIntercept + state.xSlope * 450.0 == 0.7);
    QVERIFY(state.yIntercept + state.ySlope * 4500.0 == 1.1);
}

void TestCalibrate::acceptsNegativeValueOnLinearAxis() {
    Rows rows = goodRows();
    // The top value is now below the bottom value, -5 against 0, so the Y slope turns positive.
    // Only the order of the positions is restricted; the values may rise or fall along an axis.
    rows[2].valueText = QStringLiteral("-5");
    const CalibrationOutcome outcome = calibrate(rows, false, false);
    QVERIFY(outcome.ok());
    const Calibration &state = outcome.calibration;
    QCOMPARE(readY(state, 450, QStringLiteral("0.")), QStringLiteral("-5."));
}

void TestCalibrate::readsValueTextFollowedByExponentText() {
    Rows rows = goodRows();
    // "25" followed by "E-1" is 2.5 and "3" followed by "E2" is 300. The left position "0" is a
    // valid position, not a missing one.
    rows[0] = row(QStringLiteral("25"), QStringLiteral("E-1"), QStringLiteral("0"), -1);
    rows[1] = row(QStringLiteral("3"), QStringLiteral("E2"), QStringLiteral("1000"), 2);
    const CalibrationOutcome outcome = calibrate(rows, false, false);
    QVERIFY(outcome.ok());
    const Calibration &state = outcome.calibration;
    QCOMPARE(readX(state, 0, QStringLiteral("0.00")), QStringLiteral("2.50"));
    QCOMPARE(readX(state, 1000, QStringLiteral("0.00")), QStringLiteral("300.00"));
}

void TestCalibrate::storesRowsAndFlags() {
    // The texts and exponents differ from row to row, so a mixed-up index would be noticed. X is
    // logarithmic and has two positive values, while the -5 in row 2 is allowed because Y is
    // linear. "7500.5" must come back as typed, not rounded.
    const Rows rows{row(QStringLiteral("1"), QStringLiteral("E-2"), QStringLiteral("1500"), -2),
                    row(QStringLiteral("5"), QStringLiteral("E3"), QStringLiteral("7500.5"), 3),
                    row(QStringLiteral("-5"), QStringLiteral("E+0"), QStringLiteral("450"), 0),
                    row(QStringLiteral("7"), QStringLiteral("E300"), QStringLiteral("4500"), 300)};
    Workspace workspace;
    makeSentinel(workspace);

    QVERIFY(!workspace.calibrate(rows, true, false).has_value());
    const Calibration &state = workspace.calibration();

    QCOMPARE(state.xLog, true);
    QCOMPARE(state.yLog, false);
    const QStringList values{QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("-5"),
                             QStringLiteral("7")};
    const QStringList positions{QStringLiteral("1500"), QStringLiteral("7500.5"),
                                QStringLiteral("450"), QStringLiteral("4500")};
    const QStringList exponents{QStringLiteral("-2"), QStringLiteral("3"), QStringLiteral("0"),
                                QStringLiteral("300")};
    for (std::size_t j = 0; j < 4; ++j) {
        QCOMPARE(workspace.referenceRows()[j].valueText, values[int(j)]);
        QCOMPARE(workspace.referenceRows()[j].positionText, positions[int(j)]);
        QCOMPARE(QString::number(workspace.referenceRows()[j].exponentValue), exponents[int(j)]);
    }
    // Nothing else is written, and the readout texts are the readout's.
    const Workspace start;
    // An empty point list is still its header line, ended by a carriage return and a line feed.
    QCOMPARE(workspace.pointList(), QStringLiteral("X,Y\r\n"));
    QCOMPARE(workspace.liveFormat().x, start.liveFormat().x);
    QCOMPARE(workspace.appliedFormat().y, start.appliedFormat().y);
    // These texts come from the readout in makeSentinel. Storing a new calibration does not
    // compute them again; they stay until the next readout.
    QCOMPARE(workspace.readoutX(), QStringLiteral("5."));
    QCOMPARE(workspace.readoutY(), QStringLiteral("6."));
}

void TestCalibrate::hasItsTitle() {
    // The two letters are full-width characters. Typing ASCII X and Y here looks nearly the same
    // but does not compare equal.
    QCOMPARE(calibrationTitle(), QStringLiteral("ＸＹ座標入力"));
}

void TestCalibrate::refusalsSayTheirExactWords_data() {
    QTest::addColumn<CalibrationRefusal>("reason");
    QTest::addColumn<QString>("words");
    QTest::newRow("missing input")
        << CalibrationRefusal::MissingInput << QStringLiteral("座標及びスケールが未入力です");
    QTest::newRow("bad difference") << CalibrationRefusal::BadDifference
                                    << QStringLiteral("X軸座標左右の差、Y軸座標上下の差が不正です");
    // The zero in this text is full-width too, whereas the axis letters in the bad difference text
    // are ASCII. Copy these strings instead of retyping them.
    QTest::newRow("log of zero") << CalibrationRefusal::LogOfZero
                                 << QStringLiteral("対数で０は受け付けません");
    QTest::newRow("not a number") << CalibrationRefusal::NotANumber
                                  << QStringLiteral("数値として読めない入力があります");
    QTest::newRow("overflow") << CalibrationRefusal::Overflow
                              << QStringLiteral("桁数オーバー、再設定入力してください");
}

// The texts live once in the model; this pins the words users and saved screenshots rely on.
void TestCalibrate::refusalsSayTheirExactWords() {
    QFETCH(CalibrationRefusal, reason);
    QFETCH(QString, words);
    QCOMPARE(refusalMessage(reason), words);
}

// The model needs no window, so a QCoreApplication without a GUI platform is enough.
QTEST_GUILESS_MAIN(TestCalibrate)
#include "tst_calibrate.moc"
