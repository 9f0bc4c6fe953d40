// SPDX-License-Identifier: GPL-3.0-or-later
// Scrolling the view: the wheel by the small step, Shift+wheel sideways, a touchpad's pixel
// deltas as they come, and a click on a bar's track moving one view.
#include "MainWindowFixture.h"
#include "ViewTestSupport.h"
#include "support/FakeServices.h"

#include <QApplication>
#include <QStyle>
#include <QStyleOptionSlider>

using testing::StartedMainWindow;

namespace {

// Where a click on bar's track lands past its handle, in the direction of larger values.
QPoint trackPastHandle(QScrollBar *bar) {
    // QScrollBar's own initStyleOption is protected, so the option is filled by hand from the
    // bar's getters. It has to mirror the bar's range, position and page step, because the style
    // works out the handle's length and place from them.
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    // With no flip, larger values lie to the right of the handle or below it, which is the side
    // this function returns.
    option.upsideDown = false;
    // The style gives the handle's rectangle in the bar's own coordinates, which is what
    // QTest::mouseClick expects.
    const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                      QStyle::SC_ScrollBarSlider, bar);
    // QRect::right() and bottom() are the last pixels inside the handle, so adding 4 lands clearly
    // on the track: a handle over columns 0 to 99 gives x = 103.
    return bar->orientation() == Qt::Horizontal ? QPoint(handle.right() + 4, handle.center().y())
                                                : QPoint(handle.center().x(), handle.bottom() + 4);
}

} // namespace

// Bar values are in twips, 15 to a pixel at these settings, while the surface's position is in
// pixels. The tests check both, so a bar that moves without its picture fails too.
class ScrollingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testing::initMainWindowSuite(); }
    void cleanup() { testing::flushDeletes(); }

    // Qt Test pairs a slot with the one of the same name ending in _data and runs it once for each
    // row, with cleanup() after every row.
    void wheelScrollsByTheSmallStep_data();
    void wheelScrollsByTheSmallStep();
    void wheelScrollsNothingThatFits();
    void trackClickMovesOneView_data();
    void trackClickMovesOneView();
};

void ScrollingTest::wheelScrollsByTheSmallStep_data() {
    QTest::addColumn<QPoint>("angle");
    QTest::addColumn<QPoint>("pixels");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("hValue");
    QTest::addColumn<int>("vValue");
    // The picture is 600 x 3000 pixels: small steps of 180 and 900 twips.
    const int none = Qt::NoModifier;
    // The modifiers travel as int columns and are turned back into Qt::KeyboardModifiers where the
    // wheel is turned.
    const int shift = Qt::ShiftModifier;
    // Qt counts 120 angle units to a notch, and a negative y turns the wheel down. One notch gives
    // 900 twips and half a notch, 60 units, gives 450, so partial turns count in proportion.
    QTest::addRow("one notch down: one small step")
        << QPoint(0, -120) << QPoint() << none << 0 << 900;
    QTest::addRow("three notches down") << QPoint(0, -360) << QPoint() << none << 0 << 2700;
    QTest::addRow("half a notch: half a step") << QPoint(0, -60) << QPoint() << none << 0 << 450;
    QTest::addRow("up at the top stays") << QPoint(0, 120) << QPoint() << none << 0 << 0;
    QTest::addRow("Shift: sideways") << QPoint(0, -120) << QPoint() << shift << 180 << 0;
    QTest::addRow("tilted wheel: sideways") << QPoint(-120, 0) << QPoint() << none << 180 << 0;
    // When pixel deltas are present they win over the angle: 7 and 23 pixels times 15 give 105 and
    // 345 twips, where the angle of a full notch down would have given 900.
    QTest::addRow("touchpad: its pixels, as twips")
        << QPoint(-40, -120) << QPoint(-7, -23) << none << 105 << 345;
    QTest::addRow("touchpad with Shift: sideways")
        << QPoint(0, -120) << QPoint(0, -23) << shift << 345 << 0;
}

void ScrollingTest::wheelScrollsByTheSmallStep() {
    QFETCH(QPoint, angle);
    QFETCH(QPoint, pixels);
    QFETCH(int, modifiers);
    QFETCH(int, hValue);
    QFETCH(int, vValue);
    // The fakes are declared before the window so that they are destroyed after it.
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(testing::exposeAndPaste(fakes, window, testing::testPicture(QSize(600, 3000))));
    // The expected values in the rows rest on these steps, a fiftieth of the picture each: 600 x
    // 15 / 50 = 180 and 3000 x 15 / 50 = 900.
    QCOMPARE(window.hScroll()->singleStep(), 180);
    QCOMPARE(window.vScroll()->singleStep(), 900);

    testing::turnWheel(testing::viewport(window), QPoint(50, 50), angle,
                       Qt::KeyboardModifiers(modifiers), pixels);
    QCOMPARE(window.hScroll()->value(), hValue);
    QCOMPARE(window.vScroll()->value(), vValue);
    // The surface moves against the bars: a vertical value of 900 twips puts it at y = -60 pixels.
    QCOMPARE(window.surface()->pos(), -picture::twipsPoint(hValue, vValue));
}

void ScrollingTest::wheelScrollsNothingThatFits() {
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(testing::exposeAndPaste(fakes, window, testing::testPicture(QSize(100, 80))));
    // The point lies outside the 100 x 80 picture, so the wheel turns over the empty part of the
    // view; both directions are tried before the position is checked.
    testing::turnWheel(testing::viewport(window), QPoint(150, 150), QPoint(0, -120));
    testing::turnWheel(testing::viewport(window), QPoint(150, 150), QPoint(0, -120),
                       Qt::ShiftModifier);
    QCOMPARE(window.surface()->pos(), QPoint(0, 0));
}

void ScrollingTest::trackClickMovesOneView_data() {
    QTest::addColumn<Qt::Orientation>("orientation");
    QTest::addColumn<int>("steps"); // zoom steps from 100 %
    QTest::newRow("vertical at 100 %") << Qt::Vertical << 0;
    QTest::newRow("horizontal at 100 %") << Qt::Horizontal << 0;
    QTest::newRow("vertical at 800 %") << Qt::Vertical << 6;
    QTest::newRow("horizontal at 800 %") << Qt::Horizontal << 6;
}

void ScrollingTest::trackClickMovesOneView() {
    QFETCH(Qt::Orientation, orientation);
    QFETCH(int, steps);
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    // The picture must exceed the view by at least one whole view each way, or the bar would stop
    // at its end before the full page.
    QVERIFY(testing::exposeAndPaste(fakes, window, testing::testPicture(QSize(1500, 1200))));
    testing::zoomSteps(window, steps);
    QScrollBar *bar = orientation == Qt::Vertical ? window.vScroll() : window.hScroll();
    const QSize view = testing::viewport(window)->size();
    // The expected move is the view's size on screen and does not depend on the zoom, so the same
    // formula serves 100 % and 800 %.
    const int viewTwips =
        int(picture::pixelsToTwips(orientation == Qt::Vertical ? view.height() : view.width()));

    // The click point is computed after zooming because zooming changes the handle's length. The
    // bar starts at 0, so its value afterwards is the whole move.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, trackPastHandle(bar));
    QCOMPARE(bar->value(), viewTwips);
    const QPoint moved =
        orientation == Qt::Vertical ? QPoint(0, -view.height()) : QPoint(-view.width(), 0);
    QCOMPARE(window.surface()->pos(), moved);
}

QTEST_MAIN(ScrollingTest)
#include "tst_scrolling.moc"
