// SPDX-License-Identifier: GPL-3.0-or-later
// Zoom of the main view: the levels, the pointer read in the picture's own twips at every
// level and after scrolling, the wheel zooming about the pointer, fitting, the drawing of
// rasters and vector pictures, the crosshair, calibration clicks and the loupe following.
#include "MainWindowFixture.h"
#include "ViewTestSupport.h"
#include "dialogs/HelpWindow.h"
#include "dialogs/LoupeWindow.h"
#include "main_window/ZoomLevels.h"
#include "support/FakeServices.h"
#include "support/PictureDoubles.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QTextDocument>
#include <cmath>

using testing::StartedMainWindow;

namespace {

// Picture 300 x 200 at the given number of zoom steps from 100 %, scrolled to its corner.
bool showZoomed(testing::FakeServices &fakes, StartedMainWindow &window, const QImage &picture,
                int steps) {
    // The picture has to be in the window before any step is counted: a pasted picture opens at
    // 100 %, so steps is taken from there.
    if (!testing::exposeAndPaste(fakes, window, picture)) {
        return false;
    }
    // Each step multiplies the zoom by the square root of two, so n steps give 2^(n/2): 4 steps
    // are 400 %, 6 are 800 %, 10 are 3200 %, and -8 are 6.25 %, the lowest level.
    testing::zoomSteps(window, steps);
    return true;
}

} // namespace

// Checks the zoom from the plain functions that work out levels, fits and texts up to the window
// that uses them. Each window test builds its own fakes first and its window second, so the window
// is destroyed before the fakes it was given; nothing is carried from one test to the next. Most
// expected readings follow one rule: a surface position divided by the zoom gives picture pixels,
// and 15 twips make one picture pixel.
class ZoomTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this once, ahead of the first test, so the suite's set-up is in place before a
    // window is built.
    void initTestCase() { testing::initMainWindowSuite(); }
    // Called after each test and after each data row, when the window and the fakes local to the
    // test have already been destroyed.
    void cleanup() { testing::flushDeletes(); }

    // Qt Test pairs slots by name: the one ending in _data fills a table, then its partner runs
    // once for each row. Renaming one without the other breaks the pair.
    void levelsStepBySquareRootOfTwo_data();
    void levelsStepBySquareRootOfTwo();
    void fittingZoomKeepsAspect_data();
    void fittingZoomKeepsAspect();
    void zoomText_data();
    void zoomText();

    void pointerReadsPictureTwips_data();
    void pointerReadsPictureTwips();
    void pointerReadsPictureTwipsAfterScrolling();
    void readingsAt800StepByAnEighthOfAPixel();
    void calibrationTakesTheFractionalPosition_data();
    void calibrationTakesTheFractionalPosition();

    void wheelZoomsAboutThePointer();
    void keysZoomAboutTheCentreAndShowTheLevel();
    void panelOneShowsWhatTheHelpSays_data();
    void panelOneShowsWhatTheHelpSays();
    void levelsStopAtTheEnds();
    void fitShowsTheWholePicture_data();
    void fitShowsTheWholePicture();
    void newPictureOpensAt100AndResizingKeepsTheZoom();

    void rasterIsSharpAbove100AndSmoothBelow();
    void zoomedOutRasterIsDrawnFromOneReducedCopy_data();
    void zoomedOutRasterIsDrawnFromOneReducedCopy();
    void reducedCopyIsMadeOffTheWindowThread();
    void vectorIsDrawnAgainAtTheZoomAndScrollingReusesIt();
    void crosshairStaysOneScreenPixelWide();
    void loupeFollowsThePointer();
    void viewKeysWorkFromEveryWindow_data();
    void viewKeysWorkFromEveryWindow();
    void aTextFieldKeepsTheKeysItTypes();
    void focusOnThePictureIsFramed();
};

// The controls differ in what they do with keys themselves: buttons and choices take few, while
// the text edit and the value field take typed input. The view keys have to get through in either
// case.
void ZoomTest::viewKeysWorkFromEveryWindow_data() {
    QTest::addColumn<QString>("window"); // where the focus is when the keys come
    QTest::addColumn<QString>("focus");  // object name of the focused control
    QTest::addRow("point list's OK button") << u"pointListWindow"_qs << u"okButton"_qs;
    QTest::addRow("point list's text") << u"pointListWindow"_qs << u"pointListEdit"_qs;
    QTest::addRow("calibration's row choice") << u"calibrationDialog"_qs << u"rowChoice_0"_qs;
    QTest::addRow("calibration's value field") << u"calibrationDialog"_qs << u"valueField_0"_qs;
    QTest::addRow("display format") << u"displayFormatDialog"_qs << u"exponentBox_0"_qs;
}

