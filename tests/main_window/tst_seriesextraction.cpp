// SPDX-License-Identifier: GPL-3.0-or-later
// 入力 > 系列の自動抽出 through real clicks and keys: the window asks for a calibration first,
// picks the series' colour on the picture, previews what it found over the picture, adds it to
// the point list as one undo step, and leaves the list alone on Esc and on a refusal.
#include "MainWindowFixture.h"
#include "ViewTestSupport.h"
#include "dialogs/SeriesExtractionWindow.h"
#include "main_window/ExtractionOverlay.h"
#include "model/PointListLines.h"
#include "support/FakeServices.h"

#include <QCheckBox>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>

using testing::StartedMainWindow;

// Lets the refusal be a column of a test table. It has to stand outside any namespace and ahead of
// the first use of the type in addColumn or QFETCH.
Q_DECLARE_METATYPE(picture::SeriesRefusal)

namespace {

// A red line, two pixels wide, from (0, 30.4) falling 0.2 pixels a column.
QImage lineChart() {
    // At 15 twips to a pixel this picture is 2400 x 1500 twips, the unit in which the areas and
    // previews below are given.
    QImage image(160, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Smoothed edges carry the line's position between pixels, which lets the test ask for centres
    // to within 0.03 pixels.
    painter.setRenderHint(QPainter::Antialiasing);
    // The flat cap ends the line at its end points, and the colour is the one the swatch checks
    // expect back exactly.
    painter.setPen(QPen(QColor(220, 30, 30), 2, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(QPointF(0, 30.4), QPointF(160, 62.4));
    return image;
}

dialogs::SeriesExtractionWindow *extraction(const StartedMainWindow &window) {
    return window->seriesExtractionWindow();
}

// Finds a control by type and object name and gives null when nothing matches. It goes through the
// extraction window, so the tests call it only after opening that window.
template <class T> T *in(const StartedMainWindow &window, const char *name) {
    return extraction(window)->findChild<T *>(QString::fromLatin1(name));
}

mainwindow::ExtractionOverlay *overlay(const StartedMainWindow &window) {
    return window.child<mainwindow::ExtractionOverlay>(u"extractionOverlay"_qs);
}

// Null as long as there is no point list window, so use it once the list has been opened.
QPlainTextEdit *listEdit(const StartedMainWindow &window) {
    return window.pointList() ? window.pointList()->findChild<QPlainTextEdit *>(u"pointListEdit"_qs)
                              : nullptr;
}

} // namespace

class SeriesExtractionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testing::initMainWindowSuite(); }
    void cleanup() { testing::flushDeletes(); }

    void asksForACalibrationFirst() {
        testing::FakeServices fakes;
        StartedMainWindow window(fakes);
        QVERIFY(testing::exposeAndPaste(fakes, window, lineChart()));
        // The window must be active before the key press, since Qt matches shortcuts against the
        // active window.
        QVERIFY(window.active());
        QTest::keyClick(window.window(), Qt::Key_E, Qt::ControlModifier);
        QVERIFY(testing::isShown(extraction(window)));
        QCOMPARE(extraction(window)->windowTitle(), u"系列の自動抽出"_qs);
        QLabel *note = in<QLabel>(window, "calibrationNote");
        QVERIFY(note->isVisible());
        QCOMPARE(note->text(), dialogs::SeriesExtractionWindow::noCalibrationText());
        // The controls share one parent widget, so checking that it is disabled covers everything
        // inside it.
        QVERIFY(!in<QWidget>(window, "extractionControls")->isEnabled());

        QTest::mouseClick(in<QPushButton>(window, "calibrationButton"), Qt::LeftButton);
        QVERIFY(window->isCalibrationOpen());
        // Once calibrated, the window is ready without reopening.
        testing::calibrateEarlier(window.workspace());
        // The note is the same label fetched before the calibration, which shows that the open
        // window updated itself.
        QVERIFY(!note->isVisible());
        QVERIFY(in<QWidget>(window, "extractionControls")->isEnabled());
    }

    void picksPreviewsAndAddsAsOneUndoStep() {
        testing::FakeServices fakes;
        StartedMainWindow window(fakes);
        // Calibrating before opening the window gives it a plot area to search and skips the note
        // about a missing calibration.
        testing::calibrateEarlier(window.workspace());
        QVERIFY(testing::exposeAndPaste(fakes, window, lineChart()));
        QVERIFY(window.active());
        window.action(u"seriesExtractionAction"_qs)->trigger();
        QVERIFY(testing::isShown(extraction(window)));

        // The button only arms the picking; the next click on the picture is taken as the colour,
        // and picking ends with it.
        QTest::mouseClick(in<QPushButton>(window, "pickColourButton"), Qt::LeftButton);
        QVERIFY(extraction(window)->isPicking());
        // Kept from before the picking click, so that a point collected by that click would show
        // up as a difference.
        const QString before = window.workspace().pointList();
        // The click picks: it collects no point and feeds no calibration.
        QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 40));
        QVERIFY(!extraction(window)->isPicking());
        // The preview need not be there when the click returns, so the test keeps the event loop
        // running until points appear.
        QTRY_VERIFY(!extraction(window)->previewTwips().empty());
        QCOMPARE(window.workspace().pointList(), before);
        // The clicked pixel lies wholly inside the line: at column 50 the centre runs from 40.4 to
        // 40.6 and the line covers about a pixel either side, so row 40 holds the pure pen colour.
        QCOMPARE(in<QLabel>(window, "colourSwatch")->palette().color(QPalette::Window),
                 QColor(220, 30, 30));

