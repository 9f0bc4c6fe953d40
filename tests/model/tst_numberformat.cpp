// SPDX-License-Identifier: GPL-3.0-or-later
// The readout's number patterns: our formatter and how the format dialog builds a pattern.
#include "model/NumberFormat.h"

#include <QLocale>
#include <QTest>
#include <limits>

using namespace model;

// Runs formatNumber and buildFormatPattern against fixed tables of inputs and expected texts. Qt
// Test pairs each test slot with the slot of the same name plus "_data" and runs it once per row,
// so the two names must stay in step. One test feeds the builder's patterns straight into the
// formatter, which keeps both to the same pattern grammar. The locale test changes the
// process-wide default locale and must put it back for the slots that run after it.
class TestNumberFormat : public QObject {
    Q_OBJECT

private slots:
    void formatsWithPattern_data();
    void formatsWithPattern();
    void refusesAndLeavesOutputUntouched_data();
    void refusesAndLeavesOutputUntouched();
    void ignoresTheLocale();
    void acceptsEveryBuiltPattern();
    void buildsPattern_data();
    void buildsPattern();
};

namespace {

// Stands for runs of zeros too long to write out, both as decimals in a pattern and as digits in
// an expected text.
QString zeros(int n) {
    return QString(n, u'0');
}

} // namespace

