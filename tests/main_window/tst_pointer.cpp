// SPDX-License-Identifier: GPL-3.0-or-later
// The pointer on the picture: the readout on every move, the crosshair that follows it and its
// colour, and where clicks go.
#include "MainWindowFixture.h"
#include "dialogs/CalibrationDialog.h"
#include "dialogs/PointListWindow.h"
#include "model/Readout.h"
#include "model/Workspace.h"
#include "support/FakeServices.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QRadioButton>

namespace {

const QColor kFill(40, 120, 200);

QString readout(const testing::StartedMainWindow &window) {
    return window.child<QLabel>(u"readoutPanel"_qs)->text();
}

// Waits for a started window to show, then shows a picture of the given size in the fill
// colour in it; false when the window never showed.
bool showPicture(testing::FakeServices &fakes, const testing::StartedMainWindow &window,
                 const QSize &size) {
    return testing::exposeAndPaste(fakes, window, testing::testPicture(size, kFill));
}

// Opens the point list from the menu and waits for it; false when it never shows.
bool openPointList(const testing::StartedMainWindow &window) {
    window.action(u"pointListAction"_qs)->trigger();
    return QTest::qWaitFor([&window] { return testing::isShown(window.pointList()); });
}

// Moves the pointer to point of widget. Qt drops a move to where the pointer already is, and a
// window of an earlier test may have left it there, so it comes from a neighbouring pixel.
void movePointer(QWidget *widget, const QPoint &point) {
    QTest::mouseMove(widget, point + QPoint(1, 1));
    QTest::mouseMove(widget, point);
}

// What the click tests start from: the window shown with a 300 x 200 picture, the point list
// open (its text then kept in listBefore, so a move that added to it would show) and the
// pointer moved to at, its readout shown. It checks each step; a caller goes on only while
// QTest::currentTestFailed() is false.
void collectPointsFrom(testing::FakeServices &fakes, const testing::StartedMainWindow &window,
                       const QPoint &at, const QString &readoutLine, QString *listBefore) {
    QVERIFY(showPicture(fakes, window, QSize(300, 200)));
    QVERIFY(openPointList(window));
    *listBefore = window.workspace().pointList();
    movePointer(window.surface(), at);
    QTRY_COMPARE(readout(window), readoutLine);
}

// Gathers what a widget is asked to repaint.
class PaintedRegion final : public QObject {
public:
    QRegion painted;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent *>(event)->region();
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class PointerTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testing::initMainWindowSuite(); }
    void cleanup() { testing::flushDeletes(); }

    void moveShowsTheReadout_data();
    void moveShowsTheReadout();
    void positionsReferToThePictureAfterScrolling();
    void failedReadoutIsReportedAndChangesNothing();

    void crosshairSpansThePictureAndMeetsAtThePointer();
    void crosshairSwitchedOffStaysWhereItWas();
    void moveRepaintsOnlyTheStripsThatChange_data();
    void moveRepaintsOnlyTheStripsThatChange();
    void colourChosenAndCancelKeepsIt();

    void leftClickFeedsTheCalibrationRow();
    void leftClickAppendsTheLastReadout();
    void oneClickFeedsBothWindows();
    void doubleClickCollectsOnePoint();
    void rightClickShowsTheSettingsMenu_data();
    void rightClickShowsTheSettingsMenu();
    void clicksWithNeitherWindowDoNothing();
};

void PointerTest::moveShowsTheReadout_data() {
    QTest::addColumn<QPoint>("at"); // pixels on the picture
    QTest::addColumn<QString>("line");
    QTest::addRow("1455, 300 twips") << QPoint(97, 20) << u"X=1455.  Y=300."_qs;
    // QTest reads the point (0, 0) as "the middle", so the corner's neighbour stands in.
    QTest::addRow("next to the top-left corner") << QPoint(1, 1) << u"X=15.  Y=15."_qs;
    QTest::addRow("far corner") << QPoint(299, 199) << u"X=4485.  Y=2985."_qs;
}

void PointerTest::moveShowsTheReadout() {
    QFETCH(QPoint, at);
    QFETCH(QString, line);
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(showPicture(fakes, window, QSize(300, 200)));

    movePointer(window.surface(), at);
    QTRY_COMPARE(readout(window), line);
    QCOMPARE(window.workspace().readoutX(), line.section(u'=', 1, 1).section(u' ', 0, 0));
}

