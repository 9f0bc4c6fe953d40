// SPDX-License-Identifier: GPL-3.0-or-later
// The project file's text: what is written reads back exactly, and anything that is not a
// whole project of a known version with values in range is refused with its reason.
#include "model/ProjectFormat.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <cmath>
#include <cstring>
#include <limits>

using namespace model;

// Builds one project full of awkward values, writes it as JSON text and checks what the reader
// makes of that text, whole or altered. The round trip tests compare field by field or byte by
// byte, while the refusal tests change one place in the sample's JSON, or its raw text, and expect
// a given reason. The reader returns a variant of project or refusal, so each test checks which
// one it holds before taking it out. The declaration here lets the refusal type be a column in a
// test table.
Q_DECLARE_METATYPE(model::ProjectRefusal)

namespace {

// Bit-exact: the readout must give the same numbers after a project round trip.
bool sameBits(double a, double b) {
    // QCOMPARE lets doubles differ by about one part in 10^12, and == takes 0.0 and -0.0 as equal;
    // comparing the bytes lets neither pass.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

Project sampleProject() {
    Project project;
    // The length is passed because the data has a zero byte in the middle, where a constructor
    // without a length would stop. Neither this nor the 0xff byte could survive as plain JSON
    // text.
    project.picture = ProjectPicture{QByteArray("\x89PNG\r\n\x1a\n\0\xff rest", 16),
                                     QStringLiteral("グラフ 1.png"), 0};
    // Values that rounding would spoil: 0.1 + 0.2 needs 17 digits, a third has no exact form, and
    // 5e-324 is the smallest double above zero. The two flags differ so that a swap shows.
    project.calibration = Calibration{0.1 + 0.2, -1.0 / 3.0, 5e-324, 1e300, false, true};
    const char *values[] = {"3", "1.5", "0.001", "1e5"};
    for (int i = 0; i < kReferenceRowCount; ++i) {
        // The exponents run -10, -3, 4, 11 and the positions 150.25, 300.5 and so on, so rows that
        // changed places would be noticed. The values array has four entries, which the row count
        // must not exceed.
        ReferenceRow &row = project.referenceRows[std::size_t(i)];
        row.valueText = QString::fromLatin1(values[i]);
        row.exponentValue = i * 7 - 10;
        row.exponentText = u'E' + QString::number(row.exponentValue);
        row.positionText = QString::number(150.25 * (i + 1));
    }
    project.format.x = AxisFormat{3, false};
    // 255 is the largest number of decimals the reader takes; the refusal table tries 256.
    project.format.y = AxisFormat{255, true};
    project.pointList = QStringLiteral("X,Y\r\n1.500,2.E+01\r\nnote\u00a0typed\r\n");
    // The "zoom 1e999" row searches for this number as written, 1.4142135623730951, so the two
    // must change together.
    project.zoom = std::sqrt(2.0);
    return project;
}

QJsonObject sampleObject() {
    return QJsonDocument::fromJson(writeProject(sampleProject())).object();
}

// Inserting QJsonValue::Undefined removes the key, which is how a missing field is made.
QByteArray withField(const char *key, const QJsonValue &value) {
    QJsonObject root = sampleObject();
    root.insert(QLatin1String(key), value);
    return QJsonDocument(root).toJson();
}

QByteArray withNested(const char *outer, const char *inner, const QJsonValue &value) {
    QJsonObject root = sampleObject();
    // toObject gives a copy, so the changed object has to be put back into the root below.
    QJsonObject object = root.value(QLatin1String(outer)).toObject();
    object.insert(QLatin1String(inner), value);
    root.insert(QLatin1String(outer), object);
    return QJsonDocument(root).toJson();
}

QJsonObject axisFormatObject(int decimals) {
    return QJsonObject{{QStringLiteral("decimals"), decimals}, {QStringLiteral("exponent"), false}};
}

} // namespace

class TestProjectFormat : public QObject {
    Q_OBJECT

private slots:
    void roundTripIsExact_data() {
        QTest::addColumn<bool>("withPicture");
        QTest::addColumn<int>("pdfPage");
        QTest::addRow("picture") << true << 0;
        // Pages count from zero in the project, so 2 is the third page.
        QTest::addRow("picture, PDF page 3") << true << 2;
        QTest::addRow("no picture") << false << 0;
    }

