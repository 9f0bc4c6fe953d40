// SPDX-License-Identifier: GPL-3.0-or-later
// Replays the inputs that once broke the fuzz targets of the number texts, the calibration and
// the formatter (tests/data/fuzz/model): "text-*" as UTF-8 row texts, "format-*" as a pattern
// choice and a double. Each must now keep the invariants the targets check.
#include "model/Calibrate.h"
#include "model/NumberFormat.h"
#include "model/NumberText.h"
#include "model/Workspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <cmath>
#include <cstring>
#include <limits>

using namespace model;

class TestFuzzRegressions : public QObject {
    Q_OBJECT

private slots:
    void replays_data();
    void replays();
};

namespace {

QString fixtureDir() {
    // The macro is joined to the path as adjacent string literals, so the build must define it as
    // a quoted literal; a variable would not compile.
    return QStringLiteral(QUORVANE_TEST_DATA "/fuzz/model");
}

void replayFormat(const QByteArray &input) {
    // The layout is one flag byte, eight bytes of double and one byte for the decimals, 10 in all.
    // The double starts at offset 1, which is not aligned, so it is copied out with memcpy instead
    // of read through a cast pointer.
    QVERIFY(input.size() >= 10);
    const int flag = std::uint8_t(input[0]) & 1;
    double value = 0;
    std::memcpy(&value, input.constData() + 1, sizeof value);
    const int decimals = std::uint8_t(input[9]);

    // The marker text shows whether a refused value wrote to the output. Formatting must succeed
    // for finite values and leave the text alone for infinities and NaN.
    QString out = QStringLiteral("untouched");
    const bool ok = formatNumber(value, buildFormatPattern(flag, std::uint8_t(decimals)), out);
    QCOMPARE(ok, std::isfinite(value));
    if (!ok) {
        QCOMPARE(out, QStringLiteral("untouched"));
        return;
    }
    // With two decimals, flag 1 expects a text like "-1.50E+3" and flag 0 one like "0.25". Neither
    // form allows extra leading zeros, and with no decimals the point stays.
    const QRegularExpression shape(
        flag == 1 ? QStringLiteral("^-?[1-9]\\.\\d{%1}E[+-](0|[1-9]\\d*)$").arg(decimals)
                  : QStringLiteral("^-?(0|[1-9]\\d*)\\.\\d{%1}$").arg(decimals));
    QVERIFY2(shape.match(out).hasMatch(), qPrintable(out));
    bool readable = false;
    const double read = out.toDouble(&readable);
    // Rounding up next to the largest double may leave the range; anything else reads back
    // within the rounding of the last written place.
    if (readable) {
        // In exponent notation the last place scales with the value. 1234 with two decimals is
        // written 1.23E+3: the error is 4 and the allowance 12.34.
        const double place =
            flag == 1 ? std::fabs(value) * std::pow(10.0, -decimals) : std::pow(10.0, -decimals);
        QVERIFY(std::fabs(read - value) <= place + std::fabs(value) * 1e-14);
    } else {
        QVERIFY(std::fabs(value) > 0.99 * std::numeric_limits<double>::max());
    }
}

void replayText(const QByteArray &input) {
    QVERIFY(!input.isEmpty());
    const std::uint8_t flags = std::uint8_t(input[0]);
    const QList<QString> parts = QString::fromUtf8(input.mid(1)).split(u'\n');
    ReferenceRows rows;
    for (std::size_t j = 0; j < rows.size(); ++j) {
        const auto at = [&parts](std::size_t i) {
            return i < std::size_t(parts.size()) ? parts[qsizetype(i)] : QString();
        };
        rows[j] = ReferenceRow{at(3 * j), at(3 * j + 1), at(3 * j + 2), int(flags) - 128};
    }
    Workspace workspace;
    Calibration sentinel;
    // Only the X slope is marked. After a refusal it must still be 7, and the Y slope still the 0
    // it had in the sentinel.
    sentinel.xSlope = 7;
    workspace.setCalibration(sentinel);

    const std::optional<CalibrationRefusal> refusal =
        workspace.calibrate(rows, (flags & 1) != 0, (flags & 2) != 0);
    const Calibration &state = workspace.calibration();
    if (refusal) {
        QVERIFY(!refusalMessage(*refusal).isEmpty());
        QCOMPARE(state.xSlope, 7.0);
        QCOMPARE(state.ySlope, 0.0);
        QCOMPARE(workspace.referenceRows()[0].valueText, QStringLiteral("0"));
        return;
    }
    QVERIFY(std::isfinite(state.xSlope) && std::isfinite(state.xIntercept));
    QVERIFY(std::isfinite(state.ySlope) && std::isfinite(state.yIntercept));
    for (const QString &part : parts) {
        // Every line is tried as a position, including those used as values or exponents. Its
        // shortest text must read back as the same float.
        const std::optional<float> position = parseSingleText(part);
        if (position) {
            QCOMPARE(parseSingleText(shortestFloatText(*position)), position);
        }
    }
}

} // namespace

void TestFuzzRegressions::replays_data() {
    QTest::addColumn<QString>("path");

    const QDir dir(fixtureDir());
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    // A missing folder also gives an empty list, so a wrong data path fails here.
    QVERIFY2(!names.isEmpty(), qPrintable(fixtureDir()));
    for (const QString &name : names) {
        QTest::addRow("%s", qPrintable(name)) << dir.filePath(name);
    }
}

void TestFuzzRegressions::replays() {
    QFETCH(QString, path);

    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray input = file.readAll();
    const QString name = QFileInfo(path).fileName();
    if (name.startsWith(u"format-")) {
        replayFormat(input);
    } else if (name.startsWith(u"text-")) {
        replayText(input);
    } else {
        // A file with another prefix fails, so a misnamed input cannot be passed over unnoticed.
        QFAIL("fixture names start with format- or text-");
    }
}

QTEST_GUILESS_MAIN(TestFuzzRegressions)
#include "tst_fuzzregressions.moc"