// Zoom and the loupe follow their keys whichever window of the program has the focus.
void ZoomTest::viewKeysWorkFromEveryWindow() {
    // The names fetched here must match the column names in the _data slot, and the types must
    // match too, or Qt Test aborts the run.
    QFETCH(QString, window);
    QFETCH(QString, focus);
    testing::FakeServices fakes;
    StartedMainWindow main(fakes);
    QVERIFY(testing::exposeAndPaste(fakes, main, testing::testPicture(QSize(800, 600))));
    QWidget *tool = nullptr;
    if (window == u"pointListWindow") {
        main->showPointList();
        tool = main.pointList();
    } else if (window == u"calibrationDialog") {
        main->showCalibration();
        tool = main.calibration();
    } else {
        // Any window name other than the two above ends up here. A row for a further window needs
        // its own branch, or its control is looked for in the display format dialog.
        main->showDisplayFormat();
        tool = main.displayFormat();
    }
    QVERIFY(tool != nullptr);
    // Focus inside a window counts for the application once that window is active, so the wait
    // comes before setFocus.
    QVERIFY(QTest::qWaitForWindowActive(tool));
    auto *control = tool->findChild<QWidget *>(focus);
    QVERIFY(control != nullptr);
    control->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), control);

    // The key goes to the control in the tool window, not to the main window, yet the main
    // window's zoom has to move: 100 % up one step is 141 %.
    QTest::keyClick(control, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(testing::statusText(main), u"141%"_qs);
    // Back to 100 %, where the surface is as large as the picture. Without this the next step down
    // would start from 141 % and give 100 % instead of 71 %.
    QTest::keyClick(control, Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(main.surface()->size(), QSize(800, 600));
    QTest::keyClick(control, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(testing::statusText(main), u"71%"_qs);
    // The loupe starts hidden, so one press has to tick the menu item, create the window and show
    // it. Showing may take a few events, hence the retrying check.
    QTest::keyClick(control, Qt::Key_L, Qt::ControlModifier);
    QVERIFY(main.action(u"loupeAction"_qs)->isChecked());
    QVERIFY(main->loupeWindow() != nullptr);
    QTRY_VERIFY(main->loupeWindow()->isVisible());
}

// S snaps from any window, but in a text field it is a letter typed.
void ZoomTest::aTextFieldKeepsTheKeysItTypes() {
    testing::FakeServices fakes;
    StartedMainWindow main(fakes);
    QImage picture = testing::testPicture(QSize(300, 200), Qt::white);
    QVERIFY(testing::exposeAndPaste(fakes, main, picture));
    main->showPointList();
    QVERIFY(QTest::qWaitForWindowActive(main.pointList()));
    auto *edit = main.pointList()->findChild<QPlainTextEdit *>(u"pointListEdit"_qs);
    QVERIFY(edit != nullptr);
    // The point list's text edit and its OK button are in the same window, so the two halves of
    // this test differ in the focused control alone.
    edit->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(edit->hasFocus());
    // Sent without Shift, so the letter arrives in lower case. Looking at the end of the text
    // leaves room for whatever the list already holds.
    QTest::keyClick(edit, Qt::Key_S);
    QVERIFY(edit->toPlainText().endsWith(u's'));
    auto *ok = main.pointList()->findChild<QPushButton *>(u"okButton"_qs);
    ok->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(ok->hasFocus());
    // Nothing to snap to on a white picture: the status panel says so.
    QTest::keyClick(ok, Qt::Key_S);
    // The message appears in the main window although the key was pressed in the point list, which
    // shows that S reached the snapping from there.
    QCOMPARE(testing::statusText(main), u"近くに吸着先がありません"_qs);
}

// The frame around the picture takes the highlight colour while the picture has the focus.
void ZoomTest::focusOnThePictureIsFramed() {
    testing::FakeServices fakes;
    StartedMainWindow main(fakes);
    QVERIFY(testing::exposeAndPaste(fakes, main, testing::testPicture(QSize(300, 200))));
    QVERIFY(main.active());
    QWidget *frame = main.widget(u"viewportFrame"_qs);
    QVERIFY(frame != nullptr);
    // Taken from the Active colour group, which fits because the main window was checked to be
    // active just above.
    const QColor highlight = frame->palette().color(QPalette::Active, QPalette::Highlight);
    // Halfway along the bottom row of the frame widget: a pixel of its edge, clear of the picture
    // inside.
    const QPoint onFrame(frame->width() / 2, frame->height() - 1);
    // The focus is first moved off the picture, so that the plain colour is seen before the
    // highlight. Otherwise a frame that is painted in the highlight colour all the time would
    // pass.
    frame->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(!main.surface()->hasFocus());
    QVERIFY(testing::seenAt(frame, onFrame) != highlight);
    QTest::mouseClick(main.surface(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    QTRY_VERIFY(main.surface()->hasFocus());
    QCOMPARE(testing::seenAt(frame, onFrame), highlight);
    // Leaving the picture again shows that losing the focus repaints the frame too, not just
    // gaining it.
    frame->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(!main.surface()->hasFocus());
    QVERIFY(testing::seenAt(frame, onFrame) != highlight);
}

// The levels are powers of the square root of two from 1/16 to 32. A zoom that fitting left
// between two levels goes to the neighbouring level rather than being multiplied.
void ZoomTest::levelsStepBySquareRootOfTwo_data() {
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("steps");
    QTest::addColumn<double>("expected");
    QTest::newRow("100 % up one") << 1.0 << 1 << std::sqrt(2.0);
    QTest::newRow("100 % up two") << 1.0 << 2 << 2.0;
    QTest::newRow("100 % down one") << 1.0 << -1 << std::sqrt(0.5);
    QTest::newRow("800 % up one") << 8.0 << 1 << 8 * std::sqrt(2.0);
    QTest::newRow("3200 % stays") << 32.0 << 1 << 32.0;
    QTest::newRow("6.25 % stays") << 1.0 / 16 << -1 << 1.0 / 16;
    // 0.3 lies between the levels 0.25 and 0.3536. One step up gives 0.3536, not 0.3 times 1.414,
    // which would be 0.424.
    QTest::newRow("fitted 30 % up: next level") << 0.3 << 1 << std::sqrt(0.125);
    QTest::newRow("fitted 30 % down: next level") << 0.3 << -1 << 0.25;
    // A zoom beyond the range is brought back to its end even though the steps lead further out.
    QTest::addRow("far out of range up") << 1000.0 << 3 << 32.0;
}

// The expected roots and the function's result may be rounded differently in the last bits, so
// they are compared with a tolerance. On failure, 17 digits are printed, enough to tell any two
// doubles apart.
void ZoomTest::levelsStepBySquareRootOfTwo() {
    QFETCH(double, zoom);
    QFETCH(int, steps);
    QFETCH(double, expected);
    QVERIFY2(std::abs(mainwindow::steppedZoom(zoom, steps) - expected) < 1e-12,
             qPrintable(QString::number(mainwindow::steppedZoom(zoom, steps), 'g', 17)));
}

// The fit is the smaller of the two ratios of view to picture, kept between 1/16 and 32. For 2000
// x 500 in 500 x 250 the ratios are 0.25 and 0.5, so 0.25 is taken.
void ZoomTest::fittingZoomKeepsAspect_data() {
    QTest::addColumn<QSizeF>("picture");
    QTest::addColumn<QSizeF>("view");
    QTest::addColumn<double>("expected");
    QTest::addRow("wide picture: the width decides")
        << QSizeF(2000, 500) << QSizeF(500, 250) << 0.25;
    QTest::addRow("tall picture: the height decides")
        << QSizeF(300, 1000) << QSizeF(500, 250) << 0.25;
    // Both ratios are 10 here: fitting enlarges a small picture as well as reducing a large one.
    QTest::addRow("small picture grows") << QSizeF(50, 25) << QSizeF(500, 250) << 10.0;
    QTest::newRow("tiny picture stops at 3200 %") << QSizeF(2, 2) << QSizeF(500, 250) << 32.0;
    // The width alone would ask for 500 / 40000 = 0.0125. Raised to 0.0625, the picture is still
    // 2500 pixels wide, so at this limit a fitted picture can be larger than the view.
    QTest::newRow("huge picture stops at 6.25 %")
        << QSizeF(40000, 100) << QSizeF(500, 250) << 1.0 / 16;
    // A view without any size gives 100 %, not a zoom of zero.
    QTest::addRow("no view") << QSizeF(300, 200) << QSizeF(0, 0) << 1.0;
}

void ZoomTest::fittingZoomKeepsAspect() {
    QFETCH(QSizeF, picture);
    QFETCH(QSizeF, view);
    QFETCH(double, expected);
    QCOMPARE(mainwindow::fittingZoom(picture, view), expected);
}

// Large values are rounded to whole percent (70.71 becomes 71), while the small ones keep two
// decimals: the square root of 1/128 is 0.08839, shown as 8.84%.
void ZoomTest::zoomText_data() {
    QTest::addColumn<double>("zoom");
    QTest::addColumn<QString>("text");
    QTest::addRow("400") << 4.0 << u"400%"_qs;
    QTest::addRow("141") << std::sqrt(2.0) << u"141%"_qs;
    QTest::addRow("71") << std::sqrt(0.5) << u"71%"_qs;
    QTest::addRow("6.25") << 1.0 / 16 << u"6.25%"_qs;
    QTest::addRow("8.84") << std::sqrt(1.0 / 128) << u"8.84%"_qs;
    QTest::addRow("3200") << 32.0 << u"3200%"_qs;
}

void ZoomTest::zoomText() {
    QFETCH(double, zoom);
    QFETCH(QString, text);
    QCOMPARE(mainwindow::zoomText(zoom), text);
}

// Each line is the surface position divided by the zoom, times 15. At 400 %, x = 389 is picture
// pixel 97.25, which is 1458.75 twips; at 6.25 %, x = 3 is pixel 48, which is 720 twips.
void ZoomTest::pointerReadsPictureTwips_data() {
    QTest::addColumn<int>("steps");
    QTest::addColumn<QPoint>("at"); // on the picture surface, scrolled to its corner
    QTest::addColumn<QString>("line");
    QTest::newRow("100 %: pixel 97, 20 as always")
        << 0 << QPoint(97, 20) << u"X=1455.000  Y=300.000"_qs;
    QTest::newRow("400 %: a screen pixel is 3.75 twips")
        << 4 << QPoint(389, 81) << u"X=1458.750  Y=303.750"_qs;
    QTest::newRow("800 %: a screen pixel is 1.875 twips")
        << 6 << QPoint(401, 161) << u"X=751.875  Y=301.875"_qs;
    // 33 / 32 x 15 is 15.46875 and 65 / 32 x 15 is 30.46875; the readout rounds both to three
    // decimals.
    QTest::newRow("3200 %: a screen pixel is 0.46875 twips")
        << 10 << QPoint(33, 65) << u"X=15.469  Y=30.469"_qs;
    QTest::newRow("50 %: a screen pixel is two picture pixels")
        << -2 << QPoint(48, 10) << u"X=1440.000  Y=300.000"_qs;
    QTest::newRow("6.25 %: sixteen picture pixels")
        << -8 << QPoint(3, 2) << u"X=720.000  Y=480.000"_qs;
    // Here the zoom is irrational: 10 / 1.41421 x 15 = 106.066. No row of powers of two would show
    // a zoom that had been rounded to whole percent.
    QTest::newRow("141 %: between the powers of two")
        << 1 << QPoint(10, 20) << u"X=106.066  Y=212.132"_qs;
}

void ZoomTest::pointerReadsPictureTwips() {
    QFETCH(int, steps);
    QFETCH(QPoint, at);
    QFETCH(QString, line);
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(showZoomed(fakes, window, testing::testPicture(QSize(300, 200)), steps));
    // Three decimals let the fractions of a twip show; with fewer, neighbouring screen pixels at
    // high zoom could read the same.
    testing::showDecimals(window, 3);

    testing::movePointer(window.surface(), at);
    QTRY_COMPARE(testing::readout(window), line);
}

void ZoomTest::pointerReadsPictureTwipsAfterScrolling() {
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(showZoomed(fakes, window, testing::testPicture(QSize(300, 200)), 6));
    testing::showDecimals(window, 3);
    // 100 and 50 screen pixels scrolled: the viewport's point (20, 10) is the surface's
    // (120, 60), an eighth of a picture pixel each.
    window.hScroll()->setValue(1500);
    // The scroll bars count 15 to a screen pixel at every zoom, so 750 moves the surface up by 50
    // pixels even at 800 %.
    window.vScroll()->setValue(750);
    QCOMPARE(window.surface()->pos(), QPoint(-100, -50));

    // The position is given in the viewport's coordinates, so the reading is right only if the
    // scrolled distance is added: (20 + 100) / 8 x 15 = 225 and (10 + 50) / 8 x 15 = 112.5.
    testing::movePointer(testing::viewport(window), QPoint(20, 10));
    QTRY_COMPARE(testing::readout(window), u"X=225.000  Y=112.500"_qs);
}

// At 800 % one screen pixel is 15 / 8 = 1.875 twips. A reading rounded to whole picture pixels
// would stay at 225 for all five positions.
void ZoomTest::readingsAt800StepByAnEighthOfAPixel() {
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(showZoomed(fakes, window, testing::testPicture(QSize(300, 200)), 6));
    testing::showDecimals(window, 3);
    const QStringList expected{u"X=225.000  Y=15.000"_qs, u"X=226.875  Y=15.000"_qs,
                               u"X=228.750  Y=15.000"_qs, u"X=230.625  Y=15.000"_qs,
                               u"X=232.500  Y=15.000"_qs};
    testing::movePointer(window.surface(), QPoint(120, 8));
    for (int i = 0; i < expected.size(); ++i) {
        // The pointer moves along one row, so x grows by 1.875 each time while y stays at 8 / 8 x
        // 15 = 15.
        QTest::mouseMove(window.surface(), QPoint(120 + i, 8));
        QTRY_COMPARE(testing::readout(window), expected.at(i));
    }
}

// A click at (777, 161) on the surface at 800 % is 777 / 8 x 15 = 1456.875 twips across and 161 /
// 8 x 15 = 301.875 down. The row decides which of the two is written.
void ZoomTest::calibrationTakesTheFractionalPosition_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("position");
    QTest::addRow("X axis left end takes x") << 0 << u"1456.875"_qs;
    QTest::addRow("Y axis top end takes y") << 2 << u"301.875"_qs;
}

void ZoomTest::calibrationTakesTheFractionalPosition() {
    QFETCH(int, row);
    QFETCH(QString, position);
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(showZoomed(fakes, window, testing::testPicture(QSize(300, 200)), 6));
    window.action(u"calibrationAction"_qs)->trigger();
    dialogs::CalibrationDialog &dialog = *window.calibration();
    QTRY_VERIFY(dialog.isVisible());
    // The row is chosen before the picture is clicked, since the click writes into whichever row
    // is selected at that moment.
    QTest::mouseClick(dialog.findChild<QWidget *>(QStringLiteral("rowChoice_%1").arg(row)),
                      Qt::LeftButton);
    // 777 / 8 = 97.125 picture pixels; scrolled there so the point is on screen.
    window.hScroll()->setValue(15 * 700);

    // Surface coordinates do not change with scrolling: with the surface 700 pixels to the left, x
    // = 777 appears at 77 in the viewport.
    testing::movePointer(window.surface(), QPoint(777, 161));
    QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::NoModifier, QPoint(777, 161));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("positionLabel_%1").arg(row))->text(),
             position);
}