    void roundTripIsExact() {
        QFETCH(bool, withPicture);
        QFETCH(int, pdfPage);
        Project project = sampleProject();
        if (withPicture) {
            project.picture->pdfPage = pdfPage;
        } else {
            project.picture.reset();
        }
        const auto read = readProject(writeProject(project));
        // std::get throws on the wrong alternative, so this check must stay ahead of it.
        QVERIFY(std::holds_alternative<Project>(read));
        const Project &back = std::get<Project>(read);
        QCOMPARE(back.picture.has_value(), withPicture);
        if (withPicture) {
            QCOMPARE(back.picture->bytes, project.picture->bytes);
            QCOMPARE(back.picture->name, project.picture->name);
            QCOMPARE(back.picture->pdfPage, pdfPage);
        }
        const Calibration &c = back.calibration;
        QVERIFY(sameBits(c.xSlope, project.calibration.xSlope));
        QVERIFY(sameBits(c.xIntercept, project.calibration.xIntercept));
        QVERIFY(sameBits(c.ySlope, project.calibration.ySlope));
        QVERIFY(sameBits(c.yIntercept, project.calibration.yIntercept));
        QCOMPARE(c.xLog, false);
        QCOMPARE(c.yLog, true);
        for (int i = 0; i < kReferenceRowCount; ++i) {
            const ReferenceRow &a = back.referenceRows[std::size_t(i)];
            const ReferenceRow &b = project.referenceRows[std::size_t(i)];
            QCOMPARE(a.valueText, b.valueText);
            QCOMPARE(a.exponentText, b.exponentText);
            QCOMPARE(a.exponentValue, b.exponentValue);
            QCOMPARE(a.positionText, b.positionText);
        }
        QCOMPARE(back.format.x, project.format.x);
        QCOMPARE(back.format.y, project.format.y);
        QCOMPARE(back.pointList, project.pointList);
        QVERIFY(sameBits(back.zoom, project.zoom));
    }

    // The file names its format and version first, so any program can tell what it holds.
    void writtenFileNamesItsFormat() {
        const QJsonObject root = sampleObject();
        QCOMPARE(root.value(u"format").toString(), QStringLiteral("quorvane-project"));
        QCOMPARE(root.value(u"version").toInt(), 1);
        // The expected text is encoded here independently of the writer, so an encoding that only
        // the project's own reader understood would fail.
        QCOMPARE(root.value(u"picture").toObject().value(u"data").toString(),
                 QString::fromLatin1(sampleProject().picture->bytes.toBase64()));
    }

    void badTextIsRefused_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<model::ProjectRefusal>("refusal");
        const QByteArray whole = writeProject(sampleProject());
        QTest::addRow("empty") << QByteArray() << ProjectRefusal::NotAProject;
        QTest::addRow("a PNG file")
            << QByteArray("\x89PNG\r\n\x1a\n", 8) << ProjectRefusal::NotAProject;
        // Text that breaks off is Damaged, while an empty file, a PNG or sound JSON of another
        // kind is NotAProject.
        QTest::addRow("cut in half") << whole.left(whole.size() / 2) << ProjectRefusal::Damaged;
        QTest::addRow("cut before the end") << whole.chopped(3) << ProjectRefusal::Damaged;
        QTest::addRow("a JSON array") << QByteArray("[1,2]") << ProjectRefusal::NotAProject;
        QTest::addRow("another program's JSON")
            << withField("format", QStringLiteral("other")) << ProjectRefusal::NotAProject;
        // One above the current version, so this row has to move up when the version does. Only a
        // higher whole number counts as newer; 0, 1.5 and "1" are out of range.
        QTest::addRow("newer version") << withField("version", 2) << ProjectRefusal::NewerVersion;
        QTest::addRow("version 0") << withField("version", 0) << ProjectRefusal::OutOfRange;
        QTest::addRow("version 1.5") << withField("version", 1.5) << ProjectRefusal::OutOfRange;
        QTest::addRow("version as text")
            << withField("version", QStringLiteral("1")) << ProjectRefusal::OutOfRange;
        QTest::addRow("no point list")
            << withField("pointList", QJsonValue::Undefined) << ProjectRefusal::OutOfRange;
        QTest::addRow("point list a number")
            << withField("pointList", 3) << ProjectRefusal::OutOfRange;
        QTest::addRow("zoom 0") << withField("zoom", 0) << ProjectRefusal::OutOfRange;
        QTest::addRow("zoom negative") << withField("zoom", -2) << ProjectRefusal::OutOfRange;
        // Qt's parser takes a number past the double range for a fault of the text.
        QTest::addRow("zoom 1e999")
            << QByteArray(whole).replace("\"zoom\": 1.4142135623730951", "\"zoom\": 1e999")
            << ProjectRefusal::Damaged;
        QTest::addRow("three rows")
            << withField("referenceRows", QJsonArray{1, 2, 3}) << ProjectRefusal::OutOfRange;
        QTest::addRow("decimals 256") << withNested("displayFormat", "x", axisFormatObject(256))
                                      << ProjectRefusal::OutOfRange;
        QTest::addRow("decimals -1")
            << withNested("displayFormat", "y", axisFormatObject(-1)) << ProjectRefusal::OutOfRange;
        // The other two fields are well formed, so the slope alone is at fault: a number given as
        // text is not converted.
        QTest::addRow("slope as text")
            << withNested("calibration", "x",
                          QJsonObject{{QStringLiteral("slope"), QStringLiteral("1")},
                                      {QStringLiteral("intercept"), 0},
                                      {QStringLiteral("log"), false}})
            << ProjectRefusal::OutOfRange;
        // Qt's default base64 decoding skips characters it does not know and would turn this into
        // empty data without complaint.
        QTest::addRow("picture data not base64")
            << withNested("picture", "data", QStringLiteral("%%%%")) << ProjectRefusal::OutOfRange;
        QTest::addRow("picture data empty")
            << withNested("picture", "data", QString()) << ProjectRefusal::OutOfRange;
        QTest::addRow("PDF page negative")
            << withNested("picture", "pdfPage", -1) << ProjectRefusal::OutOfRange;
        // A whole number, but past the 2147483647 that a 32-bit int can hold.
        QTest::addRow("PDF page huge")
            << withNested("picture", "pdfPage", 1e12) << ProjectRefusal::OutOfRange;
        // Even an empty list is refused rather than read as a project without a picture.
        QTest::addRow("picture a list")
            << withField("picture", QJsonArray{}) << ProjectRefusal::OutOfRange;
    }

