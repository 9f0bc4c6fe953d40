// Axis calibration: the checks and their order, both lines, and what a success stores.
#include "model/Calibrate.h"
#include "model/Readout.h"

#include <QTest>
#include <cmath>
#include <functional>

using namespace mdlset;

using Rows = std::array<ReferenceRow, 4>;
using RowsChange = std::function<void(Rows &)>;
Q_DECLARE_METATYPE(RowsChange)

class TestCalibrate : public QObject {
    Q_OBJECT

private slots:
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
};

namespace {

ReferenceRow row(const QString &value, const QString &exponent, const QString &position,
                 int exponentValue = 0) {
    return ReferenceRow{value, exponent, position, exponentValue};
}

// X: 0 at 1500 and 10 at 7500; Y: 100 at the top (450) and 0 at the bottom (4500).
Rows goodRows() {
    return Rows{row(QStringLiteral("0"), QStringLiteral("E+0"), QStringLiteral("1500")),
                row(QStringLiteral("10"), QStringLiteral("E+0"), QStringLiteral("7500")),
                row(QStringLiteral("100"), QStringLiteral("E+0"), QStringLiteral("450")),
                row(QStringLiteral("0"), QStringLiteral("E+0"), QStringLiteral("4500"))};
}

QString missing() {
    return QStringLiteral("座標及びスケールが未入力です");
}
QString badDifference() {
    return QStringLiteral("X軸座標左右の差、Y軸座標上下の差が不正です");
}
QString logOfZero() {
    return QStringLiteral("対数で０は受け付けません");
}
QString notANumber() {
    return QStringLiteral("数値として読めない入力があります");
}
QString overflow() {
    return QStringLiteral("桁数オーバー、再設定入力してください");
}

CoordinateState sentinelState() {
    CoordinateState state;
    state.XSlope = 1;
    state.XIntercept = 2;
    state.YSlope = 3;
    state.YIntercept = 4;
    state.XLog = 0;
    state.YLog = 1;
    state.XValueText = QStringLiteral("5.");
    state.YValueText = QStringLiteral("6.");
    return state;
}

SettingSlots startSlots() {
    SettingSlots slotStore;
    slotStore.fill(QStringLiteral("0"));
    slotStore[100] = QStringLiteral("X,Y\r\n");
    return slotStore;
}

QString readX(CoordinateState &state, float x, const QString &pattern) {
    const ReadoutOutcome outcome = Readout(x, 0, pattern, pattern, state);
    return outcome.ok ? state.XValueText : QStringLiteral("(failed)");
}

QString readY(CoordinateState &state, float y, const QString &pattern) {
    const ReadoutOutcome outcome = Readout(0, y, pattern, pattern, state);
    return outcome.ok ? state.YValueText : QStringLiteral("(failed)");
}

} // namespace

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
    QTest::addRow("empty value reported before bad positions") << RowsChange([](Rows &r) {
        r[1].positionText = r[0].positionText;
        r[3].valueText.clear();
    }) << false << false << missing();

    // Position differences, taken in single precision.
    QTest::addRow("right end on the left end")
        << RowsChange([](Rows &r) { r[1].positionText = QStringLiteral("1500"); }) << false << false
        << badDifference();
    QTest::addRow("right end left of the left end")
        << RowsChange([](Rows &r) { r[1].positionText = QStringLiteral("1000"); }) << false << false
        << badDifference();
    QTest::addRow("bottom end above the top end")
        << RowsChange([](Rows &r) { r[3].positionText = QStringLiteral("300"); }) << false << false
        << badDifference();
    QTest::addRow("positions equal only in single precision") << RowsChange([](Rows &r) {
        r[0].positionText = QStringLiteral("16777216");
        r[1].positionText = QStringLiteral("16777217");
    }) << false << false << badDifference();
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
    QTest::addRow("logarithmic X with a negative row 1") << RowsChange([](Rows &r) {
        r[0].valueText = QStringLiteral("1");
        r[1].valueText = QStringLiteral("-10");
    }) << true << false << logOfZero();
    QTest::addRow("logarithmic Y with zero in row 3")
        << RowsChange([](Rows &) {}) << false << true << logOfZero();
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
    QTest::addRow("only spaces") << RowsChange([](Rows &r) {
        r[0].valueText = QStringLiteral("  ");
    }) << false << false << notANumber();
    QTest::addRow("unreadable value reported before a logarithm of zero")
        << RowsChange([](Rows &r) { r[3].valueText = QStringLiteral("1-2"); }) << true << false
        << notANumber();
    QTest::addRow("unreadable position")
        << RowsChange([](Rows &r) { r[2].positionText = QStringLiteral("abc"); }) << false << false
        << notANumber();
    QTest::addRow("unreadable exponent text")
        << RowsChange([](Rows &r) { r[1].exponentText = QStringLiteral("E"); }) << false << false
        << notANumber();

    // Values and results outside the double range.
    QTest::addRow("full value beyond the double range") << RowsChange([](Rows &r) {
        r[1].valueText = QStringLiteral("999999999999");
        r[1].exponentText = QStringLiteral("E300");
    }) << false << false << overflow();
    QTest::addRow("full value too small for a double on a logarithmic axis")
        << RowsChange([](Rows &r) {
               r[0].valueText = QStringLiteral("1");
               r[0].exponentText = QStringLiteral("E-400");
               r[1].valueText = QStringLiteral("1");
           })
        << true << false << overflow();
    QTest::addRow("slope beyond the double range") << RowsChange([](Rows &r) {
        r[0].valueText = QStringLiteral("-9");
        r[0].exponentText = QStringLiteral("E307");
        r[1].valueText = QStringLiteral("9");
        r[1].exponentText = QStringLiteral("E307");
        r[0].positionText = QStringLiteral("0");
        r[1].positionText = QStringLiteral("1");
    }) << false << false << overflow();
    QTest::addRow("intercept beyond the double range") << RowsChange([](Rows &r) {
        r[2].valueText = QStringLiteral("0");
        r[2].positionText = QStringLiteral("1000");
        r[3].valueText = QStringLiteral("1");
        r[3].exponentText = QStringLiteral("E308");
        r[3].positionText = QStringLiteral("1001");
    }) << false << false << overflow();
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
    CoordinateState state = sentinelState();
    SettingSlots slotStore = startSlots();

    const CalibrationOutcome outcome = Calibrate(rows, xLog, yLog, state, slotStore);

    QVERIFY(!outcome.ok);
    QCOMPARE(outcome.message, message);
    const CoordinateState before = sentinelState();
    QCOMPARE(state.XSlope, before.XSlope);
    QCOMPARE(state.XIntercept, before.XIntercept);
    QCOMPARE(state.YSlope, before.YSlope);
    QCOMPARE(state.YIntercept, before.YIntercept);
    QCOMPARE(state.XLog, before.XLog);
    QCOMPARE(state.YLog, before.YLog);
    const SettingSlots start = startSlots();
    for (int i = 0; i < SettingSlots::Count; ++i) {
        QCOMPARE(slotStore[i], start[i]);
    }
}

