// SPDX-License-Identifier: GPL-3.0-or-later
// S on SVG and PDF charts opened from files: the reading lands on a marker's exact centre and
// the readout shows the numbers the chart was drawn from; a snapped and a keyed position read
// in one frame; while calibrating, S takes the axis corner, not its label.
#include "MainWindowFixture.h"
#include "PictureLoading.h"
#include "ViewTestSupport.h"
#include "support/FakeServices.h"

#include <QPainter>
#include <QPdfWriter>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>

using testing::StartedMainWindow;

enum class Marker { Circle, Cross };
enum class Kind { Svg, Pdf };

Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(Marker)

class VectorSnappingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testing::initMainWindowSuite(); }
    void cleanup() { testing::flushDeletes(); }

    void sLandsOnTheDrawnNumber_data();
    void sLandsOnTheDrawnNumber();
    void calibratingTakesTheAxisCorner_data();
    void calibratingTakesTheAxisCorner();
};

namespace {

// The chart's data frame: X = (x - 40) / 20 and Y = (180 - y) / 16 for a picture position
// (x, y) in pixels. Its one point, (3.71, 4.9), lies at (114.2, 101.6): twips 1713, 1524.
constexpr double kMarkerX = 114.2;
constexpr double kMarkerY = 101.6;

// A framed plot 300 x 200 pixels: axes with ticks and labels, a series line through the
// marker and on to two more points, the marker on top.
QString svgChart(Marker marker) {
    QString shape = marker == Marker::Circle
                        ? QStringLiteral(R"(<circle cx="114.2" cy="101.6" r="4" fill="#ed7d31"/>)")
                        : QStringLiteral(R"(<path d="M 110.2 97.6 L 118.2 105.6 M 110.2 105.6 )"
                                         R"(L 118.2 97.6" stroke="#ed7d31" stroke-width="1.5"/>)");
    return QStringLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" width="300" height="200">
  <path d="M 40 20 V 180 H 290" fill="none" stroke="#000000"/>
  <path d="M 100 180 V 185 M 160 180 V 185 M 35 100 H 40" fill="none" stroke="#000000"/>
  <text x="36" y="195" font-size="11">0</text>
  <polyline points="60,150 114.2,101.6 170,120" fill="none" stroke="#ed7d31" stroke-width="3"/>
  %1
</svg>)")
        .arg(shape);
}

// The same chart as a PDF page of 225 x 150 points (300 x 200 pixels at 96 dpi).
QByteArray pdfChart(const QString &path, Marker marker) {
    {
        QPdfWriter writer(path);
        writer.setResolution(96);
        writer.setPageSize(QPageSize(QSizeF(225, 150), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::FlatCap));
        painter.drawPolyline(QPolygonF({QPointF(40, 20), QPointF(40, 180), QPointF(290, 180)}));
        painter.drawLine(QPointF(100, 180), QPointF(100, 185));
        painter.drawText(QPointF(36, 195), QStringLiteral("0"));
        const QColor orange(0xed, 0x7d, 0x31);
        painter.setPen(QPen(orange, 3));
        painter.drawPolyline(
            QPolygonF({QPointF(60, 150), QPointF(kMarkerX, kMarkerY), QPointF(170, 120)}));
        if (marker == Marker::Circle) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(orange);
            painter.drawEllipse(QPointF(kMarkerX, kMarkerY), 4, 4);
        } else {
            painter.setPen(QPen(orange, 1.5));
            painter.drawLine(QPointF(kMarkerX - 4, kMarkerY - 4),
                             QPointF(kMarkerX + 4, kMarkerY + 4));
            painter.drawLine(QPointF(kMarkerX - 4, kMarkerY + 4),
                             QPointF(kMarkerX + 4, kMarkerY - 4));
        }
    }
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString writeChart(const QTemporaryDir &dir, Kind kind, Marker marker) {
    if (kind == Kind::Svg) {
        const QString path = dir.filePath(QStringLiteral("chart.svg"));
        return testing::writeFile(path, svgChart(marker).toUtf8()) ? path : QString();
    }
    const QString path = dir.filePath(QStringLiteral("chart.pdf"));
    return pdfChart(path, marker).isEmpty() ? QString() : path;
}

// The position the readout shows, in twips (a fresh workspace reads twips).
QPointF readTwips(const StartedMainWindow &window) {
    static const QRegularExpression line(u"^X=([-0-9.]+)  Y=([-0-9.]+)$"_qs);
    const QRegularExpressionMatch match = line.match(testing::readout(window));
    if (!match.hasMatch()) {
        return {qQNaN(), qQNaN()};
    }
    return {match.captured(1).toDouble(), match.captured(2).toDouble()};
}

bool opened(testing::FakeServices &fakes, StartedMainWindow &window, const QString &path) {
    if (path.isEmpty() || !window.exposed() || !window.active()) {
        return false;
    }
    fakes.files->openAnswers.push_back(path);
    window.action(QStringLiteral("openAction"))->trigger();
    return testing::loadSettles(window) && testing::pictureSurface(window)->document() &&
           testing::pictureSurface(window)->document()->isVector();
}