void PointerTest::positionsReferToThePictureAfterScrolling() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(showPicture(fakes, window, QSize(1500, 1200)));
    window.hScroll()->setValue(1500); // 100 pixels
    window.vScroll()->setValue(3000); // 200 pixels

    QWidget *viewport = window.surface()->parentWidget();
    movePointer(viewport, QPoint(10, 20));
    QTRY_COMPARE(readout(window), u"X=1650.  Y=3300."_qs);
}

void PointerTest::failedReadoutIsReportedAndChangesNothing() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(showPicture(fakes, window, QSize(300, 200)));
    window.action(u"crosshairAction"_qs)->trigger();
    movePointer(window.surface(), QPoint(97, 20));
    QTRY_COMPARE(readout(window), u"X=1455.  Y=300."_qs);
    const QRect line1 = window.view()->crosshairStrip(Qt::Horizontal);

    // e to the power of 1000 overflows.
    testing::changeCalibration(window.workspace(), [](model::Calibration &c) {
        c.yLog = true;
        c.ySlope = 0;
        c.yIntercept = 1000;
    });
    movePointer(window.surface(), QPoint(150, 60));
    // One box for the cause, however many moves it lasts.
    QTRY_COMPARE(fakes.messages->shown.size(), 1);
    for (const testing::ShownMessage &shown : std::as_const(fakes.messages->shown)) {
        QCOMPARE(shown.text, model::readoutErrorText());
        QCOMPARE(shown.caption, model::readoutErrorTitle());
        QCOMPARE(shown.icon, platform::MsgIcon::Critical);
    }
    QCOMPARE(readout(window), u"桁数オーバー"_qs);
    QCOMPARE(window.view()->crosshairStrip(Qt::Horizontal), line1);
}

void PointerTest::crosshairSpansThePictureAndMeetsAtThePointer() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(showPicture(fakes, window, QSize(1500, 1200)));
    window.action(u"crosshairAction"_qs)->trigger();
    QVERIFY(window.action(u"crosshairAction"_qs)->isChecked());

    window.hScroll()->setValue(1500);
    window.vScroll()->setValue(600);
    QWidget *viewport = window.surface()->parentWidget();
    const QPoint pointer(150, 60); // in the viewport
    movePointer(viewport, pointer);

    mainwindow::PictureSurface *view = window.view();
    QTRY_VERIFY(view->crosshairShown());
    const QPoint onPicture = window.surface()->mapFrom(viewport, pointer);
    QTRY_COMPARE(view->crosshairStrip(Qt::Horizontal), QRect(0, onPicture.y(), 1500, 1));
    QCOMPARE(view->crosshairStrip(Qt::Vertical), QRect(onPicture.x(), 0, 1, 1200));

    // What the user sees: the lines cross under the pointer and run to the viewport's edges.
    const QColor windowText = window.surface()->palette().color(QPalette::WindowText);
    QCOMPARE(testing::seenAt(viewport, pointer), windowText);
    QCOMPARE(testing::seenAt(viewport, QPoint(0, pointer.y())), windowText);
    QCOMPARE(testing::seenAt(viewport, QPoint(viewport->width() - 1, pointer.y())), windowText);
    QCOMPARE(testing::seenAt(viewport, QPoint(pointer.x(), 0)), windowText);
    QCOMPARE(testing::seenAt(viewport, QPoint(pointer.x(), viewport->height() - 1)), windowText);
    QCOMPARE(testing::seenAt(viewport, pointer + QPoint(5, 5)), kFill);
}

void PointerTest::crosshairSwitchedOffStaysWhereItWas() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(showPicture(fakes, window, QSize(300, 200)));
    QAction *lineOn = window.action(u"crosshairAction"_qs);
    mainwindow::PictureSurface *view = window.view();

    lineOn->trigger();
    movePointer(window.surface(), QPoint(40, 30));
    QTRY_COMPARE(view->crosshairStrip(Qt::Horizontal).y(), 30);
    lineOn->trigger();
    QVERIFY(!lineOn->isChecked());
    QVERIFY(!view->crosshairShown());
    QCOMPARE(testing::seenAt(window.surface(), QPoint(100, 30)), kFill);

    movePointer(window.surface(), QPoint(80, 90));
    QTRY_VERIFY(readout(window).startsWith(u"X=1200."_qs));
    lineOn->trigger();
    QVERIFY(view->crosshairShown());
    QCOMPARE(view->crosshairStrip(Qt::Horizontal).y(), 30);
}

