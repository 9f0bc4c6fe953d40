// SPDX-License-Identifier: GPL-3.0-or-later
// The readout of a pointer position: both values, their texts and the status line.
#include "model/NumberFormat.h"
#include "model/Readout.h"

#include <QTest>
#include <cmath>
#include <limits>

using namespace model;

// Checks how a pointer position becomes two value texts and a status line. Each axis multiplies
// the position by its slope and adds its intercept, a logarithmic axis then raises e to that
// result, and the axis's pattern turns the value into text. When either axis fails, the call
// reports it with an empty status line and leaves the texts of the previous good call in place.
// The tables therefore vary the calibration and patterns, and the failure test makes a good call
// first.
class TestReadout : public QObject {
    Q_OBJECT

private slots:
    void readsPosition_data();
    void readsPosition();
    void failureKeepsPreviousTexts_data();
    void failureKeepsPreviousTexts();
    void hasItsErrorMessage();
};

namespace {

// The calibration of one axis, so that a table row can state it in braces. For a logarithmic axis,
// slope and intercept apply to the natural logarithm of the value.
struct Line {
    double slope;
    double intercept;
    bool logarithmic;
};

Calibration stateWith(Line x, Line y) {
    Calibration state;
    state.xSlope = x.slope;
    state.xIntercept = x.intercept;
    state.xLog = x.logarithmic;
    state.ySlope = y.slope;
    state.yIntercept = y.intercept;
    state.yLog = y.logarithmic;
    return state;
}

// With slope 1 and intercept 0 the value is the position itself.
const Line raw{1, 0, false};

} // namespace

// Qt Test keeps table cells as meta-type values, so the type has to be declared before it can be
// used as a column.
Q_DECLARE_METATYPE(Calibration)

void TestReadout::readsPosition_data() {
    QTest::addColumn<Calibration>("state");
    QTest::addColumn<float>("x");
    QTest::addColumn<float>("y");
    QTest::addColumn<QString>("xPattern");
    QTest::addColumn<QString>("yPattern");
    QTest::addColumn<QString>("statusLine");

    QTest::addRow("start state shows the raw position")
        << stateWith(raw, raw) << 1455.0f << 300.0f << "0."
        << "0."
        << "X=1455.  Y=300.";
    // A slope of 0 makes the value equal to the intercept at any position, which lets a row choose
    // the value directly.
    QTest::addRow("decimals for X, exponent notation for Y")
        << stateWith({0, 2.5, false}, {0, 1234, false}) << 0.0f << 0.0f << "0.00"
        << "0.0E+##"
        << "X=2.50  Y=1.2E+3";
    QTest::addRow("a half-twip position") << stateWith(raw, raw) << 1455.5f << 0.0f << "0.0"
                                          << "0."
                                          << "X=1455.5  Y=0.";
    // X is 4500 * 10 / 6000 - 2.5 = 5, and Y is 100 - 4500 / 45 = 0.
    QTest::addRow("a calibrated linear line")
        << stateWith({10.0 / 6000.0, -2.5, false}, {-1.0 / 45.0, 100, false}) << 4500.0f << 4500.0f
        << "0."
        << "0.00"
        << "X=5.  Y=0.00";
    // Y is -0.4, which rounds to zero without decimals but keeps its minus sign.
    QTest::addRow("negative values")
        << stateWith({-1, 0, false}, {0, -0.4, false}) << 3.0f << 0.0f << "0."
        << "0."
        << "X=-3.  Y=-0.";
    // The exponent is 2000 * ln(10) / 1000 = 2 * ln(10), and e to that power is 100.
    QTest::addRow("logarithmic X")
        << stateWith({std::log(10.0) / 1000, 0, true}, raw) << 2000.0f << 7.0f << "0.00"
        << "0."
        << "X=100.00  Y=7.";
    QTest::addRow("logarithmic Y")
        << stateWith(raw, {0, std::log(1000.0), true}) << 1.0f << 123.0f << "0."
        << "0.0E+##"
        << "X=1.  Y=1.0E+3";
    // The negative slope gives -3 * ln(10), so the value is 0.001.
    QTest::addRow("logarithmic X below one")
        << stateWith({-std::log(10.0) / 1000, 0, true}, raw) << 3000.0f << 0.0f << "0.0E+##"
        << "0."
        << "X=1.0E-3  Y=0.";
}