void TestCalibrate::linearXAxis() {
    CoordinateState state;
    SettingSlots slotStore = startSlots();

    const CalibrationOutcome outcome = Calibrate(goodRows(), false, false, state, slotStore);

    QVERIFY(outcome.ok);
    QVERIFY(outcome.message.isEmpty());
    QCOMPARE(state.XSlope, 10.0 / 6000.0);
    QCOMPARE(state.XIntercept, -2.5);
    QCOMPARE(readX(state, 4500, QStringLiteral("0.")), QStringLiteral("5."));
    QCOMPARE(readX(state, 1500, QStringLiteral("0.00")), QStringLiteral("0.00"));
    QCOMPARE(readX(state, 7500, QStringLiteral("0.00")), QStringLiteral("10.00"));
}

void TestCalibrate::logarithmicXAxis() {
    Rows rows = goodRows();
    rows[0] = row(QStringLiteral("1"), QStringLiteral("E0"), QStringLiteral("1500"));
    rows[1] = row(QStringLiteral("1"), QStringLiteral("E3"), QStringLiteral("7500"), 3);
    CoordinateState state;
    SettingSlots slotStore = startSlots();

    QVERIFY(Calibrate(rows, true, false, state, slotStore).ok);

    QCOMPARE(state.XLog, std::uint8_t(1));
    // Halfway reads 10 to the power 1.5.
    QCOMPARE(readX(state, 4500, QStringLiteral("0.00")), QStringLiteral("31.62"));
    QCOMPARE(readX(state, 1500, QStringLiteral("0.00")), QStringLiteral("1.00"));
    QCOMPARE(readX(state, 7500, QStringLiteral("0.00")), QStringLiteral("1000.00"));
}

void TestCalibrate::yAxisGrowsUpwards() {
    CoordinateState state;
    SettingSlots slotStore = startSlots();

    QVERIFY(Calibrate(goodRows(), false, false, state, slotStore).ok);

    // Picture Y grows downwards, the graph's Y upwards.
    QVERIFY(state.YSlope < 0);
    QCOMPARE(readY(state, 4500, QStringLiteral("0.")), QStringLiteral("0."));
    QCOMPARE(readY(state, 450, QStringLiteral("0.")), QStringLiteral("100."));
    QCOMPARE(readY(state, 2475, QStringLiteral("0.0")), QStringLiteral("50.0"));
}