void PointerTest::moveRepaintsOnlyTheStripsThatChange_data() {
    QTest::addColumn<QPoint>("from");
    QTest::addColumn<QPoint>("to");
    QTest::addRow("both lines move") << QPoint(40, 30) << QPoint(70, 90);
    QTest::addRow("only the vertical line moves") << QPoint(40, 30) << QPoint(70, 30);
    QTest::addRow("only the horizontal line moves") << QPoint(40, 30) << QPoint(40, 90);
}

void PointerTest::moveRepaintsOnlyTheStripsThatChange() {
    QFETCH(QPoint, from);
    QFETCH(QPoint, to);
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(showPicture(fakes, window, QSize(300, 200)));
    window.action(u"crosshairAction"_qs)->trigger();
    mainwindow::PictureSurface *view = window.view();
    movePointer(view, from);
    QTRY_COMPARE(view->crosshairStrip(Qt::Horizontal).y(), from.y());
    QTRY_COMPARE(view->crosshairStrip(Qt::Vertical).x(), from.x());
    // What the moves so far asked for is painted before the one move that is looked at.
    QCoreApplication::processEvents();

    PaintedRegion region;
    view->installEventFilter(&region);
    QTest::mouseMove(view, to);
    QTRY_VERIFY(!region.painted.isEmpty());
    QCoreApplication::processEvents();
    view->removeEventFilter(&region);

    QRegion expected;
    if (from.y() != to.y()) {
        expected += QRect(0, from.y(), view->width(), 1);
        expected += QRect(0, to.y(), view->width(), 1);
    }
    if (from.x() != to.x()) {
        expected += QRect(from.x(), 0, 1, view->height());
        expected += QRect(to.x(), 0, 1, view->height());
    }
    QCOMPARE(region.painted, expected.intersected(view->visibleRegion()));

    // What the user sees: the lines at their new place, the picture again where they were.
    const QColor line = view->crosshairColour();
    QCOMPARE(testing::seenAt(view, QPoint(to.x(), 5)), line);
    QCOMPARE(testing::seenAt(view, QPoint(5, to.y())), line);
    if (from.x() != to.x()) {
        QCOMPARE(testing::seenAt(view, QPoint(from.x(), 150)), kFill);
    }
    if (from.y() != to.y()) {
        QCOMPARE(testing::seenAt(view, QPoint(200, from.y())), kFill);
    }
}

void PointerTest::colourChosenAndCancelKeepsIt() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(showPicture(fakes, window, QSize(300, 200)));
    window.action(u"crosshairAction"_qs)->trigger();
    movePointer(window.surface(), QPoint(40, 30));
    QTRY_COMPARE(window.view()->crosshairStrip(Qt::Horizontal).y(), 30);

    fakes.colors->answers.push_back(0x000000FFu); // red, as 0x00BBGGRR
    window.action(u"lineColourAction"_qs)->trigger();
    QCOMPARE(window->lineColour(), 0x000000FFu);
    QCOMPARE(testing::seenAt(window.surface(), QPoint(100, 30)), QColor(255, 0, 0));
    QCOMPARE(testing::seenAt(window.surface(), QPoint(40, 150)), QColor(255, 0, 0));

    fakes.colors->answers.push_back(std::nullopt);
    QTest::mouseClick(window.widget(u"colourPanel"_qs), Qt::LeftButton);
    QCOMPARE(window->lineColour(), 0x000000FFu);
    QCOMPARE(testing::seenAt(window.surface(), QPoint(100, 30)), QColor(255, 0, 0));

    // The dialog starts on the colour last confirmed in it.
    QCOMPARE(fakes.colors->requests.size(), 2);
    QCOMPARE(fakes.colors->requests.at(0).initial, 0u);
    QCOMPARE(fakes.colors->requests.at(1).initial, 0x000000FFu);
    QCOMPARE(fakes.colors->requests.at(0).flags, 1);
    QCOMPARE(fakes.colors->requests.at(1).flags, 1);
}

void PointerTest::leftClickFeedsTheCalibrationRow() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(showPicture(fakes, window, QSize(400, 250)));
    window.action(u"calibrationAction"_qs)->trigger();
    dialogs::CalibrationDialog &calibration = *window.calibration();
    QTRY_VERIFY(calibration.isVisible());
    auto *yTop = calibration.findChild<QRadioButton *>(u"rowChoice_2"_qs);
    QVERIFY(yTop != nullptr);
    yTop->setChecked(true);

    // (3000, 450) twips.
    QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::NoModifier, QPoint(200, 30));
    QCOMPARE(calibration.findChild<QLabel *>(u"positionLabel_2"_qs)->text(), u"450"_qs);
    QTRY_VERIFY(calibration.findChild<QLineEdit *>(u"valueField_2"_qs)->hasFocus());
    QCOMPARE(calibration.findChild<QLabel *>(u"positionLabel_0"_qs)->text(), u"0"_qs);
}