        // The plot area spans columns 10 to 100 (150 to 1500 twips): one point a column.
        const std::vector<QPointF> found = extraction(window)->previewTwips();
        // From 150 to 1500 twips there are 90 columns of 15; the lower bound leaves room for a
        // column missing at each edge.
        QVERIFY2(found.size() >= 88 && found.size() <= 90,
                 qPrintable(QString::number(found.size())));
        QCOMPARE(in<QLabel>(window, "countLabel")->text(),
                 QStringLiteral("%1 点が見つかりました").arg(found.size()));
        QVERIFY(overlay(window)->isVisible());
        // The overlay has to draw the very points that Add will put on the list.
        QCOMPARE(overlay(window)->points(), found);
        for (const QPointF &p : found) {
            const double x = p.x() / 15, y = p.y() / 15;
            // Back in pixels, each point must lie on the drawn line: at x = 50.5 the line is at
            // 30.4 + 10.1 = 40.5, with 0.03 pixels, or 0.45 twips, allowed.
            QVERIFY(std::abs(y - (30.4 + 0.2 * x)) <= 0.03);
        }

        // The list starts out closed, so its being shown after the click proves that adding opens
        // it.
        QVERIFY(!testing::isShown(window.pointList()));
        QTest::mouseClick(in<QPushButton>(window, "addButton"), Qt::LeftButton);
        QVERIFY(testing::isShown(window.pointList()));
        const std::vector<model::PointValues> added =
            model::readPointLines(window.workspace().pointList());
        QCOMPARE(added.size(), found.size());
        model::ReadoutTexts texts;
        // The first new line is checked against the texts that the ordinary readout makes from the
        // same position and calibration, so series points and clicked points are written alike.
        QVERIFY(model::readout(float(found.front().x()), float(found.front().y()),
                               window.workspace().xPattern(), window.workspace().yPattern(),
                               window.workspace().calibration(), texts)
                    .ok);
        // The old list must stay untouched in front, with the series following directly after it
        // and each line closed by CR LF.
        QVERIFY(window.workspace().pointList().startsWith(before + texts.xText + u',' +
                                                          texts.yText + u"\r\n"_qs));
        QVERIFY(window.workspace().pointList().endsWith(u"\r\n"_qs));
        // In X order (with the start format, no decimals: many share one X).
        for (std::size_t k = 1; k < added.size(); ++k) {
            QVERIFY(added[k].x >= added[k - 1].x);
        }
        // Adding uses up the preview.
        QVERIFY(extraction(window)->previewTwips().empty());