void TestCalibrate::logarithmicYAxis() {
    Rows rows = goodRows();
    rows[2] = row(QStringLiteral("1"), QStringLiteral("E4"), QStringLiteral("450"), 4);
    rows[3] = row(QStringLiteral("1"), QStringLiteral("E+0"), QStringLiteral("4500"));
    CoordinateState state;
    SettingSlots slotStore = startSlots();

    QVERIFY(Calibrate(rows, false, true, state, slotStore).ok);

    QCOMPARE(state.YLog, std::uint8_t(1));
    QCOMPARE(state.XLog, std::uint8_t(0));
    QCOMPARE(readY(state, 2475, QStringLiteral("0.0E+##")), QStringLiteral("1.0E+2"));
    QCOMPARE(readY(state, 450, QStringLiteral("0.")), QStringLiteral("10000."));
}

void TestCalibrate::linesMeetTheirAnchorRows() {
    // Values for which the other anchor would miss by one unit in the last place.
    const Rows rows{row(QStringLiteral("7"), QStringLiteral("E-1"), QStringLiteral("450"), -1),
                    row(QStringLiteral("29"), QStringLiteral("E-1"), QStringLiteral("4500"), -1),
                    row(QStringLiteral("33"), QStringLiteral("E-1"), QStringLiteral("450"), -1),
                    row(QStringLiteral("11"), QStringLiteral("E-1"), QStringLiteral("4500"), -1)};
    CoordinateState state;
    SettingSlots slotStore = startSlots();

    QVERIFY(Calibrate(rows, false, false, state, slotStore).ok);

    // The X line is anchored on the left row, the Y line on the bottom row.
    QVERIFY(state.XIntercept + state.XSlope * 450.0 == 0.7);
    QVERIFY(state.YIntercept + state.YSlope * 4500.0 == 1.1);
}

void TestCalibrate::acceptsNegativeValueOnLinearAxis() {
    Rows rows = goodRows();
    rows[2].valueText = QStringLiteral("-5");
    CoordinateState state;
    SettingSlots slotStore = startSlots();

    QVERIFY(Calibrate(rows, false, false, state, slotStore).ok);
    QCOMPARE(readY(state, 450, QStringLiteral("0.")), QStringLiteral("-5."));
}

void TestCalibrate::readsValueTextFollowedByExponentText() {
    Rows rows = goodRows();
    rows[0] = row(QStringLiteral("25"), QStringLiteral("E-1"), QStringLiteral("0"), -1);
    rows[1] = row(QStringLiteral("3"), QStringLiteral("E2"), QStringLiteral("1000"), 2);
    CoordinateState state;
    SettingSlots slotStore = startSlots();

    QVERIFY(Calibrate(rows, false, false, state, slotStore).ok);
    QCOMPARE(readX(state, 0, QStringLiteral("0.00")), QStringLiteral("2.50"));
    QCOMPARE(readX(state, 1000, QStringLiteral("0.00")), QStringLiteral("300.00"));
}

void TestCalibrate::storesRowsAndFlags() {
    const Rows rows{row(QStringLiteral("1"), QStringLiteral("E-2"), QStringLiteral("1500"), -2),
                    row(QStringLiteral("5"), QStringLiteral("E3"), QStringLiteral("7500.5"), 3),
                    row(QStringLiteral("-5"), QStringLiteral("E+0"), QStringLiteral("450"), 0),
                    row(QStringLiteral("7"), QStringLiteral("E300"), QStringLiteral("4500"), 300)};
    CoordinateState state = sentinelState();
    SettingSlots slotStore = startSlots();

    QVERIFY(Calibrate(rows, true, false, state, slotStore).ok);

    QCOMPARE(state.XLog, std::uint8_t(1));
    QCOMPARE(state.YLog, std::uint8_t(0));
    const QStringList values{QStringLiteral("1"), QStringLiteral("5"), QStringLiteral("-5"),
                             QStringLiteral("7")};
    const QStringList positions{QStringLiteral("1500"), QStringLiteral("7500.5"),
                                QStringLiteral("450"), QStringLiteral("4500")};
    const QStringList exponents{QStringLiteral("-2"), QStringLiteral("3"), QStringLiteral("0"),
                                QStringLiteral("300")};
    for (int j = 0; j < 4; ++j) {
        QCOMPARE(slotStore[10 + j], values[j]);
        QCOMPARE(slotStore[15 + j], positions[j]);
        QCOMPARE(slotStore[20 + j], exponents[j]);
    }
    // No other slot is written, and the readout texts are the readout's.
    for (const int untouched : {0, 4, 9, 14, 19, 24, 99}) {
        QCOMPARE(slotStore[untouched], QStringLiteral("0"));
    }
    QCOMPARE(slotStore[100], QStringLiteral("X,Y\r\n"));
    QCOMPARE(state.XValueText, QStringLiteral("5."));
    QCOMPARE(state.YValueText, QStringLiteral("6."));
}

void TestCalibrate::hasItsTitle() {
    QCOMPARE(calibrateTitle(), QStringLiteral("ＸＹ座標入力"));
}

QTEST_GUILESS_MAIN(TestCalibrate)
#include "tst_calibrate.moc"
