// SPDX-License-Identifier: GPL-3.0-or-later
// Reading value and position texts, and writing a position as the shortest decimal.
#include "model/NumberText.h"

#include <QLocale>
#include <QTest>
#include <cmath>
#include <limits>
#include <optional>

using namespace model;

// Checks the two directions between text and number: reading typed values and positions, and
// writing a float as its shortest decimal. Form and range are tested apart, since isNumberText
// looks at the characters alone while the parse functions also need a value that fits. A separate
// exponent text can be joined to a value text, and a position text written from a float has to
// read back as the same float. The tables in the "_data" slots drive the tests of the same name.
class TestNumberText : public QObject {
    Q_OBJECT

private slots:
    void readsNumber_data();
    void readsNumber();
    void refusesNonNumber_data();
    void refusesNonNumber();
    void refusesOutOfRange_data();
    void refusesOutOfRange();
    void ignoresTheLocale();
    void readsPositionInSinglePrecision_data();
    void readsPositionInSinglePrecision();
    void readsValueWithExponent_data();
    void readsValueWithExponent();
    void refusesBadExponentText_data();
    void refusesBadExponentText();
    void writesShortestFloat_data();
    void writesShortestFloat();
};

// The accepted form is an optional sign, digits, and optionally a point with digits after it.
// White space may surround the number but not split it.
void TestNumberText::readsNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    QTest::addRow("zero") << "0" << 0.0;
    QTest::addRow("integer") << "1455" << 1455.0;
    QTest::addRow("negative") << "-5" << -5.0;
    QTest::addRow("plus sign") << "+7" << 7.0;
    QTest::addRow("leading zeros") << "007" << 7.0;
    QTest::addRow("decimal point") << "2.5" << 2.5;
    QTest::addRow("negative fraction") << "-0.125" << -0.125;
    QTest::addRow("surrounding spaces") << "  12 " << 12.0;
    QTest::addRow("surrounding tab and line end") << "\t3\r\n" << 3.0;
}

void TestNumberText::readsNumber() {
    QFETCH(QString, text);
    QFETCH(double, expected);

    // The form check and the parser are asked about the same text, so that they can't drift apart
    // on what counts as a number.
    QVERIFY(isNumberText(text));
    const std::optional<double> value = parseNumberText(text);
    QVERIFY(value.has_value());
    QCOMPARE(*value, expected);
}

// Each row breaks the form itself, so the form check and both parsers have to refuse it.
void TestNumberText::refusesNonNumber_data() {
    QTest::addColumn<QString>("text");

    QTest::addRow("empty") << "";
    QTest::addRow("only spaces") << "   ";
    QTest::addRow("lone minus") << "-";
    QTest::addRow("minus inside") << "1-2";
    QTest::addRow("trailing minus") << "12-";
    QTest::addRow("two signs") << "--1";
    QTest::addRow("space after the sign") << "- 5";
    QTest::addRow("space inside") << "1 2";
    QTest::addRow("letters") << "abc";
    // A point needs digits on both sides here. The point list reader differs: it takes "1455."
    // because the readout writes numbers that way.
    QTest::addRow("point without decimals") << "1.";
    QTest::addRow("point without integer digits") << ".5";
    QTest::addRow("two points") << "1.2.3";
    QTest::addRow("comma as decimal separator") << "1,5";
    // An exponent is not part of a value text; it is passed as a text of its own to
    // parseScaledNumberText.
    QTest::addRow("exponent letter") << "1E5";
    QTest::addRow("hexadecimal") << "0x10";
    // Qt's own number conversion accepts "inf" and "nan", so the form has to be checked before
    // converting.
    QTest::addRow("infinity") << "inf";
    QTest::addRow("not a number") << "nan";
    // QChar::isDigit is true for full-width digits as well, so the check must compare with 0 to 9
    // directly.
    QTest::addRow("full-width digits") << QStringLiteral("１２");
}

