// SPDX-License-Identifier: GPL-3.0-or-later
// The viewport: where the container and the scroll bars go for a picture, and how scrolling
// moves the picture.
#include "MainWindowFixture.h"
#include "main_window/ViewportLayout.h"
#include "support/FakeServices.h"

#include <QFrame>
#include <QSignalSpy>
#include <QTest>

using mainwindow::computeViewportLayout;
using mainwindow::TwipsRect;
using mainwindow::ViewportInput;

// Checks the viewport at two levels: computeViewportLayout as a plain calculation in twips, and a
// started window whose widgets are measured in pixels, 15 twips to the pixel. The calculation
// tests are data driven: a _data slot fills the rows and the slot of the same name runs once for
// each. The window tests build their own fakes and window, paste a picture, then scroll or resize
// and read the bars and the picture surface back. Both levels start from the same client area,
// 7500 x 5295 twips or 500 x 353 pixels, so the numbers of one can be checked against the other.
Q_DECLARE_METATYPE(TwipsRect)

namespace {

// The window of the first showing: client area 7500 x 5295 twips.
ViewportInput firstShowing(double pictureWidth, double pictureHeight) {
    // containerBorder and minimised are not set here. The rows count on their defaults: a picture
    // of exactly 7500 x 4425 is expected to need no bars, which holds only with a border of 0.
    // Rows that need other values change the returned copy.
    ViewportInput in;
    in.clientWidth = 7500;
    in.clientHeight = 5295;
    in.toolbarHeight = 420;
    in.statusHeight = 450;
    // Derived from the height: 5295 - 450 = 4845. The container runs from the toolbar's lower edge
    // at 420 down to here, so it is 4425 high while no horizontal bar shows.
    in.statusTop = in.clientHeight - in.statusHeight;
    in.pictureWidth = pictureWidth;
    in.pictureHeight = pictureHeight;
    in.vScrollWidth = 255;
    in.hScrollHeight = 255;
    return in;
}

} // namespace

class ViewportTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testing::initMainWindowSuite(); }

    void layoutFromSizes_data();
    void layoutFromSizes();
    void nothingLaidOut_data();
    void nothingLaidOut();

    void windowShowsBarsForPicture_data();
    void windowShowsBarsForPicture();
    void wholeOverhangCanBeScrolledTo();
    void scrollingMovesThePicture();
    void newPictureAfterScrollingStartsAtTopLeft();
    void minimisedWindowIsNotLaidOut();
    void tooLowWindowIsNotLaidOut();
    void growingTheWindowHidesTheBars();
};

