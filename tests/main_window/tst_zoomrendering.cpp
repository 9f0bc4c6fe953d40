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

// A started window showing the held picture, and what the tests look at in it.
struct HeldView {
    testing::FakeServices fakes;
    StartedMainWindow window{fakes};
    bool exposed = window.exposed(); // taken before the picture is shown
    std::shared_ptr<HeldRenderDocument> held = showHeld(window);
    mainwindow::PictureSurface *surface = testing::pictureSurface(window);
    QWidget *view = testing::viewport(window);
};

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
    HeldView shown;
    QVERIFY(shown.exposed);
    const QPoint probe(10, 10);
    QCOMPARE(testing::seenAt(shown.view, probe), QColor(HeldRenderDocument::kNatural));

    // The first step: the picture at 100 %, scaled, until the render is let go.
    shown.held->hold();
    testing::zoomSteps(shown.window, firstSteps);
    const double first = shown.surface->zoom();
    shown.view->repaint();
    QVERIFY(shown.surface->rendering());
    QCOMPARE(testing::seenAt(shown.view, probe), QColor(HeldRenderDocument::kNatural));
    QTRY_COMPARE(shown.held->started(), 1);
    shown.held->release();
    QTRY_COMPARE(testing::seenAt(shown.view, probe), HeldRenderDocument::scaleColour(first));
    QTRY_VERIFY(!shown.surface->rendering());

    // The next step shows that rendering, scaled, until its own is in.
    shown.held->hold();
    testing::zoomSteps(shown.window, secondSteps);
    const double second = shown.surface->zoom();
    QVERIFY(second != first);
    shown.view->repaint();
    QVERIFY(shown.surface->rendering());
    QCOMPARE(testing::seenAt(shown.view, probe), HeldRenderDocument::scaleColour(first));
    shown.held->release();
    QTRY_COMPARE(testing::seenAt(shown.view, probe), HeldRenderDocument::scaleColour(second));
    QVERIFY(!shown.held->gaveUp());
}

void ZoomRenderingTest::aNewerViewStopsTheRenderNobodyWillSee_data() {
    QTest::addColumn<bool>("scroll"); // else zoom
    QTest::newRow("another zoom step") << false;
    QTest::newRow("a scroll to the far corner") << true;
}

void ZoomRenderingTest::aNewerViewStopsTheRenderNobodyWillSee() {
    QFETCH(bool, scroll);
    HeldView shown;
    QVERIFY(shown.exposed);

    shown.held->hold();
    testing::zoomSteps(shown.window, 6); // 800 %: far larger than the view
    shown.view->repaint();
    QTRY_COMPARE(shown.held->started(), 1);
    if (scroll) {
        shown.window.hScroll()->setValue(shown.window.hScroll()->maximum());
        shown.window.vScroll()->setValue(shown.window.vScroll()->maximum());
    } else {
        testing::zoomSteps(shown.window, 1);
    }
    shown.view->repaint();
    // The held render sees its stop flag and ends without being let go.
    QTRY_COMPARE(shown.held->stopped(), 1);
    QCOMPARE(shown.held->finished(), 0);
    QTRY_COMPARE(shown.held->started(), 2);
    shown.held->release();
    QTRY_VERIFY(!shown.surface->rendering());
    QCOMPARE(testing::seenAt(shown.view, QPoint(10, 10)),
             HeldRenderDocument::scaleColour(shown.surface->zoom()));
    QVERIFY(!shown.held->gaveUp());
}

void ZoomRenderingTest::zoomStepsAreTakenWhileARenderIsHeld_data() {
    QTest::addColumn<bool>("wheel"); // else Ctrl++
    QTest::newRow("Ctrl++ three times") << false;
    QTest::newRow("three wheel notches with Ctrl") << true;
}

void ZoomRenderingTest::zoomStepsAreTakenWhileARenderIsHeld() {
    QFETCH(bool, wheel);
    HeldView shown;
    QVERIFY(shown.exposed);
    QVERIFY(shown.window.active());
    shown.surface->setFocus();

    shown.held->hold();
    for (int i = 0; i < 3; ++i) {
        if (wheel) {
            testing::turnWheel(shown.view, QPoint(20, 20), QPoint(0, 120), Qt::ControlModifier);
        } else {
            QTest::keyClick(shown.surface, Qt::Key_Plus, Qt::ControlModifier);
        }
        // Each step is painted before the next comes, as on screen: a view that waited for
        // its render here would hold the next step back until the render gave up.
        shown.view->repaint();
        QVERIFY(shown.surface->rendering());
    }
    QCOMPARE(shown.surface->zoom(), mainwindow::steppedZoom(1.0, 3));
    QCOMPARE(shown.held->finished(), 0);
    QVERIFY(!shown.held->gaveUp());
    shown.held->release();
    QTRY_VERIFY(!shown.surface->rendering());
    QCOMPARE(testing::seenAt(shown.view, QPoint(30, 30)),
             HeldRenderDocument::scaleColour(shown.surface->zoom()));
}

QTEST_MAIN(ZoomRenderingTest)
#include "tst_zoomrendering.moc"
