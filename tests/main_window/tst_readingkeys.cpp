// SPDX-License-Identifier: GPL-3.0-or-later
// The reading position moved by keys while the picture has the focus: arrows by a picture
// pixel, Shift by ten, Ctrl by one twip, read out as a pointer move is; Return clicks there;
// the view follows.
#include "MainWindowFixture.h"
#include "ViewTestSupport.h"
#include "dialogs/LoupeWindow.h"
#include "support/FakeServices.h"

#include <QApplication>
#include <QLabel>

using testing::StartedMainWindow;

namespace {

// The window with a 300 x 200 picture, the readout with three decimals, the pointer at
// pointer on the surface and the focus on the picture, as a click gives it.
bool readyAt(testing::FakeServices &fakes, StartedMainWindow &window, const QPoint &pointer,
             int zoomSteps = 0) {
    if (!testing::exposeAndPaste(fakes, window, testing::testPicture(QSize(300, 200)))) {
        return false;
    }
    testing::zoomSteps(window, zoomSteps);
    testing::showDecimals(window, 3);
    if (!window.active()) {
        return false;
    }
    testing::movePointer(window.surface(), pointer);
    QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::NoModifier, pointer);
    return window.surface()->hasFocus();
}

} // namespace

class ReadingKeysTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testing::initMainWindowSuite(); }
    void cleanup() { testing::flushDeletes(); }

    void keysStepTheReading_data();
    void keysStepTheReading();
    void stepsStayOnThePicture();
    void returnClicksAtTheReadingPosition();
    void crosshairAndLoupeFollowTheKeys();
    void viewScrollsToKeepTheReadingInSight();
};

void ReadingKeysTest::keysStepTheReading_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("presses");
    QTest::addColumn<QString>("line");
    const int none = Qt::NoModifier;
    const int shift = Qt::ShiftModifier;
    const int ctrl = Qt::ControlModifier;
    // From the pointer on picture pixel 97, 20: 1455, 300 twips.
    QTest::addRow("right: one pixel")
        << int(Qt::Key_Right) << none << 1 << u"X=1470.000  Y=300.000"_qs;
    QTest::addRow("left: one pixel")
        << int(Qt::Key_Left) << none << 1 << u"X=1440.000  Y=300.000"_qs;
    QTest::addRow("down: one pixel")
        << int(Qt::Key_Down) << none << 1 << u"X=1455.000  Y=315.000"_qs;
    QTest::addRow("up: one pixel") << int(Qt::Key_Up) << none << 1 << u"X=1455.000  Y=285.000"_qs;
    QTest::addRow("Shift+right: ten pixels")
        << int(Qt::Key_Right) << shift << 1 << u"X=1605.000  Y=300.000"_qs;
    QTest::addRow("Shift+up: ten pixels")
        << int(Qt::Key_Up) << shift << 1 << u"X=1455.000  Y=150.000"_qs;
    QTest::addRow("Ctrl+right three times: three twips")
        << int(Qt::Key_Right) << ctrl << 3 << u"X=1458.000  Y=300.000"_qs;
    QTest::addRow("Ctrl+down: one twip")
        << int(Qt::Key_Down) << ctrl << 1 << u"X=1455.000  Y=301.000"_qs;
    QTest::addRow("Ctrl+Shift+left: one twip")
        << int(Qt::Key_Left) << (ctrl | shift) << 1 << u"X=1454.000  Y=300.000"_qs;
}