// Each bar takes 255 twips from the container, and each maximum is the picture's size less what is
// left of the container. The small step is a fiftieth of the picture's size: 3000 / 50 = 60.
void ViewportTest::layoutFromSizes_data() {
    QTest::addColumn<ViewportInput>("in");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<TwipsRect>("container");
    QTest::addColumn<int>("hMaximum");
    QTest::addColumn<int>("vMaximum");
    QTest::addColumn<int>("hStep"); // -1: left as it was
    QTest::addColumn<int>("vStep");

    QTest::addRow("smaller picture: no bars")
        << firstShowing(3000, 2000) << false << false << TwipsRect{0, 420, 7500, 4425} << 0 << 0
        << 60 << 40;
    QTest::addRow("exactly the container's size: no bars")
        << firstShowing(7500, 4425) << false << false << TwipsRect{0, 420, 7500, 4425} << 0 << 0
        << 150 << 88;
    // One bar can force the other. The horizontal bar cuts the height from 4425 to 4170, so a
    // picture 4425 high now overhangs by 255; the vertical bar then cuts the width to 7245, and
    // 9000 - 7245 = 1755.
    QTest::addRow("wider and exactly as high: both bars")
        << firstShowing(9000, 4425) << true << true << TwipsRect{0, 420, 7245, 4170} << 1755 << 255
        << 180 << 88;
    QTest::addRow("taller and exactly as wide: both bars")
        << firstShowing(7500, 6000) << true << true << TwipsRect{0, 420, 7245, 4170} << 255 << 1830
        << 150 << 120;
    // 3000 still fits in the 4170 left under the horizontal bar, so the second bar is not set off
    // and the width stays 7500.
    QTest::addRow("wider, with room under the bar: horizontal only")
        << firstShowing(9000, 3000) << false << true << TwipsRect{0, 420, 7500, 4170} << 1500 << 0
        << 180 << 60;
    QTest::addRow("both larger") << firstShowing(20000, 10000) << true << true
                                 << TwipsRect{0, 420, 7245, 4170} << 12755 << 5830 << 400 << 200;

    ViewportInput narrow = firstShowing(60000, 1500);
    narrow.clientWidth = 7000;
    QTest::addRow("60000 twips in a 7000-twip container")
        << narrow << false << true << TwipsRect{0, 420, 7000, 4170} << 53000 << 0 << 1200 << 30;
    // 150000 - 7245 = 142755 and 100000 - 4170 = 95830, both beyond 32767, so the maxima must be
    // held in more than 16 bits.
    QTest::addRow("overhang past 16 bits")
        << firstShowing(150000, 100000) << true << true << TwipsRect{0, 420, 7245, 4170} << 142755
        << 95830 << 3000 << 2000;

    // 7460 would fit in 7500, but a border of 30 on both sides leaves 7440 inside. The overhang is
    // therefore 20, although the container's own rectangle is still given with its frame.
    ViewportInput framed = firstShowing(7460, 3000);
    framed.containerBorder = 30;
    QTest::addRow("the frame takes room from the picture")
        << framed << false << true << TwipsRect{0, 420, 7500, 4170} << 20 << 0 << 149 << 60;

    // 1275 / 50 = 25.5 goes up to 26, while 1325 / 50 = 26.5 goes down to 26. Rounding halves
    // upwards would give 27 for the second.
    QTest::addRow("small steps round halves to even")
        << firstShowing(1275, 1325) << false << false << TwipsRect{0, 420, 7500, 4425} << 0 << 0
        << 26 << 26;
    // 25 / 50 = 0.5 rounds to 0, and the layout then carries no step at all; 30 / 50 = 0.6 rounds
    // to 1 and is kept.
    QTest::addRow("a step of 0 is left as it was")
        << firstShowing(25, 30) << false << false << TwipsRect{0, 420, 7500, 4425} << 0 << 0 << -1
        << 1;

    // 200 - 255 would be a negative width, so the container keeps its 200 although the vertical
    // bar shows. The horizontal maximum follows from that width: 9000 - 200 = 8800.
    ViewportInput thin = firstShowing(9000, 9000);
    thin.clientWidth = 200;
    QTest::addRow("a bar wider than the window leaves the width as it was")
        << thin << true << true << TwipsRect{0, 420, 200, 4170} << 8800 << 4830 << 180 << 180;
}

void ViewportTest::layoutFromSizes() {
    QFETCH(ViewportInput, in);
    QFETCH(bool, vertical);
    QFETCH(bool, horizontal);
    QFETCH(TwipsRect, container);
    QFETCH(int, hMaximum);
    QFETCH(int, vMaximum);
    QFETCH(int, hStep);
    QFETCH(int, vStep);

    const auto layout = computeViewportLayout(in);
    QVERIFY(layout.has_value());
    QCOMPARE(layout->vertical.visible, vertical);
    QCOMPARE(layout->horizontal.visible, horizontal);
    QCOMPARE(layout->container, container);
    QCOMPARE(layout->horizontal.maximum, hMaximum);
    QCOMPARE(layout->vertical.maximum, vMaximum);
    // smallStep is optional. An empty one is turned into -1 to match the rows, a value that no
    // picture size in them could yield as a step.
    QCOMPARE(layout->horizontal.smallStep.value_or(-1), hStep);
    QCOMPARE(layout->vertical.smallStep.value_or(-1), vStep);
    // The bars sit against the container's lower and right edges and share its length, leaving the
    // corner free when both show. Their places are compared in every row, also where a bar is not
    // visible.
    const TwipsRect hBar{0, container.height + in.toolbarHeight, container.width, 255};
    const TwipsRect vBar{container.width, in.toolbarHeight, 255, container.height};
    QCOMPARE(layout->horizontal.geometry, hBar);
    QCOMPARE(layout->vertical.geometry, vBar);
}

void ViewportTest::nothingLaidOut_data() {
    QTest::addColumn<ViewportInput>("in");
    QTest::addColumn<bool>("laidOut");

    ViewportInput minimised = firstShowing(9000, 9000);
    minimised.minimised = true;
    QTest::addRow("minimised") << minimised << false;

    // statusTop has to be worked out again after each change of clientHeight, or it would still
    // describe the taller window. At 900 it is 450 and nothing may be laid out; at 901 it is 451
    // and there must be a layout.
    ViewportInput low = firstShowing(9000, 9000);
    low.clientHeight = 900;
    low.statusTop = low.clientHeight - low.statusHeight;
    QTest::addRow("no room between the bars") << low << false;

    low.clientHeight = 901;
    low.statusTop = low.clientHeight - low.statusHeight;
    QTest::addRow("one twip of room") << low << true;
}