// The number of zeros after the point in a pattern is the number of decimals wanted, so "0." asks
// for none. An "E+##" at the end switches to exponent notation.
void TestNumberFormat::formatsWithPattern_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    // Rounding works on 15 significant digits, halves away from zero.
    QTest::addRow("1.005 is a half at 15 digits and rounds up") << 1.005 << "0.00"
                                                                << "1.01";
    // The double nearest 0.075 lies just below it, at 0.07499999999999999722. Rounding that
    // directly would give 0.07; cut to 15 digits first it is exactly 0.075, a half, and goes up.
    QTest::addRow("0.075 rounds up to 0.08") << 0.075 << "0.00"
                                             << "0.08";
    // 2.5 is exact in binary, so this row separates the rule from half-to-even rounding, which
    // would give "2.".
    QTest::addRow("2.5 rounds away from zero") << 2.5 << "0."
                                               << "3.";
    QTest::addRow("-2.5 rounds away from zero") << -2.5 << "0."
                                                << "-3.";
    // The first significant digit sits one place after the last decimal kept, so no digit of the
    // value survives and the carry alone must produce the 1.
    QTest::addRow("0.005 rounds up into the first decimal") << 0.005 << "0.00"
                                                            << "0.01";
    // Rounding happens in one step here: going through 0.005 first would wrongly end at 0.01.
    QTest::addRow("0.0049 rounds down to zero") << 0.0049 << "0.00"
                                                << "0.00";
    // The integer part grows from three digits to four, so its length can't be fixed before
    // rounding.
    QTest::addRow("a carry adds an integer digit") << 999.5 << "0."
                                                   << "1000.";
    QTest::addRow("a carry through the decimals") << 9.999 << "0.00"
                                                  << "10.00";
    // Fifteen threes carry the value, and the last five places are filled with zeros.
    QTest::addRow("one third at 20 decimals") << 1.0 / 3.0 << "0.00000000000000000000"
                                              << "0.33333333333333300000";

    // Fixed notation.
    QTest::addRow("the point is shown without decimals") << 12.3 << "0."
                                                         << "12.";
    QTest::addRow("a leading zero before the point") << 0.5 << "0.0"
                                                     << "0.5";
    QTest::addRow("zero") << 0.0 << "0."
                          << "0.";
    QTest::addRow("every integer digit of 1E20") << 1e20 << "0."
                                                 << "100000000000000000000.";
    // The value has 18 integer digits. The first 15 round from ...345 to ...346 because 678
    // follows, and three zeros keep the magnitude.
    QTest::addRow("zeros beyond 15 significant digits") << 123456789012345678.0 << "0."
                                                        << "123456789012346000.";
    // Printed from its exact binary value, 0.1 would end in 56 at 19 decimals.
    QTest::addRow("0.1 at 19 decimals shows no binary tail") << 0.1 << "0.0000000000000000000"
                                                             << "0.1000000000000000000";
    // 255 is the most decimals a pattern may have; the refusal table holds the row with 256.
    QTest::addRow("255 decimals") << 1.0 << QStringLiteral("0.") + zeros(255)
                                  << QStringLiteral("1.") + zeros(255);
    // The largest double is about 1.7976931348623157E308 and has 309 integer digits: 15
    // significant ones, the last rounded up from 1 to 2, and 294 zeros.
    QTest::addRow("the largest double in full")
        << std::numeric_limits<double>::max() << "0."
        << QStringLiteral("179769313486232") + zeros(294) + u'.';
    QTest::addRow("status example, X") << 2.5 << "0.00"
                                       << "2.50";
    QTest::addRow("a negative value gets a minus sign") << -1455.25 << "0.0"
                                                        << "-1455.3";
    // The sign comes from the value and not from the rounded digits, so -0.4 gives "-0." and not
    // "0.".
    QTest::addRow("a negative value that rounds to zero keeps its sign") << -0.4 << "0."
                                                                         << "-0.";

    // Exponent notation.
    QTest::addRow("1234.5 in exponent notation") << 1234.5 << "0.00E+##"
                                                 << "1.23E+3";
    QTest::addRow("a negative exponent") << 0.00456 << "0.0E+##"
                                         << "4.6E-3";
    // The two hash signs don't limit the exponent to two digits, nor do they pad it, as "E+3" in
    // the rows above shows.
    QTest::addRow("a three-digit exponent") << 1e300 << "0.00E+##"
                                            << "1.00E+300";
    QTest::addRow("a zero exponent is written E+0") << 5.0 << "0.0E+##"
                                                    << "5.0E+0";
    QTest::addRow("zero in exponent notation") << 0.0 << "0.00E+##"
                                               << "0.00E+0";
    // 9.96 rounds to 10.0, which has two digits before the point. It must be brought back to 1.0
    // with the exponent raised from 0 to 1.
    QTest::addRow("rounding carries into the exponent") << 9.96 << "0.0E+##"
                                                        << "1.0E+1";
    QTest::addRow("no decimals in exponent notation") << 1234.5 << "0.E+##"
                                                      << "1.E+3";
    QTest::addRow("status example, Y") << 1234.0 << "0.0E+##"
                                       << "1.2E+3";
    QTest::addRow("a negative value in exponent notation") << -0.00456 << "0.0E+##"
                                                           << "-4.6E-3";
    // The double written as 5e-324 is really about 4.94E-324. The digits must come from that
    // value, not from the shortest text that reads back as it.
    QTest::addRow("the smallest subnormal") << 5e-324 << "0.00E+##"
                                            << "4.94E-324";
    // 1.80E+308 is above the largest double, so the rounded result exists only as text and can't
    // pass through a double again.
    QTest::addRow("rounds up past the largest double") << 1.7976931348590461e308 << "0.00E+##"
                                                       << "1.80E+308";
}

// A row fails either when the formatter refuses the input or when the text differs, as the result
// comes back through the third argument.
void TestNumberFormat::formatsWithPattern() {
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);

    QString out;
    QVERIFY(formatNumber(value, pattern, out));
    QCOMPARE(out, expected);
}

// The first three rows pair a valid pattern with a value that isn't finite, so the value alone
// causes the refusal. The others pair 1.0 with a pattern outside the grammar.
void TestNumberFormat::refusesAndLeavesOutputUntouched_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");

    QTest::addRow("infinity") << std::numeric_limits<double>::infinity() << "0.00";
    QTest::addRow("minus infinity") << -std::numeric_limits<double>::infinity() << "0.0E+##";
    QTest::addRow("NaN") << std::numeric_limits<double>::quiet_NaN() << "0.";
    QTest::addRow("empty pattern") << 1.0 << "";
    QTest::addRow("no point") << 1.0 << "0";
    QTest::addRow("two integer zeros") << 1.0 << "00.0";
    QTest::addRow("a comma for the point") << 1.0 << "0,00";
    // Hash signs belong to the exponent part only; decimals have to be zeros.
    QTest::addRow("hash decimals") << 1.0 << "0.##";
    QTest::addRow("short exponent part") << 1.0 << "0.0E+#";
    QTest::addRow("long exponent part") << 1.0 << "0.0E+###";
    QTest::addRow("lower-case e") << 1.0 << "0.0e+##";
    QTest::addRow("minus in the exponent part") << 1.0 << "0.0E-##";
    // The pattern must match from its first character to its last, so extra text is refused at the
    // end here and at the start in the next row.
    QTest::addRow("text after the pattern") << 1.0 << "0.00E+##x";
    QTest::addRow("a leading space") << 1.0 << " 0.0";
    QTest::addRow("256 decimals") << 1.0 << QStringLiteral("0.") + zeros(256);
}

