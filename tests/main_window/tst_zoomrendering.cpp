// SPDX-License-Identifier: GPL-3.0-or-later
// Zooming a vector picture never waits for its render: the last rendering is shown scaled at
// once and the sharp one replaces it when it is in, a newer zoom or scroll stops renders
// nobody will see, and zoom keys and the wheel are taken while a render is held.
#include "MainWindowFixture.h"
#include "ViewTestSupport.h"
#include "main_window/ZoomLevels.h"
#include "support/FakeServices.h"
#include "support/PictureDoubles.h"

#include <QScrollBar>
#include <QSignalSpy>
#include <memory>

using testing::HeldRenderDocument;
using testing::StartedMainWindow;

namespace {

constexpr QSize kPictureSize(300, 200);

// The held picture shown in the window at 100 %, with nothing rendered yet.
std::shared_ptr<HeldRenderDocument> showHeld(StartedMainWindow &window) {
    auto held = std::make_shared<HeldRenderDocument>(kPictureSize);
    testing::pictureSurface(window)->setDocument(held);
    window->layoutViewport();
    testing::viewport(window)->repaint();
    return held;
}

} // namespace

class ZoomRenderingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testing::initMainWindowSuite(); }
    void cleanup() { testing::flushDeletes(); }

    void aStepShowsTheLastRenderingScaledThenTheSharpOne_data();
    void aStepShowsTheLastRenderingScaledThenTheSharpOne();
    void aNewerViewStopsTheRenderNobodyWillSee_data();
    void aNewerViewStopsTheRenderNobodyWillSee();
    void zoomStepsAreTakenWhileARenderIsHeld_data();
    void zoomStepsAreTakenWhileARenderIsHeld();
};

void ZoomRenderingTest::aStepShowsTheLastRenderingScaledThenTheSharpOne_data() {
    QTest::addColumn<int>("firstSteps");
    QTest::addColumn<int>("secondSteps");
    QTest::newRow("in, then in again") << 1 << 1;
    QTest::newRow("in by three, then out by one") << 3 << -1;
    QTest::newRow("in to 800 %, then in again") << 6 << 1;
}

void ZoomRenderingTest::aStepShowsTheLastRenderingScaledThenTheSharpOne() {
    QFETCH(int, firstSteps);
    QFETCH(int, secondSteps);
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    const std::shared_ptr<HeldRenderDocument> held = showHeld(window);
    mainwindow::PictureSurface *surface = testing::pictureSurface(window);
    QWidget *view = testing::viewport(window);
    const QPoint probe(10, 10);
    QCOMPARE(testing::seenAt(view, probe), QColor(HeldRenderDocument::kNatural));

    // The first step: the picture at 100 %, scaled, until the render is let go.
    held->hold();
    testing::zoomSteps(window, firstSteps);
    const double first = surface->zoom();
    view->repaint();
    QVERIFY(surface->rendering());
    QCOMPARE(testing::seenAt(view, probe), QColor(HeldRenderDocument::kNatural));
    QTRY_COMPARE(held->started(), 1);
    held->release();
    QTRY_COMPARE(testing::seenAt(view, probe), HeldRenderDocument::scaleColour(first));
    QTRY_VERIFY(!surface->rendering());

    // The next step shows that rendering, scaled, until its own is in.
    held->hold();
    testing::zoomSteps(window, secondSteps);
    const double second = surface->zoom();
    QVERIFY(second != first);
    view->repaint();
    QVERIFY(surface->rendering());
    QCOMPARE(testing::seenAt(view, probe), HeldRenderDocument::scaleColour(first));
    held->release();
    QTRY_COMPARE(testing::seenAt(view, probe), HeldRenderDocument::scaleColour(second));
    QVERIFY(!held->gaveUp());
}

void ZoomRenderingTest::aNewerViewStopsTheRenderNobodyWillSee_data() {
    QTest::addColumn<bool>("scroll"); // else zoom
    QTest::newRow("another zoom step") << false;
    QTest::newRow("a scroll to the far corner") << true;
}

void ZoomRenderingTest::aNewerViewStopsTheRenderNobodyWillSee() {
    QFETCH(bool, scroll);
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    const std::shared_ptr<HeldRenderDocument> held = showHeld(window);
    mainwindow::PictureSurface *surface = testing::pictureSurface(window);
    QWidget *view = testing::viewport(window);

    held->hold();
    testing::zoomSteps(window, 6); // 800 %: far larger than the view
    view->repaint();
    QTRY_COMPARE(held->started(), 1);
    if (scroll) {
        window.hScroll()->setValue(window.hScroll()->maximum());
        window.vScroll()->setValue(window.vScroll()->maximum());
    } else {
        testing::zoomSteps(window, 1);
    }
    view->repaint();
    // The held render sees its stop flag and ends without being let go.
    QTRY_COMPARE(held->stopped(), 1);
    QCOMPARE(held->finished(), 0);
    QTRY_COMPARE(held->started(), 2);
    held->release();
    QTRY_VERIFY(!surface->rendering());
    QCOMPARE(testing::seenAt(view, QPoint(10, 10)),
             HeldRenderDocument::scaleColour(surface->zoom()));
    QVERIFY(!held->gaveUp());
}

void ZoomRenderingTest::zoomStepsAreTakenWhileARenderIsHeld_data() {
    QTest::addColumn<bool>("wheel"); // else Ctrl++
    QTest::newRow("Ctrl++ three times") << false;
    QTest::newRow("three wheel notches with Ctrl") << true;
}

void ZoomRenderingTest::zoomStepsAreTakenWhileARenderIsHeld() {
    QFETCH(bool, wheel);
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    QVERIFY(window.active());
    const std::shared_ptr<HeldRenderDocument> held = showHeld(window);
    mainwindow::PictureSurface *surface = testing::pictureSurface(window);
    QWidget *view = testing::viewport(window);
    surface->setFocus();

    held->hold();
    for (int i = 0; i < 3; ++i) {
        if (wheel) {
            testing::turnWheel(view, QPoint(20, 20), QPoint(0, 120), Qt::ControlModifier);
        } else {
            QTest::keyClick(surface, Qt::Key_Plus, Qt::ControlModifier);
        }
        // Each step is painted before the next comes, as on screen: a view that waited for
        // its render here would hold the next step back until the render gave up.
        view->repaint();
        QVERIFY(surface->rendering());
    }
    QCOMPARE(surface->zoom(), mainwindow::steppedZoom(1.0, 3));
    QCOMPARE(held->finished(), 0);
    QVERIFY(!held->gaveUp());
    held->release();
    QTRY_VERIFY(!surface->rendering());
    QCOMPARE(testing::seenAt(view, QPoint(30, 30)),
             HeldRenderDocument::scaleColour(surface->zoom()));
}

QTEST_MAIN(ZoomRenderingTest)
#include "tst_zoomrendering.moc"