void ViewportTest::nothingLaidOut() {
    QFETCH(ViewportInput, in);
    QFETCH(bool, laidOut);
    QCOMPARE(computeViewportLayout(in).has_value(), laidOut);
}

void ViewportTest::windowShowsBarsForPicture_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<bool>("vertical");
    QTest::addColumn<bool>("horizontal");
    QTest::addColumn<QRect>("container");

    // Client area 500 x 353 pixels: toolbar 28, status bar 30, container frame 2 on each side,
    // so the picture sees 496 x 291 pixels; a bar is 17 pixels thick.
    QTest::addRow("smaller") << QSize(100, 80) << false << false << QRect(0, 28, 500, 295);
    QTest::addRow("exactly the inner size")
        << QSize(496, 291) << false << false << QRect(0, 28, 500, 295);
    QTest::addRow("wider and exactly as high")
        << QSize(800, 291) << true << true << QRect(0, 28, 483, 278);
    QTest::addRow("taller and exactly as wide")
        << QSize(496, 600) << true << true << QRect(0, 28, 483, 278);
    QTest::addRow("wider only") << QSize(800, 200) << false << true << QRect(0, 28, 500, 278);
    QTest::addRow("both larger") << QSize(1000, 900) << true << true << QRect(0, 28, 483, 278);
}

void ViewportTest::windowShowsBarsForPicture() {
    QFETCH(QSize, picture);
    QFETCH(bool, vertical);
    QFETCH(bool, horizontal);
    QFETCH(QRect, container);

    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    // isVisible() is true only once the window itself is shown, so the checks on the bars need an
    // exposed window. The client size is checked next because the rows' rectangles hold for 500 x
    // 353 alone.
    QVERIFY(window.exposed());
    QCOMPARE(window.client()->size(), QSize(500, 353));

    testing::pastePicture(fakes, window, testing::testPicture(picture));

    QCOMPARE(window.surface()->size(), picture);
    QCOMPARE(window.surface()->pos(), QPoint(0, 0));
    QCOMPARE(window.widget(QStringLiteral("viewportFrame"))->geometry(), container);
    QCOMPARE(window.vScroll()->isVisible(), vertical);
    QCOMPARE(window.hScroll()->isVisible(), horizontal);
    QCOMPARE(window.vScroll()->geometry(), QRect(container.width(), 28, 17, container.height()));
    QCOMPARE(window.hScroll()->geometry(),
             QRect(0, 28 + container.height(), container.width(), 17));

    // Every bar that shows reaches the picture's far edge: the whole overhang, in twips.
    const QSize inner = container.size() - QSize(4, 4);
    if (horizontal) {
        QCOMPARE(window.hScroll()->maximum(), (picture.width() - inner.width()) * 15);
    }
    if (vertical) {
        QCOMPARE(window.vScroll()->maximum(), (picture.height() - inner.height()) * 15);
    }
    QCOMPARE(window.hScroll()->minimum(), 0);
    QCOMPARE(window.vScroll()->minimum(), 0);
}

void ViewportTest::wholeOverhangCanBeScrolledTo() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    // 4000 pixels are 60000 twips, far past what a 16-bit bar could reach.
    QVERIFY(testing::exposeAndPaste(fakes, window, testing::testPicture(QSize(4000, 100))));

    QScrollBar *bar = window.hScroll();
    QVERIFY(bar->isVisible());
    QVERIFY(!window.vScroll()->isVisible());
    QCOMPARE(bar->singleStep(), 1200);
    // 3504 pixels of overhang make 52560 twips. Only the horizontal bar shows, so the view keeps
    // its full inner width of 496.
    QCOMPARE(bar->maximum(), (4000 - 496) * 15);

    bar->setValue(bar->maximum());
    QWidget *viewport = window.surface()->parentWidget();
    // The picture's right edge now lies on the viewport's right edge.
    QCOMPARE(window.surface()->x() + window.surface()->width(), viewport->width());
}

