// SPDX-License-Identifier: GPL-3.0-or-later
// Reading the "X,Y" lines back out of the point list text.
#include "model/PointListLines.h"

#include <QTest>

// Checks how numbers and coordinate pairs are read back from list text at three levels: a single
// number, the pairs of a whole text, and the place of the last line that holds a pair. Apart from
// the whole-list test, each test takes its rows from the _data function of the same name, which Qt
// Test runs first. Number shapes are held to strictly, while a line that does not fit is passed
// over without failing the rest of the text.
class TestPointListLines : public QObject {
    Q_OBJECT

private slots:
    void readsNumber_data();
    void readsNumber();
    void refusesNumber_data();
    void refusesNumber();
    void readsListText();
    void readsEveryLineEnd_data();
    void readsEveryLineEnd();
    void findsTheLastPointLine_data();
    void findsTheLastPointLine();
};

// The accepted shape is an optional minus, digits, a point that must be there even with nothing
// after it, then optionally a capital E with a sign and digits.
void TestPointListLines::readsNumber_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");

    QTest::addRow("no decimals, as the start pattern writes") << "1455." << 1455.0;
    QTest::addRow("decimals") << "12.50" << 12.5;
    QTest::addRow("negative") << "-0.25" << -0.25;
    QTest::addRow("exponent, positive") << "1.23E+3" << 1230.0;
    QTest::addRow("exponent, negative") << "4.6E-3" << 0.0046;
    QTest::addRow("exponent, zero") << "5.0E+0" << 5.0;
    QTest::addRow("exponent without decimals") << "1.E+3" << 1000.0;
    QTest::addRow("three-digit exponent") << "1.00E+300" << 1e300;
    QTest::addRow("negative with exponent") << "-4.6E-3" << -0.0046;
}

void TestPointListLines::readsNumber() {
    QFETCH(QString, text);
    QFETCH(double, value);

    const std::optional<double> read = model::readReadoutNumber(text);
    // This has to come before the value is read: a failing QVERIFY leaves the function, so an
    // empty optional is not dereferenced.
    QVERIFY(read.has_value());
    QCOMPARE(*read, value);
}

void TestPointListLines::refusesNumber_data() {
    QTest::addColumn<QString>("text");

    QTest::addRow("empty") << "";
    QTest::addRow("no decimal point") << "12";
    QTest::addRow("no integer digit") << ".5";
    QTest::addRow("only a point") << ".";
    QTest::addRow("plus sign") << "+1.5";
    QTest::addRow("surrounding space") << " 1.5";
    QTest::addRow("trailing space") << "1.5 ";
    QTest::addRow("comma as decimal separator") << "1,5";
    QTest::addRow("exponent without sign") << "1.2E3";
    QTest::addRow("exponent without digits") << "1.2E+";
    QTest::addRow("lower-case exponent") << "1.2e+3";
    QTest::addRow("text after the number") << "1.5x";
    QTest::addRow("the header") << "X";
    // The shape is right here, but a double ends near 1.8e308, so overflow must give no value
    // rather than infinity.
    QTest::addRow("beyond the double range") << "1.0E+400";
    // Unicode counts these as digits too, so a check such as QChar::isDigit would let them in;
    // only ASCII digits may pass.
    QTest::addRow("full-width digits") << QStringLiteral("１.５");
}

void TestPointListLines::refusesNumber() {
    QFETCH(QString, text);

    QVERIFY(!model::readReadoutNumber(text).has_value());
}

void TestPointListLines::readsListText() {
    const QString text = QStringLiteral("X,Y\r\n"
                                        "1455.,300.\r\n"
                                        "\r\n"
                                        "a note typed by hand\r\n"
                                        "12.50,3.00E+2\r\n"
                                        "1.,2.,3.\r\n"
                                        "1. ,2.\r\n"
                                        "-4.6E-3,-0.5\r\n"
                                        "7.,\r\n"
                                        ",7.\r\n"
                                        "9.,1.0E+999\r\n"
                                        "2010.,975.");
    // Four of the twelve lines count. Besides the header, the blank line and the note, those with
    // three fields, a space before the comma, an empty field or an overflowing number are dropped
    // whole.
    const std::vector<model::PointValues> points = model::readPointLines(text);
    QCOMPARE(points.size(), std::size_t(4));
    QCOMPARE(points[0].x, 1455.0);
    QCOMPARE(points[0].y, 300.0);
    QCOMPARE(points[1].x, 12.5);
    QCOMPARE(points[1].y, 300.0);
    QCOMPARE(points[2].x, -0.0046);
    QCOMPARE(points[2].y, -0.5);
    QCOMPARE(points[3].x, 2010.0);
    QCOMPARE(points[3].y, 975.0);
}

void TestPointListLines::readsEveryLineEnd_data() {
    QTest::addColumn<QString>("text");

    QTest::addRow("CR LF") << "X,Y\r\n1.,2.\r\n3.,4.\r\n";
    QTest::addRow("LF, as a text box gives it") << "X,Y\n1.,2.\n3.,4.\n";
    QTest::addRow("CR alone") << "X,Y\r1.,2.\r3.,4.";
    // Mixed line ends and empty lines in any order must add no points and hide none.
    QTest::addRow("blank lines between") << "\r\n\r\n1.,2.\n\n\r3.,4.";
}

void TestPointListLines::readsEveryLineEnd() {
    QFETCH(QString, text);

    const std::vector<model::PointValues> points = model::readPointLines(text);
    QCOMPARE(points.size(), std::size_t(2));
    QCOMPARE(points[0].x, 1.0);
    QCOMPARE(points[0].y, 2.0);
    QCOMPARE(points[1].x, 3.0);
    QCOMPARE(points[1].y, 4.0);
}

// The two numbers are a half-open range of character positions. In the first row the last pair
// starts at 12, its five characters end at 17, and its CR LF brings the end to 19.
void TestPointListLines::findsTheLastPointLine_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addRow("the last of two, with its line end")
        << QStringLiteral("X,Y\r\n1.,2.\r\n3.,4.\r\n") << 12 << 19;
    QTest::addRow("before a note") << QStringLiteral("X,Y\n1.,2.\nnote\n") << 4 << 10;
    // The range starts at 10, on the CR LF after the first pair, so cutting it out leaves no empty
    // last line.
    QTest::addRow("a last line without its end takes the end before it")
        << QStringLiteral("X,Y\r\n1.,2.\r\n3.,4.") << 10 << 17;
    QTest::addRow("the only line") << QStringLiteral("1.,2.") << 0 << 5;
    QTest::addRow("no point line") << QStringLiteral("X,Y\r\nnote\r\n") << -1 << -1;
    QTest::addRow("empty") << QString() << -1 << -1;
}

void TestPointListLines::findsTheLastPointLine() {
    QFETCH(QString, text);
    QFETCH(int, from);
    QFETCH(int, to);
    const auto line = model::lastPointLine(text);
    // A start of -1 in the table stands for no result, so the positions are compared only when a
    // line was found.
    QCOMPARE(line.has_value(), from >= 0);
    if (line) {
        QCOMPARE(int(line->first), from);
        QCOMPARE(int(line->second), to);
    }
}

QTEST_APPLESS_MAIN(TestPointListLines)
#include "tst_pointlistlines.moc"
