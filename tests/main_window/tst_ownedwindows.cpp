// SPDX-License-Identifier: GPL-3.0-or-later
// The tool windows the main window owns: made on first opening only, never by asking whether
// they are open; the point list kept with its contents, the calibration dialog thrown away by
// OK and Cancel and built afresh from the workspace.
#include "MainWindowFixture.h"
#include "support/FakeServices.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

// Qt Test runs each private slot as a test, and a slot ending in _data first fills the rows its
// namesake then fetches with QFETCH. Each test builds its own window, so no order between them is
// relied on.
class OwnedWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testing::initMainWindowSuite(); }

    void askingWhetherOpenMakesNothing();
    void hidingKeepsThePointListAndItsContents();
    void calibrationIsDiscardedAndBuiltAfresh_data();
    void calibrationIsDiscardedAndBuiltAfresh();
    void toolWindowsOpenBesideTheMainWindow_data();
    void toolWindowsOpenBesideTheMainWindow();
    void aMovedWindowOpensWhereItWasLeft();
};

void OwnedWindowsTest::toolWindowsOpenBesideTheMainWindow_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("name");
    QTest::addRow("calibration") << u"calibrationAction"_qs << u"calibrationDialog"_qs;
    QTest::addRow("point list") << u"pointListAction"_qs << u"pointListWindow"_qs;
    QTest::addRow("display format") << u"displayFormatAction"_qs << u"displayFormatDialog"_qs;
    QTest::addRow("series extraction")
        << u"seriesExtractionAction"_qs << u"seriesExtractionWindow"_qs;
}

// With the main window at the screen's left edge, each tool window opens right of it, clear of
// the chart and whole on the screen; never over the picture.
void OwnedWindowsTest::toolWindowsOpenBesideTheMainWindow() {
    QFETCH(QString, action);
    QFETCH(QString, name);
    testing::StartedMainWindow window;
    QVERIFY(window.exposed());
    const QRect area = window->screen()->availableGeometry();
    window->move(area.topLeft());
    QTRY_COMPARE(window->frameGeometry().topLeft(), area.topLeft());
    window.action(action)->trigger();
    QWidget *tool = nullptr;
    // Searching the top-level widgets by object name lets one body serve every row without an
    // accessor per window. The visibility check matters, as a window may exist under that name and
    // still be hidden.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->objectName() == name && top->isVisible()) {
            tool = top;
        }
    }
    QVERIFY(tool != nullptr);
    const QRect frame = tool->frameGeometry();
    const QRect main = window->frameGeometry();
    // Whole on the screen, title bar included, in any case.
    QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                  .arg(frame.x())
                                                  .arg(frame.y())
                                                  .arg(frame.width())
                                                  .arg(frame.height())));
    // QRect::right() is left plus width minus one. On an area 1920 wide at 0 it is 1919; a main
    // window 800 wide ends at 799, so a tool window 400 wide gives 799 + 8 + 400 = 1207 and must
    // stand to the right. One 1200 wide gives 2007, and the test turns to the room below.
    if (main.right() + 8 + frame.width() <= area.right()) {
        QVERIFY(frame.left() > main.right());
    } else if (main.bottom() + 8 + frame.height() <= area.bottom()) {
        QVERIFY(frame.top() > main.bottom());
    } else {
        QSKIP("this screen has no room beside the main window; the window stays on it");
    }
    QVERIFY(!frame.intersects(main));
}

// The calibration dialog is made afresh at each opening; the place the user gave the last one
// is kept for the run, and so is the point list's.
void OwnedWindowsTest::aMovedWindowOpensWhereItWasLeft() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    window->showCalibration();
    QVERIFY(window.calibration() != nullptr);
    // The new place is taken relative to where the dialog opened, so it differs from the default
    // one: opened at (500, 100), it goes to (460, 125). A second dialog placed by the default rule
    // would fail the comparison.
    const QPoint moved = window.calibration()->pos() + QPoint(-40, 25);
    window.calibration()->move(moved);
    QTest::mouseClick(window.calibration()->findChild<QPushButton *>(u"cancelButton"_qs),
                      Qt::LeftButton);
    testing::flushDeletes();
    QVERIFY(window.calibration() == nullptr);
    window->showCalibration();
    QVERIFY(window.calibration() != nullptr);
    QCOMPARE(window.calibration()->pos(), moved);

    window.action(u"pointListAction"_qs)->trigger();
    const QPoint listMoved = window.pointList()->pos() + QPoint(10, 10);
    window.pointList()->move(listMoved);
    window.pointList()->hide();
    window.action(u"pointListAction"_qs)->trigger();
    QCOMPARE(window.pointList()->pos(), listMoved);
}

