// SPDX-License-Identifier: GPL-3.0-or-later
// Where a tool window opens: beside the main window on the first side with room for its whole
// frame, clear of the tool windows already open, and always fully on the screen.
#include "dialogs/ToolWindowPlaces.h"

#include <QTest>

// Qt Test runs each test slot once per row of its matching _data slot, and columns are fetched by
// name. Both tests use one work area, x 0 to 1920 and y 40 to 1080, so the expected numbers hold
// only for that area.
class TestToolWindowPlaces : public QObject {
    Q_OBJECT
private slots:
    void besideTheMainWindow_data() {
        QTest::addColumn<QRect>("main");
        QTest::addColumn<QList<QRect>>("taken");
        QTest::addColumn<QRect>("expected");
        // Not a column: it must equal the size passed to besideRect in the test below.
        const QSize tool(300, 200);
        // A 1920 x 1040 work area below a 40-pixel panel.
        QTest::addRow("room on the right")
            << QRect(100, 100, 800, 600) << QList<QRect>{} << QRect(QPoint(908, 100), tool);
        // On the right the frame would end at 1000 + 800 + 8 + 300 = 2108, past 1920; on the left
        // it starts at 1000 - 8 - 300 = 692.
        QTest::addRow("no room right, room left")
            << QRect(1000, 100, 800, 600) << QList<QRect>{} << QRect(QPoint(692, 100), tool);
        QTest::addRow("neither side, room below")
            << QRect(100, 40, 1700, 500) << QList<QRect>{} << QRect(QPoint(100, 548), tool);
        // The taken frame ends at y 350, and the same 8-pixel gap gives 358.
        QTest::addRow("below the tool window already on the right")
            << QRect(100, 100, 800, 600) << QList<QRect>{QRect(908, 100, 300, 250)}
            << QRect(QPoint(908, 358), tool);
        QTest::addRow("a main window above the work area: its top edge")
            << QRect(100, 0, 800, 600) << QList<QRect>{} << QRect(QPoint(908, 40), tool);
        // No side has room, so the right edges align: 1920 - 300 = 1620.
        QTest::addRow("maximised: inside the screen, over the main window")
            << QRect(0, 40, 1920, 1040) << QList<QRect>{} << QRect(QPoint(1620, 40), tool);
    }

    void besideTheMainWindow() {
        QFETCH(QRect, main);
        QFETCH(QList<QRect>, taken);
        QFETCH(QRect, expected);
        const QRect area(0, 40, 1920, 1040);
        const QRect placed =
            dialogs::ToolWindowPlaces::besideRect(main, QSize(300, 200), area, taken);
        QCOMPARE(placed, expected);
        // Catches a row whose expected rectangle itself leaves the work area.
        QVERIFY(area.contains(placed));
    }

    void insideTheScreen_data() {
        QTest::addColumn<QRect>("frame");
        QTest::addColumn<QRect>("expected");
        QTest::addRow("inside already") << QRect(10, 50, 300, 200) << QRect(10, 50, 300, 200);
        QTest::addRow("title bar above the top")
            << QRect(10, 20, 300, 200) << QRect(10, 40, 300, 200);
        // Moved, not shrunk: 1920 - 300 = 1620 and 1080 - 200 = 880.
        QTest::addRow("past the right and the bottom")
            << QRect(1800, 1000, 300, 200) << QRect(1620, 880, 300, 200);
        QTest::addRow("left of the screen") << QRect(-50, 500, 300, 200) << QRect(0, 500, 300, 200);
    }

    void insideTheScreen() {
        QFETCH(QRect, frame);
        QFETCH(QRect, expected);
        QCOMPARE(dialogs::ToolWindowPlaces::insideRect(frame, QRect(0, 40, 1920, 1040)), expected);
    }
};

// Only rectangle arithmetic is tested, so a QCoreApplication is enough and no display is needed.
QTEST_GUILESS_MAIN(TestToolWindowPlaces)
#include "tst_toolwindowplaces.moc"