void TestNumberFormat::refusesAndLeavesOutputUntouched() {
    QFETCH(double, value);
    QFETCH(QString, pattern);

    // A known text stands in the output beforehand, so that clearing it or writing half a result
    // would show up. Callers can then keep displaying the last good text.
    QString out = QStringLiteral("previous");
    QVERIFY(!formatNumber(value, pattern, out));
    QCOMPARE(out, QStringLiteral("previous"));
}

void TestNumberFormat::ignoresTheLocale() {
    // The point list is comma-separated text: a locale comma would split the values.
    const QLocale saved;
    // German uses a comma as decimal separator and a point between thousands, so a formatter that
    // followed the default locale would write neither of the expected texts.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QString fixed;
    QString scientific;
    const bool ok =
        formatNumber(1234.5, u"0.00", fixed) && formatNumber(1234.5, u"0.00E+##", scientific);
    // The locale goes back before the first check, because a failing QVERIFY returns from the
    // function at once and would leave German set for later tests.
    QLocale::setDefault(saved);

    QVERIFY(ok);
    QCOMPARE(fixed, QStringLiteral("1234.50"));
    QCOMPARE(scientific, QStringLiteral("1.23E+3"));
}

// Covers both flags with every decimal count a byte can hold, 512 patterns in all.
void TestNumberFormat::acceptsEveryBuiltPattern() {
    for (int flag = 0; flag <= 1; ++flag) {
        // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would
        // never end.
        for (int decimals = 0; decimals <= 255; ++decimals) {
            const QString pattern = buildFormatPattern(std::uint8_t(flag), std::uint8_t(decimals));
            QString out;
            // -12.5 puts the point at different places, as in "-12.5" and "-1.3E+1", so its
            // position has to be searched for. In "-1.3E+1" the point is at 2 and the E at 4,
            // which leaves one decimal.
            QVERIFY2(formatNumber(-12.5, pattern, out), qPrintable(pattern));
            // One character for each decimal, after the point.
            const qsizetype point = out.indexOf(u'.');
            const qsizetype end = flag == 1 ? out.indexOf(u'E') : out.size();
            QCOMPARE(end - point - 1, qsizetype(decimals));
        }
    }
}

// The columns are int, which keeps the rows plain numbers; the test narrows them to bytes for the
// call.
void TestNumberFormat::buildsPattern_data() {
    QTest::addColumn<int>("exponentFlag");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("expected");

    QTest::addRow("no decimals") << 0 << 0 << "0.";
    QTest::addRow("exponent, no decimals") << 1 << 0 << "0.E+##";
    QTest::addRow("four decimals") << 0 << 4 << "0.0000";
    QTest::addRow("exponent, two decimals") << 1 << 2 << "0.00E+##";
    QTest::addRow("255 decimals") << 0 << 255 << QStringLiteral("0.") + zeros(255);
    // Only flags 0 and 1 name a notation. The empty pattern given for others is one that
    // formatNumber refuses, so an unknown flag ends in a failed format.
    QTest::addRow("flag 2 gives nothing") << 2 << 3 << "";
    QTest::addRow("flag 255 gives nothing") << 255 << 0 << "";
}

void TestNumberFormat::buildsPattern() {
    QFETCH(int, exponentFlag);
    QFETCH(int, decimals);
    QFETCH(QString, expected);

    QCOMPARE(buildFormatPattern(std::uint8_t(exponentFlag), std::uint8_t(decimals)), expected);
}

QTEST_GUILESS_MAIN(TestNumberFormat)
#include "tst_numberformat.moc"
