// SPDX-License-Identifier: GPL-3.0-or-later
// Snapping from the main window on small pictures: S and Shift+click land on a mark drawn
// between pixels, the nearer of two marks wins, and with nothing in reach the reading stays
// and the status panel says so for a few seconds.
#include "MainWindowFixture.h"
#include "ViewTestSupport.h"
#include "picture/tst_wmfbuilder.h"
#include "picture/wmf/WmfRender.h"
#include "support/FakeServices.h"

#include <QLabel>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpression>
#include <cmath>

using testing::StartedMainWindow;

namespace {

constexpr int kStatusNoteGoneMs = 10000;

struct Disc {
    QPointF centre; // picture pixels of the continuous frame
    double radius;
};

// White, with anti-aliased black discs: their centres lie between pixels.
QImage pictureWithDiscs(const std::vector<Disc> &discs) {
    QImage image(QSize(300, 200), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    for (const Disc &disc : discs) {
        painter.drawEllipse(disc.centre, disc.radius, disc.radius);
    }
    return image;
}

// The position the readout shows, in twips (the calibration of a fresh workspace reads twips).
QPointF readTwips(const StartedMainWindow &window) {
    static const QRegularExpression line(u"^X=([-0-9.]+)  Y=([-0-9.]+)$"_qs);
    const QRegularExpressionMatch match = line.match(testing::readout(window));
    if (!match.hasMatch()) {
        return {qQNaN(), qQNaN()};
    }
    return {match.captured(1).toDouble(), match.captured(2).toDouble()};
}

double pixelsApart(QPointF twips, QPointF pixels) {
    const QPointF off = twips / picture::kTwipsPerPixel - pixels;
    return std::hypot(off.x(), off.y());
}

// The picture shown, three decimals in the readout, the reading at pointer (a click there
// also gives the picture the focus).
bool readyAt(testing::FakeServices &fakes, StartedMainWindow &window, const QImage &picture,
             const QPoint &pointer, int zoomSteps = 0) {
    if (!testing::exposeAndPaste(fakes, window, picture) || !window.active()) {
        return false;
    }
    testing::zoomSteps(window, zoomSteps);
    testing::showDecimals(window, 3);
    testing::movePointer(window.surface(), pointer);
    QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::NoModifier, pointer);
    return window.surface()->hasFocus();
}

// A framed chart: the corner of its frame at (40.4, 170.7) pixels, ticks below the bottom axis,
// and the tick label "0" just below and left of the corner.
QImage framedChart() {
    QImage image(QSize(300, 200), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1.0, Qt::SolidLine, Qt::FlatCap));
    painter.drawRect(QRectF(QPointF(40.4, 20.3), QPointF(260.6, 170.7)));
    for (double x = 40.4; x < 261; x += 44) {
        painter.drawLine(QPointF(x, 170.7), QPointF(x, 176.2));
    }
    painter.setFont(QFont(u"DejaVu Sans"_qs, 9));
    painter.drawText(QRectF(20, 175, 18, 14), Qt::AlignRight | Qt::AlignTop, u"0"_qs);
    return image;
}

} // namespace

Q_DECLARE_METATYPE(Disc)

class SnappingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testing::initMainWindowSuite(); }
    void cleanup() { testing::flushDeletes(); }

    void sLandsOnAMarkBetweenPixels_data();
    void sLandsOnAMarkBetweenPixels();
    void theNearerOfTwoMarksWins_data();
    void theNearerOfTwoMarksWins();
    void shiftClickCollectsTheSnappedPoint();
    void calibrationSnapsToTheAxisCorner();
    void shiftClickWhereTheReadoutFails_data();
    void shiftClickWhereTheReadoutFails();
    void metafileSnapsToTheNumbersItWasDrawnFrom_data();
    void metafileSnapsToTheNumbersItWasDrawnFrom();
    void nothingInReachSaysSoForAFewSeconds_data();
    void nothingInReachSaysSoForAFewSeconds();
};

void SnappingTest::sLandsOnAMarkBetweenPixels_data() {
    QTest::addColumn<Disc>("disc");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<int>("zoomSteps");
    QTest::addRow("from beside it at 100 %%") << Disc{{150.3, 80.7}, 3.5} << QPoint(147, 83) << 0;
    QTest::addRow("from its edge at 100 %%") << Disc{{60.45, 120.2}, 4} << QPoint(57, 118) << 0;
    // 400 %: the pointer reads 3.75 twips a screen pixel; the snap still finds the centre.
    QTest::addRow("from inside it at 400 %%") << Disc{{50.6, 40.35}, 3} << QPoint(205, 158) << 4;
}