// Steps the reading one twip at a time (Ctrl+arrow) until it reads twips.
void keyTo(StartedMainWindow &window, QPointF twips) {
    QPointF at = readTwips(window);
    for (int guard = 0; guard < 400 && at.x() != twips.x(); ++guard) {
        QTest::keyClick(window.surface(), at.x() < twips.x() ? Qt::Key_Right : Qt::Key_Left,
                        Qt::ControlModifier);
        at = readTwips(window);
    }
    for (int guard = 0; guard < 400 && at.y() != twips.y(); ++guard) {
        QTest::keyClick(window.surface(), at.y() < twips.y() ? Qt::Key_Down : Qt::Key_Up,
                        Qt::ControlModifier);
        at = readTwips(window);
    }
}

} // namespace

void VectorSnappingTest::sLandsOnTheDrawnNumber_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<Marker>("marker");
    QTest::addColumn<QPoint>("pointer");
    // Inside the marker, on the series line that runs through it, 2 to 3 pixels off its centre.
    QTest::addRow("SVG, round marker") << Kind::Svg << Marker::Circle << QPoint(112, 103);
    QTest::addRow("SVG, X marker") << Kind::Svg << Marker::Cross << QPoint(116, 99);
    QTest::addRow("PDF, round marker") << Kind::Pdf << Marker::Circle << QPoint(112, 103);
    QTest::addRow("PDF, X marker") << Kind::Pdf << Marker::Cross << QPoint(116, 99);
}

void VectorSnappingTest::sLandsOnTheDrawnNumber() {
    QFETCH(Kind, kind);
    QFETCH(Marker, marker);
    QFETCH(QPoint, pointer);
    QTemporaryDir dir;
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(opened(fakes, window, writeChart(dir, kind, marker)));
    testing::showDecimals(window, 3);
    testing::movePointer(window.surface(), pointer);
    QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::NoModifier, pointer);
    QVERIFY(window.surface()->hasFocus());

    // Keyed to the marker's twips, then snapped from beside it: one reading.
    const QPointF markerTwips(kMarkerX * 15, kMarkerY * 15);
    keyTo(window, markerTwips);
    const QString keyed = testing::readout(window);
    QCOMPARE(keyed, u"X=1713.000  Y=1524.000"_qs);
    testing::movePointer(window.surface(), pointer);
    QVERIFY(testing::readout(window) != keyed);
    QTest::keyClick(window.surface(), Qt::Key_S);
    QCOMPARE(testing::readout(window), keyed);

    // Calibrated to the chart's data, the same snap reads the numbers it was drawn from.
    testing::changeCalibration(window.workspace(), [](model::Calibration &c) {
        c.xSlope = 1.0 / 300;
        c.xIntercept = -2;
        c.ySlope = -1.0 / 240;
        c.yIntercept = 11.25;
    });
    testing::movePointer(window.surface(), pointer);
    QTest::keyClick(window.surface(), Qt::Key_S);
    QCOMPARE(testing::readout(window), u"X=3.710  Y=4.900"_qs);
}

void VectorSnappingTest::calibratingTakesTheAxisCorner_data() {
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QString>("line");
    for (const Kind kind : {Kind::Svg, Kind::Pdf}) {
        const char *name = kind == Kind::Svg ? "SVG" : "PDF";
        // The axes cross at (40, 180) pixels.
        QTest::addRow("%s, from the label under the corner: the corner", name)
            << kind << QPoint(38, 190) << u"X=600.000  Y=2700.000"_qs;
        QTest::addRow("%s, across the X axis between ticks: its centre line", name)
            << kind << QPoint(70, 183) << u"X=1050.000  Y=2700.000"_qs;
        QTest::addRow("%s, beside a tick: the tick on the axis", name)
            << kind << QPoint(103, 176) << u"X=1500.000  Y=2700.000"_qs;
    }
}

void VectorSnappingTest::calibratingTakesTheAxisCorner() {
    QFETCH(Kind, kind);
    QFETCH(QPoint, from);
    QFETCH(QString, line);
    QTemporaryDir dir;
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(opened(fakes, window, writeChart(dir, kind, Marker::Circle)));
    testing::showDecimals(window, 3);
    window.action(QStringLiteral("calibrationAction"))->trigger();
    QTRY_VERIFY(testing::isShown(window.calibration()));
    testing::movePointer(window.surface(), from);
    window.surface()->setFocus();
    QTest::keyClick(window.surface(), Qt::Key_S);
    QCOMPARE(testing::readout(window), line);
    // Shift+click writes the crossing into the selected row.
    testing::movePointer(window.surface(), QPoint(43, 177));
    QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::ShiftModifier, QPoint(43, 177));
    QCOMPARE(window.calibration()->findChild<QLabel *>(QStringLiteral("positionLabel_0"))->text(),
             u"600"_qs);
}

QTEST_MAIN(VectorSnappingTest)
#include "tst_vectorsnapping.moc"