void TestNumberText::refusesNonNumber() {
    QFETCH(QString, text);

    QVERIFY(!isNumberText(text));
    QVERIFY(!parseNumberText(text).has_value());
    QVERIFY(!parseSingleText(text).has_value());
}

void TestNumberText::refusesOutOfRange_data() {
    QTest::addColumn<QString>("text");

    // A number of 400 digits is near 1E400, while the largest double is about 1.8E308.
    QTest::addRow("400 nines") << QString(400, u'9');
    QTest::addRow("negative 400 nines") << QString(u'-' + QString(400, u'9'));
    // This is 1E-401, below the smallest double of about 4.9E-324. It is refused rather than read
    // as 0.
    QTest::addRow("a fraction too small for a double")
        << QString(QStringLiteral("0.") + QString(400, u'0') + u'1');
}

// A caller must not take a good form as proof of a value: the text passes isNumberText, and the
// parser still returns nothing.
void TestNumberText::refusesOutOfRange() {
    QFETCH(QString, text);

    // A number by its form, but it has no double value.
    QVERIFY(isNumberText(text));
    QVERIFY(!parseNumberText(text).has_value());
}

void TestNumberText::ignoresTheLocale() {
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // Both texts are read while German is the default locale, where the comma would be the decimal
    // separator. The checks wait until the saved locale is back, because a failing check leaves
    // the function.
    const std::optional<double> point = parseNumberText(u"2.5");
    const std::optional<double> comma = parseNumberText(u"2,5");
    QLocale::setDefault(saved);

    // Comparing the optionals themselves lets an empty result fail the check without being
    // dereferenced.
    QCOMPARE(point, std::optional<double>(2.5));
    QVERIFY(!comma.has_value());
}

void TestNumberText::readsPositionInSinglePrecision_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("expected");

    QTest::addRow("a click position") << "1455" << 1455.0f;
    QTest::addRow("a half twip") << "1455.5" << 1455.5f;
    // Above 2^24 = 16777216 floats are 2 apart, so 16777217 lies halfway between two of them and
    // goes to the one with the even significand, 16777216.
    QTest::addRow("rounded to the nearest float") << "16777217" << 16777216.0f;
    QTest::addRow("a tenth") << "0.1" << 0.1f;
}

void TestNumberText::readsPositionInSinglePrecision() {
    QFETCH(QString, text);
    QFETCH(float, expected);

    const std::optional<float> value = parseSingleText(text);
    QVERIFY(value.has_value());
    QCOMPARE(*value, expected);
}

// The expected values are doubles as the compiler reads them, so each row asks for the double
// nearest to the combined decimal number.
void TestNumberText::readsValueWithExponent_data() {
    QTest::addColumn<QString>("valueText");
    QTest::addColumn<QString>("exponentText");
    QTest::addColumn<double>("expected");

    QTest::addRow("25 E-1 is 2.5") << "25"
                                   << "E-1" << 2.5;
    // 3 * 10^-1 in double arithmetic would be 0.30000000000000004.
    QTest::addRow("3 E-1 is the double nearest 0.3") << "3"
                                                     << "E-1" << 0.3;
    QTest::addRow("initial exponent text") << "7"
                                           << "E+0" << 7.0;
    // The sign is optional in an exponent text, but the capital E is required.
    QTest::addRow("exponent without sign") << "1"
                                           << "E3" << 1000.0;
    QTest::addRow("negative mantissa") << "-5"
                                       << "E2" << -500.0;
    QTest::addRow("plus-signed mantissa") << "+5"
                                          << "E0" << 5.0;
    // The spaces have to go before the two texts are joined, as " 12 E-2" would not be a number.
    QTest::addRow("spaces around the mantissa") << " 12 "
                                                << "E-2" << 0.12;
    QTest::addRow("fraction with exponent") << "1.5"
                                            << "E1" << 15.0;
    // Zero stays zero under any exponent, so a large exponent alone is no range error.
    QTest::addRow("zero with the largest exponent") << "0"
                                                    << "E300" << 0.0;
    QTest::addRow("the smallest exponent") << "1"
                                           << "E-300" << 1e-300;
}