    void badTextIsRefused() {
        QFETCH(QByteArray, text);
        QFETCH(model::ProjectRefusal, refusal);
        const auto read = readProject(text);
        QVERIFY(std::holds_alternative<ProjectRefusal>(read));
        QCOMPARE(std::get<ProjectRefusal>(read), refusal);
        QVERIFY(!projectRefusalText(refusal).isEmpty());
    }

    // The fuzzer's seeds are projects as the program writes them: each reads, and writes back
    // the very same bytes.
    void seedProjectsReadAndWriteBack_data() {
        QTest::addColumn<QString>("path");
        const QDir seeds(QStringLiteral(QUORVANE_TEST_DATA "/project"));
        const QStringList names = seeds.entryList({QStringLiteral("*.qvproj")}, QDir::Files);
        // A missing folder gives an empty list, which would otherwise leave the test with no rows
        // to run.
        QVERIFY(names.size() >= 4);
        for (const QString &name : names) {
            // addRow takes a printf format, so the name goes in as an argument; a percent sign in
            // it would be misread.
            QTest::addRow("%s", qPrintable(name)) << seeds.filePath(name);
        }
    }

    void seedProjectsReadAndWriteBack() {
        QFETCH(QString, path);
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        const auto read = readProject(bytes);
        QVERIFY(std::holds_alternative<Project>(read));
        // Key order, indentation and number format all count here, so a change to any of them in
        // the writer needs new seed files.
        QCOMPARE(writeProject(std::get<Project>(read)), bytes);
    }

    void rowExponentsStayInTheDialogsRange_data() {
        QTest::addColumn<int>("exponent");
        QTest::addColumn<bool>("taken");
        QTest::addRow("-300") << -300 << true;
        QTest::addRow("300") << 300 << true;
        QTest::addRow("-301") << -301 << false;
        QTest::addRow("301") << 301 << false;
    }

    void rowExponentsStayInTheDialogsRange() {
        QFETCH(int, exponent);
        QFETCH(bool, taken);
        QJsonObject root = sampleObject();
        // Arrays and objects come out as copies, so the change is put back step by step: row into
        // rows, rows into root.
        QJsonArray rows = root.value(u"referenceRows").toArray();
        QJsonObject row = rows.at(1).toObject();
        row.insert(QStringLiteral("exponentValue"), exponent);
        rows.replace(1, row);
        root.insert(QStringLiteral("referenceRows"), rows);
        const auto read = readProject(QJsonDocument(root).toJson());
        // The row's exponent text is still "E-3" when the value becomes 300, and the project is
        // taken: the reader does not ask the two to agree.
        QCOMPARE(std::holds_alternative<Project>(read), taken);
    }
};

QTEST_APPLESS_MAIN(TestProjectFormat)
#include "tst_projectformat.moc"