void PointerTest::leftClickAppendsTheLastReadout() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QString before;
    collectPointsFrom(fakes, window, QPoint(97, 20), u"X=1455.  Y=300."_qs, &before);
    if (QTest::currentTestFailed()) {
        return;
    }
    // The click takes the texts of the last move; a changed calibration is not read anew.
    testing::changeCalibration(window.workspace(), [](model::Calibration &c) { c.xSlope = 2; });
    QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::NoModifier, QPoint(97, 20));
    QCOMPARE(window.workspace().pointList(), before + u"1455.,300.\r\n"_qs);
    QVERIFY(!testing::isShown(window.calibration()));
}

void PointerTest::doubleClickCollectsOnePoint() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QString before;
    collectPointsFrom(fakes, window, QPoint(97, 20), u"X=1455.  Y=300."_qs, &before);
    if (QTest::currentTestFailed()) {
        return;
    }
    // The second press of a double click is the same point, not a new one. Sent to the window,
    // as the window system does: press, release, double click, release.
    QWidget *picture = window.surface();
    QTest::mouseDClick(picture->window()->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                       picture->mapTo(picture->window(), QPoint(97, 20)));
    QCOMPARE(window.workspace().pointList(), before + u"1455.,300.\r\n"_qs);
}

void PointerTest::oneClickFeedsBothWindows() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(showPicture(fakes, window, QSize(300, 200)));
    window.action(u"calibrationAction"_qs)->trigger();
    QVERIFY(openPointList(window));
    const QString before = window.workspace().pointList();

    movePointer(window.surface(), QPoint(10, 20));
    QTRY_COMPARE(readout(window), u"X=150.  Y=300."_qs);
    QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));
    QCOMPARE(window.workspace().pointList(), before + u"150.,300.\r\n"_qs);
    // Row 0, the X axis's left end, is selected at first and takes x.
    QCOMPARE(window.calibration()->findChild<QLabel *>(u"positionLabel_0"_qs)->text(), u"150"_qs);
}

void PointerTest::rightClickShowsTheSettingsMenu_data() {
    QTest::addColumn<bool>("calibrationShown");
    QTest::addRow("calibration dialog shown") << true;
    QTest::addRow("calibration dialog hidden") << false;
}

void PointerTest::rightClickShowsTheSettingsMenu() {
    QFETCH(bool, calibrationShown);
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(showPicture(fakes, window, QSize(300, 200)));
    if (calibrationShown) {
        window.action(u"calibrationAction"_qs)->trigger();
        QTRY_VERIFY(testing::isShown(window.calibration()));
    }
    auto *settings = window.child<QMenu>(u"settingsMenu"_qs);
    const auto shownRow0 = [&window] {
        return window.calibration()
                   ? window.calibration()->findChild<QLabel *>(u"positionLabel_0"_qs)->text()
                   : QStringLiteral("(no dialog)");
    };
    const QString row0 = shownRow0();

    QTest::mouseClick(window.surface(), Qt::RightButton, Qt::NoModifier, QPoint(60, 40));
    if (calibrationShown) {
        QTRY_VERIFY(settings->isVisible());
        const QPoint pointer = window.surface()->mapToGlobal(QPoint(60, 40));
        QVERIFY((settings->geometry().topLeft() - pointer).manhattanLength() <= 2);
        settings->close();
    } else {
        QVERIFY(!settings->isVisible());
    }
    // A right click is no reference position, and makes no dialog.
    QCOMPARE(shownRow0(), row0);
    QCOMPARE(window.calibration() != nullptr, calibrationShown);
    QCOMPARE(window.workspace().referenceRows()[0].positionText, u"0"_qs);
}

void PointerTest::clicksWithNeitherWindowDoNothing() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(showPicture(fakes, window, QSize(300, 200)));
    movePointer(window.surface(), QPoint(10, 20));
    QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::NoModifier, QPoint(10, 20));

    // Asking whether they are shown makes neither window, and nothing went into the workspace.
    QVERIFY(window.calibration() == nullptr);
    QVERIFY(window.pointList() == nullptr);
    QCOMPARE(window.workspace().pointList(), u"X,Y\r\n"_qs);
    QCOMPARE(window.workspace().referenceRows()[0].positionText, u"0"_qs);
    QVERIFY(QApplication::activePopupWidget() == nullptr);
}

QTEST_MAIN(PointerTest)
#include "tst_pointer.moc"