void SnappingTest::sLandsOnAMarkBetweenPixels() {
    QFETCH(Disc, disc);
    QFETCH(QPoint, pointer);
    QFETCH(int, zoomSteps);
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(readyAt(fakes, window, pictureWithDiscs({disc}), pointer, zoomSteps));
    const QPointF before = readTwips(window);
    QVERIFY(pixelsApart(before, disc.centre) > 1);

    QTest::keyClick(window.surface(), Qt::Key_S);
    const QPointF after = readTwips(window);
    QVERIFY2(pixelsApart(after, disc.centre) < 0.1, qPrintable(testing::readout(window)));
    // The crosshair follows the snapped reading as it follows a move.
    window.action(u"crosshairAction"_qs)->setChecked(true);
    QTest::keyClick(window.surface(), Qt::Key_S);
    QCOMPARE(readTwips(window), after);
    QCOMPARE(window.view()->crosshairStrip(Qt::Vertical).x(),
             testing::pictureSurface(window)->surfacePixel(after.x()));
}

void SnappingTest::theNearerOfTwoMarksWins_data() {
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QPointF>("expected");
    // Discs at 100.5, 60.5 and 112.5, 60.5: both within reach of any point between them.
    QTest::addRow("nearer the left one") << QPoint(104, 60) << QPointF(100.5, 60.5);
    QTest::addRow("nearer the right one") << QPoint(108, 61) << QPointF(112.5, 60.5);
}

void SnappingTest::theNearerOfTwoMarksWins() {
    QFETCH(QPoint, pointer);
    QFETCH(QPointF, expected);
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    const QImage picture = pictureWithDiscs({{{100.5, 60.5}, 2.5}, {{112.5, 60.5}, 2.5}});
    QVERIFY(readyAt(fakes, window, picture, pointer));
    QTest::keyClick(window.surface(), Qt::Key_S);
    QVERIFY2(pixelsApart(readTwips(window), expected) < 0.1, qPrintable(testing::readout(window)));
}

void SnappingTest::shiftClickCollectsTheSnappedPoint() {
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(readyAt(fakes, window, pictureWithDiscs({{{150.5, 80.5}, 3}}), QPoint(20, 20)));
    window.action(u"pointListAction"_qs)->trigger();
    QTRY_VERIFY(testing::isShown(window.pointList()));
    QVERIFY(window.active());
    testing::showDecimals(window, 1);
    const QString listBefore = window.workspace().pointList();

    testing::movePointer(window.surface(), QPoint(147, 78));
    QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::ShiftModifier, QPoint(147, 78));
    // 150.5 and 80.5 pixels; the list takes what the readout then shows.
    QCOMPARE(testing::readout(window), u"X=2257.5  Y=1207.5"_qs);
    QCOMPARE(window.workspace().pointList(), listBefore + u"2257.5,1207.5\r\n"_qs);
    // A plain click collects where the pointer is.
    QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::NoModifier, QPoint(147, 78));
    QVERIFY(window.workspace().pointList().endsWith(u"2257.5,1207.5\r\n2205.0,1170.0\r\n"_qs));
}

// With the calibration dialog open a snap takes what an axis end is: Shift+click and S from the
// tick label at the corner land where the two axis lines cross, not on the label.
void SnappingTest::calibrationSnapsToTheAxisCorner() {
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(readyAt(fakes, window, framedChart(), QPoint(34, 180)));
    window.action(u"calibrationAction"_qs)->trigger();
    QVERIFY(QTest::qWaitForWindowExposed(&*window.calibration()));
    auto *row = window.calibration()->findChild<QRadioButton *>(u"rowChoice_0"_qs);
    auto *position = window.calibration()->findChild<QLabel *>(u"positionLabel_0"_qs);
    QVERIFY(row && position);
    QTest::mouseClick(row, Qt::LeftButton);
    QVERIFY(row->isChecked());

    testing::movePointer(window.surface(), QPoint(34, 180));
    QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::ShiftModifier, QPoint(34, 180));
    const QPointF corner(40.4, 170.7);
    QVERIFY2(std::abs(position->text().toDouble() / picture::kTwipsPerPixel - corner.x()) < 0.1,
             qPrintable(position->text()));
    QVERIFY2(pixelsApart(readTwips(window), corner) < 0.1, qPrintable(testing::readout(window)));

    testing::movePointer(window.surface(), QPoint(36, 178));
    QTest::keyClick(window.surface(), Qt::Key_S);
    QVERIFY2(pixelsApart(readTwips(window), corner) < 0.1, qPrintable(testing::readout(window)));
}

void SnappingTest::shiftClickWhereTheReadoutFails_data() {
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<double>("position"); // twips the selected calibration row receives
    // The disc at 150.5, 80.5 pixels lies where X overflows; so does the blank place.
    QTest::addRow("a mark in reach: its snapped place") << QPoint(147, 78) << 2257.5;
    QTest::addRow("nothing in reach: the pointer's place") << QPoint(250, 150) << 3750.0;
}

