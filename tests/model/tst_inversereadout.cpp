// SPDX-License-Identifier: GPL-3.0-or-later
// The readout run backwards, alone and in a round trip through the readout's own formatting and
// the point list reader.
#include "model/InverseReadout.h"
#include "model/NumberFormat.h"
#include "model/PointListLines.h"

#include <QTest>
#include <cmath>
#include <limits>

using model::AxisLine;

Q_DECLARE_METATYPE(AxisLine)

class TestInverseReadout : public QObject {
    Q_OBJECT

private slots:
    void mapsValue_data();
    void mapsValue();
    void refusesUnmappable_data();
    void refusesUnmappable();
    void mapsBothAxes();
    void roundTripsThroughReadout_data();
    void roundTripsThroughReadout();
};

namespace {

// The readout's own arithmetic for one axis, in the precision it uses.
double readAxis(float position, const AxisLine &axis) {
    // The position is a float but is widened before the multiplication, so only the position
    // itself is limited to single precision. The logarithmic line holds natural logarithms, hence
    // exp.
    const double line = axis.intercept + axis.slope * double(position);
    return axis.logarithmic ? std::exp(line) : line;
}

// Half a unit of the last digit a readout text shows: "12.50" -> 0.005, "1.2E+3" -> 50.
double halfLastUnit(const QString &text) {
    // For "1.2E+3" the point is at 1 and the E at 3, so there is 3 - 1 - 1 = 1 decimal, the power
    // is 3 and the result 0.5 * 10^2 = 50. The text must contain a point, which the readout
    // patterns used here keep even without decimals: "5." gives 0.5.
    const qsizetype point = text.indexOf(u'.');
    const qsizetype exponent = text.indexOf(u'E');
    const qsizetype decimalsEnd = exponent < 0 ? text.size() : exponent;
    const int decimals = int(decimalsEnd - point - 1);
    const int power = exponent < 0 ? 0 : text.mid(exponent + 1).toInt();
    return 0.5 * std::pow(10.0, power - decimals);
}

} // namespace

void TestInverseReadout::mapsValue_data() {
    QTest::addColumn<AxisLine>("axis");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("position");

    QTest::addRow("start state: the value is the position")
        << AxisLine{1, 0, false} << 1455.0 << 1455.0;
    // Backwards the line is (value - intercept) / slope, here (10 + 5) / 0.01 = 1500. In the
    // falling case both parts are negative: (40 - 100) / -0.02 = 3000.
    QTest::addRow("linear with intercept") << AxisLine{0.01, -5, false} << 10.0 << 1500.0;
    QTest::addRow("falling linear axis (y grows downwards)")
        << AxisLine{-0.02, 100, false} << 40.0 << 3000.0;
    QTest::addRow("a negative value on a linear axis") << AxisLine{0.5, 0, false} << -7.5 << -15.0;
    // The logarithm is taken first: ln 100 is 2 ln 10, and divided by ln 10 / 1500 that gives
    // 3000.
    QTest::addRow("logarithmic: e^(a+bx) = 100")
        << AxisLine{std::log(10.0) / 1500.0, 0, true} << 100.0 << 3000.0;
    QTest::addRow("logarithmic: value 1 sits where the line is 0")
        << AxisLine{0.001, -2, true} << 1.0 << 2000.0;
    // ln 0.01 is -2 ln 10, so the position is -3000. Positions left of or above the picture are
    // returned, not refused.
    QTest::addRow("logarithmic: a value below 1")
        << AxisLine{std::log(10.0) / 1500.0, 0, true} << 0.01 << -3000.0;
}

void TestInverseReadout::mapsValue() {
    QFETCH(AxisLine, axis);
    QFETCH(double, value);
    QFETCH(double, position);

    const std::optional<double> mapped = model::positionForValue(value, axis);
    QVERIFY(mapped.has_value());
    // The tolerance is relative for positions beyond 1 and absolute below that, so an expected
    // position near 0 would not demand an exact match.
    QVERIFY2(std::abs(*mapped - position) <= 1e-9 * std::max(1.0, std::abs(position)),
             qPrintable(QString::number(*mapped, 'g', 17)));
}

void TestInverseReadout::refusesUnmappable_data() {
    QTest::addColumn<AxisLine>("axis");
    QTest::addColumn<double>("value");

    const double inf = std::numeric_limits<double>::infinity();
    QTest::addRow("zero on a logarithmic axis") << AxisLine{0.001, 0, true} << 0.0;
    QTest::addRow("negative on a logarithmic axis") << AxisLine{0.001, 0, true} << -3.0;
    // The value equals the intercept, so every position fits and the division would be 0 / 0. A
    // zero slope has to be refused even when the value lies on the line.
    QTest::addRow("zero slope (uncalibrated)") << AxisLine{0, 5, false} << 5.0;
    QTest::addRow("infinite value") << AxisLine{1, 0, false} << inf;
    QTest::addRow("NaN value") << AxisLine{1, 0, false} << std::nan("");
    // Both inputs are finite, but 1e300 / 1e-300 is 1e600. Checking the inputs is not enough; the
    // result must be finite as well.
    QTest::addRow("result beyond the double range") << AxisLine{1e-300, 0, false} << 1e300;
}