// Covers both zooming with the pointer as the fixed point and the adding up of partial wheel
// turns. A full notch is 120 units of angle.
void ZoomTest::wheelZoomsAboutThePointer() {
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(testing::exposeAndPaste(fakes, window, testing::testPicture(QSize(400, 300))));
    QWidget *view = testing::viewport(window);
    const QPoint pointer(150, 100);
    // With the surface unscrolled at 100 %, the picture point under the pointer has the pointer's
    // own coordinates. The later checks compare with pointer for that reason.
    QCOMPARE(window.surface()->pos(), QPoint(0, 0));

    // Three notches up, one at a time, then one down: 283 %, then 200 %.
    for (int i = 0; i < 3; ++i) {
        testing::turnWheel(view, pointer, QPoint(0, 120), Qt::ControlModifier);
    }
    // Three steps of the square root of two from 100 % give 2.828.
    QCOMPARE(testing::pictureSurface(window)->zoom(), 2 * std::sqrt(2.0));
    QCOMPARE(testing::statusText(window), u"283%"_qs);
    // Works out the picture point now under the pointer. It captures by reference and reads the
    // surface's position and zoom at each call, so it can be used again after every turn.
    const auto under = [&] {
        return (QPointF(pointer) - QPointF(window.surface()->pos())) /
               testing::pictureSurface(window)->zoom();
    };
    // The picture point under the pointer stays there, to the screen pixel the scroll bars
    // can reach.
    QVERIFY2((under() - QPointF(pointer)).manhattanLength() <= 1.0,
             qPrintable(QStringLiteral("%1, %2").arg(under().x()).arg(under().y())));
    testing::turnWheel(view, pointer, QPoint(0, -120), Qt::ControlModifier);
    QCOMPARE(testing::statusText(window), u"200%"_qs);
    QVERIFY((under() - QPointF(pointer)).manhattanLength() <= 1.0);

    // A wheel that reports in smaller steps zooms once the turns add up to a notch.
    testing::turnWheel(view, pointer, QPoint(0, 60), Qt::ControlModifier);
    // Half a notch changes nothing yet, but it has to be remembered: the next 60 units complete
    // the 120 and give one step.
    QCOMPARE(testing::statusText(window), u"200%"_qs);
    testing::turnWheel(view, pointer, QPoint(0, 60), Qt::ControlModifier);
    QCOMPARE(testing::statusText(window), u"283%"_qs);
}