        // One Ctrl+Z in the list's box takes the whole series back.
        QPlainTextEdit *edit = listEdit(window);
        // Ctrl+Z belongs to the text box, so the box gets the focus before the key is sent.
        edit->setFocus();
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(window.workspace().pointList(), before);
    }

    void escapeLeavesTheListAsItWas() {
        testing::FakeServices fakes;
        StartedMainWindow window(fakes);
        testing::calibrateEarlier(window.workspace());
        QVERIFY(testing::exposeAndPaste(fakes, window, lineChart()));
        QVERIFY(window.active());
        window->showPointList();
        // An existing point gives the list something to lose beyond its header.
        window.workspace().appendPoint(u"1."_qs, u"2."_qs);
        const QString before = window.workspace().pointList();
        // The reading position on the line when the window opens gives the colour.
        QTest::mouseMove(window.surface(), QPoint(80, 46));
        // The pointer is placed before this call because the window takes its first colour on
        // opening. Pixel (80, 46) is wholly inside the line, whose centre is at 46.4 to 46.6
        // there.
        window->showSeriesExtraction();
        QCOMPARE(in<QLabel>(window, "colourSwatch")->palette().color(QPalette::Window),
                 QColor(220, 30, 30));
        QTest::mouseClick(in<QPushButton>(window, "previewButton"), Qt::LeftButton);
        // Wait for a real preview first, so that Esc has something to throw away.
        QTRY_VERIFY(!extraction(window)->previewTwips().empty());

        QTest::keyClick(extraction(window), Qt::Key_Escape);
        QVERIFY(!extraction(window)->isVisible());
        QVERIFY(!overlay(window)->isVisible());
        QCOMPARE(window.workspace().pointList(), before);
        // Leaving by Esc is no refusal, so no message may appear.
        QVERIFY(fakes.messages->shown.isEmpty());
    }

    void dragMarksTheArea() {
        testing::FakeServices fakes;
        StartedMainWindow window(fakes);
        testing::calibrateEarlier(window.workspace());
        QVERIFY(testing::exposeAndPaste(fakes, window, lineChart()));
        QVERIFY(window.active());
        window->showSeriesExtraction();
        QCOMPARE(in<QLabel>(window, "areaLabel")->text(), u"プロット領域"_qs);
        // Without a drag the area is the calibrated one: 150 to 1500 by 300 to 900 twips, that is
        // pixels 10 to 100 by 20 to 60.
        QCOMPARE(overlay(window)->area(), QRectF(QPointF(150, 300), QPointF(1500, 900)));

        QWidget *surface = window.surface();
        QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        // Two moves, so the area must follow to the last position and not stop at the first one.
        QTest::mouseMove(surface, QPoint(50, 50));
        QTest::mouseMove(surface, QPoint(80, 70));
        QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, QPoint(80, 70));
        // Pixels times 15: the press at (20, 20) gives 300, 300 and the release at (80, 70) gives
        // 1200, 1050.
        QCOMPARE(extraction(window)->areaTwips(), QRectF(QPointF(300, 300), QPointF(1200, 1050)));
        QCOMPARE(in<QLabel>(window, "areaLabel")->text(), u"ドラッグした範囲"_qs);
        QCOMPARE(overlay(window)->area(), extraction(window)->areaTwips());
        // The press started a drag: nothing was collected.
        QCOMPARE(window.workspace().pointList(), u"X,Y\r\n"_qs);

        // The button drops the dragged area and returns to the plot area.
        QTest::mouseClick(in<QPushButton>(window, "plotAreaButton"), Qt::LeftButton);
        QCOMPARE(in<QLabel>(window, "areaLabel")->text(), u"プロット領域"_qs);
    }

    void refusesWithAMessage_data() {
        QTest::addColumn<QPoint>("pick");
        QTest::addColumn<QRect>("drag"); // surface pixels; empty: the plot area
        QTest::addColumn<picture::SeriesRefusal>("refusal");
        // Pixel (120, 10) is white, as is nearly all of the plot area, so far too many pixels
        // match for a line to be told apart.
        QTest::addRow("the background picked")
            << QPoint(120, 10) << QRect() << picture::SeriesRefusal::TooManyCandidates;
        // The colour is picked on the line, but the drag covers columns 100 to 139 and rows 5 to
        // 19, while the line runs at about rows 50 to 58 there.
        QTest::addRow("nothing of the colour in the dragged area")
            << QPoint(50, 40) << QRect(100, 5, 40, 15) << picture::SeriesRefusal::NothingOfColour;
    }
    void refusesWithAMessage() {
        QFETCH(QPoint, pick);
        QFETCH(QRect, drag);
        QFETCH(picture::SeriesRefusal, refusal);

        testing::FakeServices fakes;
        StartedMainWindow window(fakes);
        testing::calibrateEarlier(window.workspace());
        QVERIFY(testing::exposeAndPaste(fakes, window, lineChart()));
        QVERIFY(window.active());
        window->showSeriesExtraction();
        QWidget *surface = window.surface();
        // A default QRect has no width or height and so counts as empty; those rows keep the plot
        // area.
        if (!drag.isEmpty()) {
            QTest::mousePress(surface, Qt::LeftButton, Qt::NoModifier, drag.topLeft());
            QTest::mouseMove(surface, drag.bottomRight());
            QTest::mouseRelease(surface, Qt::LeftButton, Qt::NoModifier, drag.bottomRight());
        }
        // The pick comes after the drag, so that the search it starts already uses the dragged
        // area.
        QTest::mouseClick(in<QPushButton>(window, "pickColourButton"), Qt::LeftButton);
        QTest::mouseClick(surface, Qt::LeftButton, Qt::NoModifier, pick);
        // The fake services keep the messages in a list, where the test can wait for exactly one.
        QTRY_COMPARE(fakes.messages->shown.size(), 1);
        QCOMPARE(fakes.messages->shown.front().text,
                 dialogs::SeriesExtractionWindow::refusalText(refusal));
        // A refusal leaves nothing to add: no preview, a disabled button and a list with only its
        // header.
        QVERIFY(extraction(window)->previewTwips().empty());
        QVERIFY(!in<QPushButton>(window, "addButton")->isEnabled());
        QCOMPARE(window.workspace().pointList(), u"X,Y\r\n"_qs);
    }
};

QTEST_MAIN(SeriesExtractionTest)
#include "tst_seriesextraction.moc"