void OwnedWindowsTest::askingWhetherOpenMakesNothing() {
    testing::StartedMainWindow window;
    // The questions come first and the null checks after them, so a window made by merely asking
    // would be found here.
    QVERIFY(!window->isCalibrationOpen());
    QVERIFY(!window->isPointListOpen());
    QVERIFY(window.calibration() == nullptr);
    QVERIFY(window.pointList() == nullptr);
    QVERIFY(window.displayFormat() == nullptr);
}

void OwnedWindowsTest::hidingKeepsThePointListAndItsContents() {
    testing::StartedMainWindow window;
    window.action(QStringLiteral("pointListAction"))->trigger();
    QVERIFY(window->isPointListOpen());
    // A QPointer turns null when its object is destroyed, so a point list deleted on hiding would
    // show up in the later comparison instead of leaving a dangling address.
    QPointer<dialogs::PointListWindow> first = window.pointList();
    QCOMPARE(first->parentWidget(), window.window());
    auto *edit = first->findChild<QPlainTextEdit *>(QStringLiteral("pointListEdit"));
    QTest::keyClicks(edit, QStringLiteral("kept"));
    QTest::mouseClick(first->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
    QVERIFY(!window->isPointListOpen());
    testing::flushDeletes();

    window.action(QStringLiteral("pointListAction"))->trigger();
    QCOMPARE(window.pointList(), first.data());
    // The edit was fetched before hiding and can be read again only because the line above has
    // shown that the window is the same one. The typed word follows the X,Y line the list already
    // held.
    QCOMPARE(edit->toPlainText(), QStringLiteral("X,Y\nkept"));
}

void OwnedWindowsTest::calibrationIsDiscardedAndBuiltAfresh_data() {
    QTest::addColumn<QString>("button");
    QTest::addRow("cancel") << QStringLiteral("cancelButton");
    QTest::addRow("OK") << QStringLiteral("okButton");
}

void OwnedWindowsTest::calibrationIsDiscardedAndBuiltAfresh() {
    QFETCH(QString, button);
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    window.action(QStringLiteral("calibrationAction"))->trigger();
    QVERIFY(window->isCalibrationOpen());
    QPointer<dialogs::CalibrationDialog> first = window.calibration();
    QCOMPARE(first->parentWidget(), window.window());
    auto *field = first->findChild<QLineEdit *>(QStringLiteral("valueField_0"));
    field->setText(QStringLiteral("42"));

    QTest::mouseClick(first->findChild<QPushButton *>(button), Qt::LeftButton);
    // An empty message list tells that the button was accepted. Cancel shows no message, so
    // calibration() must be null at once; OK on the start rows brings one, so the dialog must
    // still be there with 42 in its field, and Cancel then ends it.
    const bool accepted = fakes.messages->shown.isEmpty();
    QCOMPARE(window.calibration() == nullptr, accepted);
    if (!accepted) {
        // The start rows (every position 0) are refused: the dialog stays as it was.
        QCOMPARE(field->text(), QStringLiteral("42"));
        QTest::mouseClick(first->findChild<QPushButton *>(QStringLiteral("cancelButton")),
                          Qt::LeftButton);
    }
    QVERIFY(!window->isCalibrationOpen());
    QVERIFY(window.calibration() == nullptr);
    testing::flushDeletes();
    // A null calibration() only shows that the window has let go of the dialog; the QPointer shows
    // that the object itself is destroyed.
    QVERIFY(first.isNull());

    window.action(QStringLiteral("calibrationAction"))->trigger();
    QVERIFY(window.calibration() != nullptr);
    // The 42 typed into the discarded dialog must not come back: the new field repeats the
    // workspace's first row, and the next check pins that row at 0.
    QCOMPARE(window.calibration()->findChild<QLineEdit *>(QStringLiteral("valueField_0"))->text(),
             window.workspace().referenceRows()[0].valueText);
    QCOMPARE(window.workspace().referenceRows()[0].valueText, QStringLiteral("0"));
}

QTEST_MAIN(OwnedWindowsTest)
#include "tst_ownedwindows.moc"