void TestReadout::readsPosition() {
    QFETCH(Calibration, state);
    QFETCH(float, x);
    QFETCH(float, y);
    QFETCH(QString, xPattern);
    QFETCH(QString, yPattern);
    QFETCH(QString, statusLine);

    ReadoutTexts texts;
    const ReadoutOutcome outcome = readout(x, y, xPattern, yPattern, state, texts);

    QVERIFY(outcome.ok);
    QCOMPARE(outcome.statusLine, statusLine);
    // The status line has to be made of the same two texts that are handed out, with two spaces
    // between them.
    QCOMPARE(QStringLiteral("X=") + texts.xText + QStringLiteral("  Y=") + texts.yText, statusLine);
}

// The rows fail at the position 1500, 1500 used by the test. Some give a value that is not finite,
// the others a pattern the formatter refuses.
void TestReadout::failureKeepsPreviousTexts_data() {
    QTest::addColumn<Calibration>("state");
    QTest::addColumn<QString>("xPattern");
    QTest::addColumn<QString>("yPattern");

    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // e^1000 is beyond the double range.
    QTest::addRow("logarithmic Y overflows") << stateWith(raw, {0, 1000, true}) << "0."
                                             << "0.";
    // With slope 1 the value is e^1500, which overflows to infinity.
    QTest::addRow("logarithmic X overflows") << stateWith({1, 0, true}, raw) << "0.00E+##"
                                             << "0.";
    QTest::addRow("infinite slope") << stateWith({inf, 0, false}, raw) << "0."
                                    << "0.";
    QTest::addRow("NaN intercept") << stateWith(raw, {1, nan, false}) << "0."
                                   << "0.";
    QTest::addRow("X pattern that cannot be produced") << stateWith(raw, raw) << "0.0E"
                                                       << "0.";
    // X succeeds here and only Y fails. The X text must still stay as it was, so both texts may be
    // stored only after both axes have succeeded.
    QTest::addRow("empty Y pattern from an unknown flag")
        << stateWith(raw, raw) << "0." << buildFormatPattern(2, 0);
}

void TestReadout::failureKeepsPreviousTexts() {
    QFETCH(Calibration, state);
    QFETCH(QString, xPattern);
    QFETCH(QString, yPattern);

    // GIVEN a good readout on a sane line
    ReadoutTexts texts;
    // This call leaves "12." and "7." behind, texts that differ from anything position 1500 would
    // give.
    QVERIFY(
        readout(12, 7, QStringLiteral("0."), QStringLiteral("0."), stateWith(raw, raw), texts).ok);

    // WHEN the next move fails
    const ReadoutOutcome outcome = readout(1500, 1500, xPattern, yPattern, state, texts);

    // THEN the failure is reported and the texts of the good move stay
    QVERIFY(!outcome.ok);
    QVERIFY(outcome.statusLine.isEmpty());
    QCOMPARE(texts.xText, QStringLiteral("12."));
    QCOMPARE(texts.yText, QStringLiteral("7."));
}

// The comparison is exact, character for character. The X and Y in the title are full-width
// letters, so ASCII ones would not match.
void TestReadout::hasItsErrorMessage() {
    QCOMPARE(readoutErrorText(), QStringLiteral("桁数オーバー、再設定入力してください"));
    QCOMPARE(readoutErrorTitle(), QStringLiteral("ＸＹ座標入力のエラー"));
}

QTEST_GUILESS_MAIN(TestReadout)
#include "tst_readout.moc"