void ViewportTest::scrollingMovesThePicture() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(testing::exposeAndPaste(fakes, window, testing::testPicture(QSize(1500, 1200))));

    // The bar counts twips and the surface moves in pixels the other way: 1500 / 15 = 100 pixels
    // to the left.
    window.hScroll()->setValue(1500);
    QCOMPARE(window.surface()->pos(), QPoint(-100, 0));
    window.vScroll()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    // One small step is 18000 / 50 = 360 twips, which moves the surface up by 24 pixels.
    QCOMPARE(window.vScroll()->value(), 1200 * 15 / 50);
    QCOMPARE(window.surface()->pos(), QPoint(-100, -24));

    // The user sees the picture's corner pixel leave the viewport's corner.
    QWidget *viewport = window.surface()->parentWidget();
    QVERIFY(testing::seenAt(viewport, QPoint(0, 0)) != QColor(250, 10, 10));
    window.hScroll()->setValue(0);
    window.vScroll()->setValue(0);
    QCOMPARE(testing::seenAt(viewport, QPoint(0, 0)), QColor(250, 10, 10));
}

void ViewportTest::newPictureAfterScrollingStartsAtTopLeft() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(testing::exposeAndPaste(fakes, window, testing::testPicture(QSize(1500, 1200))));
    window.hScroll()->setValue(3000);
    window.vScroll()->setValue(2000);

    // 900 x 700 still overhangs by 421 and 426 pixels, or 6315 and 6390 twips. The old values 3000
    // and 2000 would be valid in the new ranges, so the zeros can only come from a reset.
    testing::pastePicture(fakes, window, testing::testPicture(QSize(900, 700)));
    QCOMPARE(window.hScroll()->value(), 0);
    QCOMPARE(window.vScroll()->value(), 0);
    QCOMPARE(window.surface()->pos(), QPoint(0, 0));
}

void ViewportTest::minimisedWindowIsNotLaidOut() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(testing::exposeAndPaste(fakes, window, testing::testPicture(QSize(1500, 1200))));
    window.hScroll()->setValue(3000);

    window->showMinimized();
    QTRY_VERIFY(window->isMinimized());
    // The whole picture would fit in 2000 x 2000. A layout run now would hide the bar and clear
    // its value, so the unchanged 3000 shows that none took place.
    window.resizeClient(QSize(2000, 2000));
    QCOMPARE(window.hScroll()->value(), 3000);
    QVERIFY(window.hScroll()->isVisible());

    window->showNormal();
    QTRY_VERIFY(!window->isMinimized());
    // Restoring the window brings the delayed layout, which may come an event later, hence the
    // waiting comparison.
    QTRY_COMPARE(window.hScroll()->value(), 0);
    QCOMPARE(window.surface()->pos(), QPoint(0, 0));
    QVERIFY(!window.hScroll()->isVisible());
}

void ViewportTest::tooLowWindowIsNotLaidOut() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(testing::exposeAndPaste(fakes, window, testing::testPicture(QSize(1500, 1200))));
    window.hScroll()->setValue(3000);

    // 60 pixels are 900 twips: no room between the toolbar and the status bar.
    window.resizeClient(QSize(500, 60));
    QTRY_COMPARE(window.client()->height(), 60);
    QCOMPARE(window.hScroll()->value(), 3000);

    window.resizeClient(QSize(500, 353));
    QTRY_COMPARE(window.client()->height(), 353);
    // The picture still overhangs at this size, so the 0 comes from the layout starting again at
    // the top left and not from an empty range.
    QCOMPARE(window.hScroll()->value(), 0);
}

void ViewportTest::growingTheWindowHidesTheBars() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(testing::exposeAndPaste(fakes, window, testing::testPicture(QSize(700, 500))));
    QVERIFY(window.hScroll()->isVisible());
    QVERIFY(window.vScroll()->isVisible());

    window.resizeClient(QSize(800, 700));
    QTRY_COMPARE(window.client()->size(), QSize(800, 700));
    QVERIFY(!window.hScroll()->isVisible());
    QVERIFY(!window.vScroll()->isVisible());
    // 700 less the toolbar's 28 and the status bar's 30 leaves 642. Inside the frame that is 796 x
    // 638, room enough for 700 x 500 without bars.
    QCOMPARE(window.widget(QStringLiteral("viewportFrame"))->geometry(), QRect(0, 28, 800, 642));
}

// The class with Q_OBJECT is defined in a source file, so the moc output has to be included after
// it for the slots to be found.
QTEST_MAIN(ViewportTest)
#include "tst_viewport.moc"