// The final check uses == because QCOMPARE lets doubles differ by a small relative amount, which
// would let 0.30000000000000004 pass for 0.3.
void TestNumberText::readsValueWithExponent() {
    QFETCH(QString, valueText);
    QFETCH(QString, exponentText);
    QFETCH(double, expected);

    QVERIFY(isExponentText(exponentText));
    const std::optional<double> value = parseScaledNumberText(valueText, exponentText);
    QVERIFY(value.has_value());
    // Exact: the concatenated text is converted once, with no multiplication.
    QVERIFY2(*value == expected, qPrintable(QString::number(*value, 'g', 17)));
}

// The rows fail for three different reasons: the form of the exponent text, the form of the value
// text, or a combined value that has no double.
void TestNumberText::refusesBadExponentText_data() {
    QTest::addColumn<QString>("valueText");
    QTest::addColumn<QString>("exponentText");

    QTest::addRow("empty exponent text") << "1"
                                         << "";
    QTest::addRow("E alone") << "1"
                             << "E";
    QTest::addRow("E and a sign") << "1"
                                  << "E+";
    QTest::addRow("digits without E") << "1"
                                      << "3";
    QTest::addRow("lower-case e") << "1"
                                  << "e3";
    QTest::addRow("fractional exponent") << "1"
                                         << "E1.5";
    QTest::addRow("mantissa not a number") << "1-2"
                                           << "E+0";
    // Each text is fine on its own. Joined they make about 1E312, so the range can be judged only
    // after joining.
    QTest::addRow("beyond the double range") << "999999999999"
                                             << "E300";
    // A value too small for a double is refused here too, and does not become 0.
    QTest::addRow("below the double range") << "1"
                                            << "E-400";
}

void TestNumberText::refusesBadExponentText() {
    QFETCH(QString, valueText);
    QFETCH(QString, exponentText);

    QVERIFY(!parseScaledNumberText(valueText, exponentText).has_value());
}

// The shortest text is the one with the fewest digits that still reads back as the same float,
// written without an exponent at any size.
void TestNumberText::writesShortestFloat_data() {
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("expected");

    QTest::addRow("integer") << 1455.0f << "1455";
    QTest::addRow("half") << 1455.5f << "1455.5";
    QTest::addRow("negative") << -3.0f << "-3";
    QTest::addRow("zero") << 0.0f << "0";
    // The sign of negative zero is dropped. Reading "0" back still passes, because -0.0f and 0.0f
    // compare equal.
    QTest::addRow("negative zero") << -0.0f << "0";
    QTest::addRow("a tenth without binary tail") << 0.1f << "0.1";
    // The float nearest 4/3 is about 1.33333337, and eight digits are enough to tell it from its
    // neighbours.
    QTest::addRow("a twip and a third") << 1.0f + 1.0f / 3.0f << "1.3333334";
    QTest::addRow("large, without exponent") << 1e20f << "100000000000000000000";
    // The largest float is about 3.4028235E38, so eight digits and 31 zeros make its 39 integer
    // digits.
    QTest::addRow("the largest float") << std::numeric_limits<float>::max()
                                       << QString(QStringLiteral("34028235") + QString(31, u'0'));
    // The smallest float is about 1.4E-45, but 1E-45 already reads back as it, so a single digit
    // is enough: 44 zeros and then the 1.
    QTest::addRow("the smallest subnormal float")
        << std::numeric_limits<float>::denorm_min()
        << QString(QStringLiteral("0.") + QString(44, u'0') + u'1');
}

void TestNumberText::writesShortestFloat() {
    QFETCH(float, value);
    QFETCH(QString, expected);

    const QString text = shortestFloatText(value);
    QCOMPARE(text, expected);
    // What a click writes reads back as the same position.
    const std::optional<float> back = parseSingleText(text);
    // The optional is checked first, since dereferencing an empty one is undefined.
    QVERIFY(back.has_value());
    QCOMPARE(*back, value);
}

QTEST_GUILESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