void ZoomTest::panelOneShowsWhatTheHelpSays_data() {
    QTest::addColumn<int>("zoomSteps");
    QTest::addColumn<QString>("shown");
    // addRow takes a printf format, so a percent sign in a row name is doubled. newRow takes the
    // name as it is, which is why rows named with a single sign use it.
    QTest::addRow("at 100 %%") << 0 << u"ｽﾃｰﾀｽ"_qs;
    QTest::addRow("at 200 %%") << 2 << u"200%"_qs;
}

// Ties the help text to the program: the same string is expected in the status panel and in the
// help page, so changing the wording in one place alone fails here.
void ZoomTest::panelOneShowsWhatTheHelpSays() {
    QFETCH(int, zoomSteps);
    QFETCH(QString, shown);
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(testing::exposeAndPaste(fakes, window, testing::testPicture(QSize(800, 600))));
    testing::zoomSteps(window, zoomSteps);
    QCOMPARE(testing::statusText(window), shown);
    window.action(u"helpContentsAction"_qs)->trigger();
    auto *help = window.child<dialogs::HelpWindow>(QString());
    QVERIFY(help != nullptr);
    const QString page = help->browser()->document()->toPlainText();
    // The help's sentence on the zoom names what panel 1 shows, in the same characters.
    const qsizetype sentence = page.indexOf(u"ステータスバーの左端に倍率"_qs);
    // A phrase that is not found gives -1, which must not go on into the cutting below.
    QVERIFY(sentence >= 0);
    // Cuts from the phrase to the end of its line, so that a match elsewhere on the page does not
    // count.
    const QString said = page.mid(sentence, page.indexOf(u'\n', sentence) - sentence);
    // The brackets are part of the search: 200% has to be quoted by itself and is not found inside
    // a quoted 3200%.
    QVERIFY2(said.contains(u'「' + shown + u'」'), qPrintable(said));
    help->close();
}