void ReadingKeysTest::keysStepTheReading() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, presses);
    QFETCH(QString, line);
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(readyAt(fakes, window, QPoint(97, 20)));
    QTRY_COMPARE(testing::readout(window), u"X=1455.000  Y=300.000"_qs);

    for (int i = 0; i < presses; ++i) {
        QTest::keyClick(window.surface(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    }
    QCOMPARE(testing::readout(window), line);

    // The next real move of the pointer takes over again.
    QTest::mouseMove(window.surface(), QPoint(10, 10));
    QTRY_COMPARE(testing::readout(window), u"X=150.000  Y=150.000"_qs);
}

void ReadingKeysTest::stepsStayOnThePicture() {
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(readyAt(fakes, window, QPoint(1, 198)));
    QTest::keyClick(window.surface(), Qt::Key_Left, Qt::ShiftModifier);
    QTest::keyClick(window.surface(), Qt::Key_Down, Qt::ShiftModifier);
    QCOMPARE(testing::readout(window), u"X=0.000  Y=2999.000"_qs);
}

void ReadingKeysTest::returnClicksAtTheReadingPosition() {
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(readyAt(fakes, window, QPoint(97, 20)));
    window.action(u"calibrationAction"_qs)->trigger();
    dialogs::CalibrationDialog &dialog = *window.calibration();
    QTRY_VERIFY(dialog.isVisible());
    window.action(u"pointListAction"_qs)->trigger();
    QTRY_VERIFY(testing::isShown(window.pointList()));
    const QString listBefore = window.workspace().pointList();
    testing::showDecimals(window, 1);

    // Back on the picture, two twips on from the pointer's 1455, and Return takes the position
    // as a click there would.
    QVERIFY(window.active());
    window.surface()->setFocus();
    QTest::keyClick(window.surface(), Qt::Key_Right, Qt::ControlModifier);
    QTest::keyClick(window.surface(), Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(testing::readout(window), u"X=1457.0  Y=300.0"_qs);
    QTest::keyClick(window.surface(), Qt::Key_Return);
    QCOMPARE(dialog.findChild<QLabel *>(u"positionLabel_0"_qs)->text(), u"1457"_qs);
    QCOMPARE(window.workspace().pointList(), listBefore + u"1457.0,300.0\r\n"_qs);
    // As after a click, the row's value field has the focus.
    QTRY_COMPARE(QApplication::focusWidget(), dialog.findChild<QWidget *>(u"valueField_0"_qs));
}

void ReadingKeysTest::crosshairAndLoupeFollowTheKeys() {
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(readyAt(fakes, window, QPoint(101, 53), 6)); // 800 %
    window.action(u"crosshairAction"_qs)->setChecked(true);
    window.action(u"loupeAction"_qs)->setChecked(true);
    window.surface()->setFocus();
    QTRY_VERIFY(window.surface()->hasFocus());
    // 101 / 8 pixels = 189.375 twips; one twip on: 190.375, the surface's pixel 101.5.
    QTest::keyClick(window.surface(), Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(testing::readout(window), u"X=190.375  Y=99.375"_qs);
    QCOMPARE(window.view()->crosshairStrip(Qt::Vertical).x(), 101);
    QTest::keyClick(window.surface(), Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(window.view()->crosshairStrip(Qt::Vertical).x(), 102);
    QCOMPARE(window->loupeWindow()->position(), QPointF(191.375, 99.375));
    QCOMPARE(window->loupeWindow()->readout(), testing::readout(window));
}

void ReadingKeysTest::viewScrollsToKeepTheReadingInSight() {
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(readyAt(fakes, window, QPoint(60, 40), 4)); // 400 %: 1200 x 800 on the screen
    QTRY_COMPARE(testing::readout(window), u"X=225.000  Y=150.000"_qs);
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(window.surface(), Qt::Key_Right, Qt::ShiftModifier);
        QTest::keyClick(window.surface(), Qt::Key_Down, Qt::ShiftModifier);
    }
    // 200 pixels on across; down, the picture ends first.
    QCOMPARE(testing::readout(window), u"X=3225.000  Y=2999.000"_qs);
    QVERIFY(window.hScroll()->value() > 0);
    QVERIFY(window.vScroll()->value() > 0);
    const QPointF reading = testing::pictureSurface(window)->surfacePoint(QPointF(3225, 2999)) +
                            QPointF(window.surface()->pos());
    QVERIFY2(QRectF(testing::viewport(window)->rect()).contains(reading),
             qPrintable(QStringLiteral("%1, %2").arg(reading.x()).arg(reading.y())));
}

QTEST_MAIN(ReadingKeysTest)
#include "tst_readingkeys.moc"