// Where the readout fails, Shift+click writes the place it snapped to (or the pointer's, with
// nothing in reach) into the calibration row, never the last good reading's, and collects
// nothing, as a plain click there does.
void SnappingTest::shiftClickWhereTheReadoutFails() {
    QFETCH(QPoint, pointer);
    QFETCH(double, position);
    // Within a tenth of a pixel: the snap finds a disc's centre from its anti-aliased edge.
    const auto near = [](const QString &text, double twips) {
        return std::abs(text.toDouble() - twips) < 0.1 * picture::kTwipsPerPixel;
    };
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    const QImage picture = pictureWithDiscs({{{40.5, 80.5}, 3}, {{150.5, 80.5}, 3}});
    QVERIFY(readyAt(fakes, window, picture, QPoint(20, 20)));
    // A logarithmic X that leaves the double range from 100 pixels (1500 twips) on.
    testing::changeCalibration(window.workspace(), [](model::Calibration &c) {
        c.xLog = true;
        c.xSlope = 709.0 / 1400.0;
    });
    window.action(u"pointListAction"_qs)->trigger();
    QTRY_VERIFY(testing::isShown(window.pointList()));
    window->showCalibration();
    QTRY_VERIFY(testing::isShown(window.calibration()));
    auto *row = window.calibration()->findChild<QLabel *>(u"positionLabel_0"_qs);
    QVERIFY(row != nullptr);

    // A good snapped reading first, at the left disc.
    testing::movePointer(window.surface(), QPoint(38, 78));
    QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::ShiftModifier, QPoint(38, 78));
    QVERIFY2(near(row->text(), 607.5), qPrintable(row->text()));
    QVERIFY(fakes.messages->shown.isEmpty());
    const QString listBefore = window.workspace().pointList();
    QVERIFY(listBefore.endsWith(u"\r\n"_qs));

    testing::movePointer(window.surface(), pointer);
    QCOMPARE(fakes.messages->shown.size(), 1);
    QCOMPARE(fakes.messages->shown.first().text, u"桁数オーバー、再設定入力してください"_qs);
    QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::ShiftModifier, pointer);
    QVERIFY2(near(row->text(), position), qPrintable(row->text()));
    QCOMPARE(window.workspace().pointList(), listBefore);
}

void SnappingTest::metafileSnapsToTheNumbersItWasDrawnFrom_data() {
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QString>("line");
    // Logical units of a twip: what the file says is what the readout shows.
    QTest::addRow("a rectangle marker's centre") << QPoint(45, 25) << u"X=645.000  Y=345.000"_qs;
    QTest::addRow("a vertex of the series' line") << QPoint(82, 59) << u"X=1201.000  Y=902.000"_qs;
}

void SnappingTest::metafileSnapsToTheNumbersItWasDrawnFrom() {
    QFETCH(QPoint, pointer);
    QFETCH(QString, line);
    const QByteArray file = testing::WmfBuilder()
                                .placeable(0, 0, 3000, 1995, 1440)
                                .pen(0, 15, testing::colorRef(0, 0, 0))
                                .select(0)
                                .brush(0, testing::colorRef(255, 0, 0))
                                .select(1)
                                .polyline({{150, 1800}, {1201, 902}, {2700, 1500}})
                                .rectangle(600, 300, 690, 390)
                                .end()
                                .bytes();
    const picture::PictureDocumentPtr document = picture::wmf::loadWmfDocument(file);
    QVERIFY(document);
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    QVERIFY(window.active());
    testing::pictureSurface(window)->setDocument(document);
    window->layoutViewport();
    testing::showDecimals(window, 3);
    testing::movePointer(window.surface(), pointer);
    QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::NoModifier, pointer);
    QVERIFY(window.surface()->hasFocus());
    QTest::keyClick(window.surface(), Qt::Key_S);
    QCOMPARE(testing::readout(window), line);
}

void SnappingTest::nothingInReachSaysSoForAFewSeconds_data() {
    QTest::addColumn<int>("zoomSteps");
    QTest::addColumn<QString>("statusAfter");
    QTest::addRow("at 100 %%") << 0 << u"ｽﾃｰﾀｽ"_qs;
    QTest::addRow("at 200 %%: the zoom comes back") << 2 << u"200%"_qs;
}

void SnappingTest::nothingInReachSaysSoForAFewSeconds() {
    QFETCH(int, zoomSteps);
    QFETCH(QString, statusAfter);
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    // The disc is 20 pixels from the reading: out of reach.
    QVERIFY(
        readyAt(fakes, window, pictureWithDiscs({{{50.5, 50.5}, 2}}), QPoint(70, 50), zoomSteps));
    QCOMPARE(testing::statusText(window), statusAfter);
    const QString reading = testing::readout(window);

    QTest::keyClick(window.surface(), Qt::Key_S);
    QCOMPARE(testing::readout(window), reading);
    QCOMPARE(testing::statusText(window), u"近くに吸着先がありません"_qs);
    // With no further key or move, the note goes by itself.
    QTRY_COMPARE_WITH_TIMEOUT(testing::statusText(window), statusAfter, kStatusNoteGoneMs);
    QCOMPARE(testing::readout(window), reading);
}

QTEST_MAIN(SnappingTest)
#include "tst_snapping.moc"