// The keys carry no position, so the middle of the viewport is the fixed point. The picture is
// larger than the view, which leaves the scroll bars room to hold it.
void ZoomTest::keysZoomAboutTheCentreAndShowTheLevel() {
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(testing::exposeAndPaste(fakes, window, testing::testPicture(QSize(800, 600))));
    QVERIFY(window.active());
    QWidget *view = testing::viewport(window);
    // Computed with QRectF, as the centre of an integer QRect would be rounded to a whole pixel.
    const QPointF centre = QRectF(view->rect()).center();
    QCOMPARE(testing::statusText(window), u"ｽﾃｰﾀｽ"_qs);

    QTest::keyClick(window.window(), Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(testing::statusText(window), u"141%"_qs);
    // The equals key zooms in like plus does; on many keyboards the two share a key and plus needs
    // Shift.
    QTest::keyClick(window.window(), Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(testing::statusText(window), u"200%"_qs);
    QCOMPARE(window.surface()->size(), QSize(1600, 1200));
    // At 200 % the distance from the surface's corner is halved to get picture pixels. The picture
    // started unscrolled at 100 %, so the point sought is centre itself.
    const QPointF under = (centre - QPointF(window.surface()->pos())) / 2.0;
    QVERIFY2((under - centre).manhattanLength() <= 1.0,
             qPrintable(QStringLiteral("%1, %2").arg(under.x()).arg(under.y())));

    QTest::keyClick(window.window(), Qt::Key_1, Qt::ControlModifier);
    QCOMPARE(window.surface()->size(), QSize(800, 600));
    QCOMPARE(testing::statusText(window), u"ｽﾃｰﾀｽ"_qs);
    QTest::keyClick(window.window(), Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(testing::statusText(window), u"71%"_qs);
    // Sizes are rounded up so that no part of the last pixel is cut off: 800 x 0.7071 = 565.7
    // gives 566 and 600 x 0.7071 = 424.3 gives 425.
    QCOMPARE(window.surface()->size(), QSize(566, 425));
}

void ZoomTest::levelsStopAtTheEnds() {
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(testing::exposeAndPaste(fakes, window, testing::testPicture(QSize(160, 80))));
    // Eight steps lead from 100 % to 6.25 %; the other four have to leave it there. The picture is
    // then 160 / 16 by 80 / 16 pixels.
    testing::zoomSteps(window, -12);
    QCOMPARE(testing::statusText(window), u"6.25%"_qs);
    QCOMPARE(window.surface()->size(), QSize(10, 5));
    // 18 steps lead from 6.25 % to 3200 %. Had the surplus steps below been counted, 25 would not
    // be enough to rule out a lower level than the top one by much, so the exact size is checked
    // as well.
    testing::zoomSteps(window, 25);
    QCOMPARE(testing::statusText(window), u"3200%"_qs);
    QCOMPARE(window.surface()->size(), QSize(5120, 2560));
    // Far more than 16 bits of twips: the whole overhang is still reached.
    QVERIFY(window.hScroll()->maximum() > 32767);
    window.hScroll()->setValue(window.hScroll()->maximum());
    // At the end of the bar the last column of the picture lies on the last column of the
    // viewport: nothing is left out of reach and no gap opens.
    QCOMPARE(window.surface()->geometry().right(), testing::viewport(window)->rect().right());
}

void ZoomTest::fitShowsTheWholePicture_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addRow("larger than the view, wide") << QSize(2000, 700);
    QTest::addRow("larger than the view, tall") << QSize(300, 2000);
    QTest::addRow("smaller than the view") << QSize(60, 20);
}

void ZoomTest::fitShowsTheWholePicture() {
    QFETCH(QSize, picture);
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(testing::exposeAndPaste(fakes, window, testing::testPicture(picture)));
    QVERIFY(window.active());

    QTest::keyClick(window.window(), Qt::Key_0, Qt::ControlModifier);
    // Both sizes are read after the key, so they belong to the fitted layout, in which the scroll
    // bars are hidden.
    const QSize view = testing::viewport(window)->size();
    const QSize shown = window.surface()->size();
    QVERIFY(!window.hScroll()->isVisible());
    QVERIFY(!window.vScroll()->isVisible());
    QCOMPARE(window.surface()->pos(), QPoint(0, 0));
    QVERIFY2(shown.width() <= view.width() && shown.height() <= view.height(),
             qPrintable(QStringLiteral("%1 x %2 in %3 x %4")
                            .arg(shown.width())
                            .arg(shown.height())
                            .arg(view.width())
                            .arg(view.height())));
    // At least one direction has to fill the view to within a pixel; a picture merely made small
    // enough would satisfy the checks above.
    QVERIFY(shown.width() >= view.width() - 1 || shown.height() >= view.height() - 1);
    const double zoom = testing::pictureSurface(window)->zoom();
    // The small amount taken off before rounding up absorbs floating-point error: a product of
    // 500.0000000001 has to give 500, not 501.
    QCOMPARE(shown, QSize(int(std::ceil(picture.width() * zoom - 1e-6)),
                          int(std::ceil(picture.height() * zoom - 1e-6))));
    // A fitted zoom usually lies between two levels, so the text is compared with that of the
    // actual zoom.
    QCOMPARE(testing::statusText(window), mainwindow::zoomText(zoom));
}

void ZoomTest::newPictureOpensAt100AndResizingKeepsTheZoom() {
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(showZoomed(fakes, window, testing::testPicture(QSize(300, 200)), 4));
    QCOMPARE(window.surface()->size(), QSize(1200, 800));

    // Enlarging the window must not fit the picture again. The new client width of 540 is waited
    // for before the surface is measured.
    window.resizeClient(window.client()->size() + QSize(40, 30));
    QTRY_COMPARE(window.client()->size().width(), 540);
    QCOMPARE(window.surface()->size(), QSize(1200, 800));
    QCOMPARE(testing::statusText(window), u"400%"_qs);

    // Pasting while at 400 % has to start over at 100 %, where the surface is as large as the new
    // picture.
    testing::pastePicture(fakes, window, testing::testPicture(QSize(120, 90)));
    QCOMPARE(window.surface()->size(), QSize(120, 90));
    QCOMPARE(testing::statusText(window), u"ｽﾃｰﾀｽ"_qs);
}

void ZoomTest::rasterIsSharpAbove100AndSmoothBelow() {
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    const QImage picture = testing::checkerboard(QSize(64, 48));
    QVERIFY(showZoomed(fakes, window, picture, 4));
    // Converted to a plain 32-bit format so that the colour values can be compared as numbers,
    // whatever format the grab has.
    const QImage seen =
        window.surface()->grab(QRect(0, 0, 40, 40)).toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < seen.height(); ++y) {
        for (int x = 0; x < seen.width(); ++x) {
            // Integer division maps each block of 4 x 4 screen pixels to one picture pixel:
            // columns 4 to 7 all show column 1. A single blended pixel at a border fails.
            if (seen.pixel(x, y) != picture.pixel(x / 4, y / 4)) {
                QFAIL(qPrintable(QStringLiteral("screen pixel %1, %2 is not picture pixel %3, %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(x / 4)
                                     .arg(y / 4)));
            }
        }
    }

    testing::zoomSteps(window, -6); // 50 %: two by two picture pixels in each screen pixel
    // Averaging black and white gives a middle grey near 128. Dropping every other pixel would
    // leave pure black or white, outside the limits.
    const QColor reduced = testing::seenAt(window.surface(), QPoint(10, 10));
    QVERIFY2(reduced.red() > 64 && reduced.red() < 192, qPrintable(reduced.name()));
}

// For a 256 x 192 picture. Below 50 % the copy is the smallest one still no smaller than what is
// shown: at 18 % about 45 columns are needed, so the quarter copy with 64 serves and the eighth
// with 32 would not.
void ZoomTest::zoomedOutRasterIsDrawnFromOneReducedCopy_data() {
    QTest::addColumn<int>("steps");
    QTest::addColumn<QSize>("copy");
    QTest::newRow("71 %: the picture itself, smoothly") << -1 << QSize(0, 0);
    QTest::newRow("50 %: the picture itself, smoothly") << -2 << QSize(0, 0);
    QTest::newRow("35 %: the half copy") << -3 << QSize(128, 96);
    QTest::newRow("25 %: the quarter copy") << -4 << QSize(64, 48);
    QTest::newRow("18 %: the quarter copy") << -5 << QSize(64, 48);
    QTest::newRow("12.5 %: the eighth copy") << -6 << QSize(32, 24);
}

// Below 100 % a raster is drawn from at most one reduced copy, a power of two smaller, made
// when the zoom first needs it: never the whole picture scaled again at each zoom. Every zoom
// still averages the checkerboard to grey rather than dropping one of its colours.
void ZoomTest::zoomedOutRasterIsDrawnFromOneReducedCopy() {
    QFETCH(int, steps);
    QFETCH(QSize, copy);
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(showZoomed(fakes, window, testing::checkerboard(QSize(256, 192)), steps));
    mainwindow::PictureSurface *surface = window.view();
    surface->repaint(); // the first paint at the zoom asks for the copy
    // The copy arrives later, so its size is polled. For the rows that expect none, this holds at
    // once, and the same check after another paint confirms that none was made.
    QTRY_COMPARE(surface->reducedCopySize(), copy);
    const QColor seen = testing::seenAt(surface, QPoint(5, 5));
    QVERIFY2(seen.red() > 96 && seen.red() < 160, qPrintable(seen.name()));
    QCOMPARE(surface->reducedCopySize(), copy);
    // Back at 100 % the copy is no longer drawn from; a new picture drops it.
    testing::zoomSteps(window, -steps);
    // The corner of the checkerboard is pure black in the picture and grey in any reduced copy, so
    // black shows that the picture itself is drawn.
    QCOMPARE(testing::seenAt(surface, QPoint(0, 0)), QColor(Qt::black));
    testing::pastePicture(fakes, window, testing::checkerboard(QSize(64, 48)));
    QCOMPARE(surface->reducedCopySize(), QSize(0, 0));
}

// The copy is made off the window's thread: the paint that first needs it returns without it
// and draws the picture itself, and the surface repaints from the copy once it is in. A newer
// picture drops a copy still being made.
void ZoomTest::reducedCopyIsMadeOffTheWindowThread() {
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(showZoomed(fakes, window, testing::checkerboard(QSize(256, 192)), -4));
    mainwindow::PictureSurface *surface = window.view();
    surface->repaint();
    // No events are handled between the repaint and these checks, so a finished copy cannot have
    // been delivered yet. Handling events in between would make them depend on timing.
    QVERIFY(surface->reducedCopyPending());
    QCOMPARE(surface->reducedCopySize(), QSize(0, 0));
    const qint64 pixels = surface->picture().sizeInBytes();
    // The quarter copy of 256 x 192 is 64 x 48 pixels of 4 bytes, 12288 in all, and counts towards
    // the held bytes from the moment it is asked for.
    QCOMPARE(surface->heldBytes(), pixels + 64 * 48 * 4); // the copy being made is counted

    // Polling runs the event loop, which gives the finished copy its chance to come in.
    QTRY_VERIFY(!surface->reducedCopyPending());
    QCOMPARE(surface->reducedCopySize(), QSize(64, 48));
    // Its arrival repaints: what is on screen now is drawn from it, one to one at 25 %.
    const QImage shown = surface->grab(QRect(0, 0, 64, 48)).toImage();
    const QColor seen = shown.pixelColor(5, 5);
    QVERIFY2(seen.red() > 96 && seen.red() < 160, qPrintable(seen.name()));
    surface->repaint();
    QVERIFY(!surface->reducedCopyPending()); // made once while the level serves

    testing::zoomSteps(window, -2); // 12.5 %: the eighth copy, again in the background
    surface->repaint();
    QVERIFY(surface->reducedCopyPending());
    QCOMPARE(surface->reducedCopySize(), QSize(0, 0)); // the quarter went first
    // Pasted while the eighth copy is still pending: both the pending state and the old size have
    // to be gone straight away, without waiting for the work to finish.
    testing::pastePicture(fakes, window, testing::checkerboard(QSize(64, 48)));
    QVERIFY(!surface->reducedCopyPending());
    QCOMPARE(surface->reducedCopySize(), QSize(0, 0));
}

void ZoomTest::vectorIsDrawnAgainAtTheZoomAndScrollingReusesIt() {
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    auto drawing = std::make_shared<testing::ThinLinesDocument>(QSize(100, 80));
    mainwindow::PictureSurface *surface = testing::pictureSurface(window);
    // The document is given straight to the surface instead of being opened through the window, so
    // the window is asked to lay itself out afterwards.
    surface->setDocument(drawing);
    window->layoutViewport();
    QWidget *view = testing::viewport(window);
    view->repaint();
    QCOMPARE(drawing->draws.load(), 0); // at 100 % the picture as it was rendered is shown

    testing::zoomSteps(window, 6);
    QCOMPARE(surface->size(), QSize(800, 640));
    // Row 10 of the picture, an eighth of a pixel thick, is one sharp screen row at 800 %,
    // once the render off the GUI thread is in.
    view->repaint();
    QTRY_VERIFY(!surface->rendering());
    // Picture row 10 begins at screen row 80 at 800 %. Enlarging the 100 % rendering would spread
    // the line over eight rows, so the white rows on both sides prove a fresh drawing.
    QCOMPARE(testing::seenAt(view, QPoint(5, 80)), QColor(Qt::black));
    QCOMPARE(testing::seenAt(view, QPoint(5, 79)), QColor(Qt::white));
    QCOMPARE(testing::seenAt(view, QPoint(5, 81)), QColor(Qt::white));
    // The same for the upright line: picture column 20 begins at screen column 160, and column 161
    // is already white.
    QCOMPARE(testing::seenAt(view, QPoint(160, 30)), QColor(Qt::black));
    QCOMPARE(testing::seenAt(view, QPoint(161, 30)), QColor(Qt::white));

    // One more paint and wait let any rendering still under way finish, so that the count taken
    // next is a steady baseline.
    view->repaint();
    QTRY_VERIFY(!surface->rendering());
    const int drawn = drawing->draws;
    QVERIFY(drawn > 0);
    window.vScroll()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    window.hScroll()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    view->repaint();
    window.vScroll()->setValue(0);
    window.hScroll()->setValue(0);
    view->repaint();
    // A small scroll there and back must be served from what was already rendered; one additional
    // draw would change the count.
    QCOMPARE(drawing->draws.load(), drawn);

    // A part never shown before is drawn when it comes into view, at that zoom.
    window.vScroll()->setValue(window.vScroll()->maximum());
    view->repaint();
    QTRY_VERIFY(drawing->draws > drawn);
}

void ZoomTest::crosshairStaysOneScreenPixelWide() {
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(showZoomed(fakes, window, testing::testPicture(QSize(300, 200)), 6));
    // The crosshair is switched on before the pointer moves, so the move itself has to place the
    // lines.
    window.action(u"crosshairAction"_qs)->setChecked(true);
    testing::movePointer(window.surface(), QPoint(101, 53));
    mainwindow::PictureSurface *view = window.view();
    // The strips span the whole surface, 300 x 8 by 200 x 8 pixels, and stay one pixel thick
    // although a picture pixel is eight wide.
    QTRY_COMPARE(view->crosshairStrip(Qt::Horizontal), QRect(0, 53, 2400, 1));
    QCOMPARE(view->crosshairStrip(Qt::Vertical), QRect(101, 0, 1, 1600));

    // Zooming places the lines again on the reading position, across the new size.
    window.action(u"zoomOutAction"_qs)->trigger();
    window.action(u"zoomOutAction"_qs)->trigger();
    // Two steps down give 400 %. The reading stays at 101 / 8 = 12.625 and 53 / 8 = 6.625 picture
    // pixels, which land at 50.5 and 26.5 and are cut to 50 and 26.
    QCOMPARE(view->crosshairStrip(Qt::Horizontal), QRect(0, 26, 1200, 1));
    QCOMPARE(view->crosshairStrip(Qt::Vertical), QRect(50, 0, 1, 800));
}

void ZoomTest::loupeFollowsThePointer() {
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QImage picture = testing::testPicture(QSize(300, 200), Qt::white);
    // One red pixel on white makes it possible to tell exactly which picture pixel the loupe shows
    // at a given place.
    picture.setPixelColor(97, 20, QColor(200, 0, 0));
    QVERIFY(testing::exposeAndPaste(fakes, window, picture));
    QVERIFY(window.active());
    QAction *loupeAction = window.action(u"loupeAction"_qs);
    QVERIFY(!loupeAction->isChecked());

    QTest::keyClick(window.window(), Qt::Key_L, Qt::ControlModifier);
    QVERIFY(loupeAction->isChecked());
    dialogs::LoupeWindow *loupe = window->loupeWindow();
    QVERIFY(loupe != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(loupe));
    QCOMPARE(loupe->windowTitle(), u"拡大鏡"_qs);

    testing::movePointer(window.surface(), QPoint(97, 20));
    // Pixel 97, 20 at 100 % is 97 x 15 = 1455 and 20 x 15 = 300 twips. The loupe has to show the
    // same text as the main window.
    QTRY_COMPARE(loupe->position(), QPointF(1455, 300));
    QCOMPARE(loupe->readout(), testing::readout(window));
    // The reading position is the top-left corner of picture pixel 97, 20: at 8 times that
    // pixel fills the eight by eight screen pixels right of and below the crosshair.
    const QPoint centre = loupe->viewCentre();
    QCOMPARE(testing::seenAt(loupe->view(), centre + QPoint(3, 3)), QColor(200, 0, 0));
    // Three pixels left of the crosshair is still inside the enlarged pixel 96, which is white;
    // red here would mean the view is shifted.
    QCOMPARE(testing::seenAt(loupe->view(), centre + QPoint(-3, 3)), QColor(Qt::white));

    // Put elsewhere by the user, it comes back there; closed, the menu item is unchecked.
    const QPoint placed = loupe->pos() + QPoint(30, 20);
    loupe->move(placed);
    // Triggering the ticked item hides the loupe and the next trigger shows it, so the position
    // has to survive being hidden.
    loupeAction->trigger();
    QVERIFY(!loupe->isVisible());
    loupeAction->trigger();
    QVERIFY(loupe->isVisible());
    QCOMPARE(loupe->pos(), placed);
    loupe->close();
    // Closing the loupe by its own window has to untick the item as well, or the next trigger
    // would try to hide a window that is already gone from view.
    QVERIFY(!loupeAction->isChecked());
}

// The class with Q_OBJECT is defined in this source file, so its moc output is included below;
// without it the program would not link.
QTEST_MAIN(ZoomTest)
#include "tst_zoom.moc"