void TestInverseReadout::refusesUnmappable() {
    QFETCH(AxisLine, axis);
    QFETCH(double, value);

    QVERIFY(!model::positionForValue(value, axis).has_value());
}

void TestInverseReadout::mapsBothAxes() {
    const AxisLine xAxis{0.01, -5, false};
    // This axis reads 1000 at position 0 and falls by a factor of ten every 1500, so the value 10
    // is at 3000.
    const AxisLine yAxis{-std::log(10.0) / 1500.0, std::log(1000.0), true};
    const std::optional<QPointF> position =
        model::picturePositionForValues(10.0, 10.0, xAxis, yAxis);
    QVERIFY(position.has_value());
    QCOMPARE(position->x(), 1500.0);
    QVERIFY(std::abs(position->y() - 3000.0) < 1e-9);

    // X alone would map to 1500, but -1 has no logarithm. One axis that cannot be mapped refuses
    // the whole point.
    QVERIFY(!model::picturePositionForValues(10.0, -1.0, xAxis, yAxis).has_value());
}

void TestInverseReadout::roundTripsThroughReadout_data() {
    QTest::addColumn<AxisLine>("xAxis");
    QTest::addColumn<AxisLine>("yAxis");
    QTest::addColumn<QString>("xPattern");
    QTest::addColumn<QString>("yPattern");

    QTest::addRow("start state, no decimals")
        << AxisLine{1, 0, false} << AxisLine{1, 0, false} << "0."
        << "0.";
    QTest::addRow("linear, two and three decimals")
        << AxisLine{0.0123, -4.5, false} << AxisLine{-0.0071, 60, false} << "0.00"
        << "0.000";
    // Y starts at 1e5 and falls tenfold every 900 positions. Exponent notation keeps the same
    // number of digits at every size, so the rounding error in positions stays bounded along the
    // axis.
    QTest::addRow("logarithmic Y in exponent notation")
        << AxisLine{0.004, 0, false} << AxisLine{-std::log(10.0) / 900.0, std::log(1e5), true}
        << "0.0"
        << "0.00E+##";
    QTest::addRow("both logarithmic, exponent notation")
        << AxisLine{std::log(10.0) / 1200.0, -std::log(1e3), true}
        << AxisLine{-std::log(10.0) / 1200.0, std::log(1e6), true} << "0.000E+##"
        << "0.0E+##";
}

void TestInverseReadout::roundTripsThroughReadout() {
    QFETCH(AxisLine, xAxis);
    QFETCH(AxisLine, yAxis);
    QFETCH(QString, xPattern);
    QFETCH(QString, yPattern);

    // Positions on and between pixels (the reading position is fractional).
    const float positions[][2] = {{0, 0}, {1455, 300}, {2010.5f, 975.25f}, {7.5f, 5250}};
    for (const auto &xy : positions) {
        QString xText;
        QString yText;
        // The forward half: position to value, value to text, and both texts joined as one line of
        // the point list. The line is then read back and mapped to a position again.
        QVERIFY(model::formatNumber(readAxis(xy[0], xAxis), xPattern, xText));
        QVERIFY(model::formatNumber(readAxis(xy[1], yAxis), yPattern, yText));
        const QString line = xText + u',' + yText;

        const std::optional<model::PointValues> values = model::readPointLine(line);
        QVERIFY2(values.has_value(), qPrintable(line));
        const std::optional<QPointF> back =
            model::picturePositionForValues(values->x, values->y, xAxis, yAxis);
        QVERIFY2(back.has_value(), qPrintable(line));

        // The text keeps the value to half its last digit; that is all the way back can know.
        const auto allowed = [](const AxisLine &axis, double value, const QString &text) {
            // The allowance is a whole last digit turned into positions. With slope 1 and the
            // pattern "0.", h is 0.5 and the result 1 / 1 + 0.001 = 1.001. On a logarithmic axis
            // the spread is a ratio: for "1.0E+2" h is 5, and ln(105 / 95) is about 0.1, roughly
            // 52 positions at 1200 per factor of ten. The max keeps the divisor above zero for a
            // positive value no larger than h.
            const double h = halfLastUnit(text);
            const double valueSpread =
                axis.logarithmic ? std::log((value + h) / std::max(value - h, value * 1e-12))
                                 : 2 * h;
            return valueSpread / std::abs(axis.slope) + 1e-3;
        };
        QVERIFY2(std::abs(back->x() - xy[0]) <= allowed(xAxis, values->x, xText),
                 qPrintable(line + QStringLiteral(" -> x ") + QString::number(back->x())));
        QVERIFY2(std::abs(back->y() - xy[1]) <= allowed(yAxis, values->y, yText),
                 qPrintable(line + QStringLiteral(" -> y ") + QString::number(back->y())));
    }
}

// Nothing here needs an event loop or application object, so the test runs without one.
QTEST_APPLESS_MAIN(TestInverseReadout)
#include "tst_inversereadout.moc"
