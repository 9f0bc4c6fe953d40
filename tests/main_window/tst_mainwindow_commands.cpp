// SPDX-License-Identifier: GPL-3.0-or-later
// The main window as the user first meets it: its frame, menus, toolbar and status bar, where
// each command goes, and how closing it ends everything.
#include "MainWindowFixture.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/CalibrationDialog.h"
#include "dialogs/DisplayFormatDialog.h"
#include "dialogs/HelpWindow.h"
#include "dialogs/PointListWindow.h"
#include "model/Workspace.h"
#include "platform/CommandLine.h"
#include "support/FakeServices.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDate>
#include <QDialog>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// One expected entry of a menu, filled in by the data rows and checked by menusInOrder(). The name
// is matched against the action's objectName. For a separator the shortcut is never looked at; for
// a command an empty shortcut means that the action must have none.
struct MenuItem {
    QString name;
    QString caption; // "-" for a separator line
    QString shortcut;
};

using MenuItems = QList<MenuItem>;

// The first panel-image pixel that is not the bar's background, to see that a picture shows.
bool showsPicture(QLabel *label) {
    return !label->pixmap().isNull();
}

} // namespace

// addColumn and QFETCH carry the list through the meta-type system. The macro must stand outside
// any namespace and ahead of the first use of the type there.
Q_DECLARE_METATYPE(MenuItems)

class MainWindowCommandsTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once, before the first test.
    void initTestCase() { testing::initMainWindowSuite(); }
    // Qt Test runs this after each test function and after each of its data rows, also when a
    // check has failed, so one row's window does not linger into the next.
    void cleanup() { testing::flushDeletes(); }

    void startsCentredWithItsCaptionAndIcon();
    void startUpGivesTheStartWorkspaceAndNoToolWindow();
    void commandLineIsTheArgumentsJoined_data();
    void commandLineIsTheArgumentsJoined();

    void menusInOrder_data();
    void menusInOrder();
    void shortcutsBelongToTheMainWindow();
    void textBoxInAnotherWindowKeepsItsKeys();

    void toolbarButtons();
    void toolbarRoutesByKey();
    void crosshairButtonAndMenuShareOneState();

    void tabOrderRunsThroughTheViewport_data();
    void tabOrderRunsThroughTheViewport();

    void statusPanels();
    void statusPanelClicks_data();
    void statusPanelClicks();
    void clockStaysCurrent();

    void menuCommandsReachTheirWindows();

    void exitEndsEverything_data();
    void exitEndsEverything();
    void quitAsksAboutUnsavedPoints_data();
    void quitAsksAboutUnsavedPoints();

    void saveDialogShowsEachFilterOnce();
    void saveDialogAsksBeforeReplacingAFile();
    void pictureChangeLeavesNoCrosshairBehind_data();
    void pictureChangeLeavesNoCrosshairBehind();
};

// The geometry is read only after the window is exposed, because the window manager's frame and
// placement are not known before that.
void MainWindowCommandsTest::startsCentredWithItsCaptionAndIcon() {
    testing::StartedMainWindow window;
    QVERIFY(window.exposed());
    QCOMPARE(window->windowTitle(), QStringLiteral("Quorvane"));
    QVERIFY(!window->windowIcon().isNull());
    // 7500 x 5295 twips of client area.
    QCOMPARE(window.client()->size(), QSize(500, 353));
    // The available area leaves out panels and taskbars, and frameGeometry() takes in the title
    // bar and borders. Comparing the full screen with the client area would be off by half of
    // those.
    const QPoint screenCentre = window->screen()->availableGeometry().center();
    const QPoint centre = window->frameGeometry().center();
    // center() works in whole pixels, so rounding can shift either centre by one. The tolerance is
    // on the sum of both distances: one pixel off in x and one in y gives 2 and passes, while 2
    // and 1 gives 3 and fails.
    QVERIFY2((centre - screenCentre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("centre %1,%2 on a screen centred at %3,%4")
                            .arg(centre.x())
                            .arg(centre.y())
                            .arg(screenCentre.x())
                            .arg(screenCentre.y())));
    QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    QCOMPARE(window.view()->crosshairShown(), false);
    QVERIFY(window.vScroll()->isVisible() || window.hScroll()->isHidden());
}

void MainWindowCommandsTest::startUpGivesTheStartWorkspaceAndNoToolWindow() {
    testing::StartedMainWindow window;
    QVERIFY(window.exposed());

    const model::Workspace &workspace = window.workspace();
    // The loop states what a row must hold, not how many rows there are.
    for (const model::ReferenceRow &row : workspace.referenceRows()) {
        QCOMPARE(row.valueText, QStringLiteral("0"));
        QCOMPARE(row.positionText, QStringLiteral("0"));
        QCOMPARE(row.exponentValue, 0);
    }
    // A default-constructed AxisFormat stands for the untouched format. The applied format is
    // sampled on x and the live one on y.
    QCOMPARE(workspace.appliedFormat().x, model::AxisFormat{});
    QCOMPARE(workspace.liveFormat().y, model::AxisFormat{});
    // An empty point list is not an empty string: the header line with its CRLF is there from the
    // start, and the save and quit tests build on that.
    QCOMPARE(window.workspace().keptPointList(), QStringLiteral("X,Y\r\n"));
    QCOMPARE(workspace.calibration().xSlope, 1.0);
    QCOMPARE(workspace.calibration().ySlope, 1.0);
    QCOMPARE(workspace.calibration().xIntercept, 0.0);
    // The readout's patterns live in the workspace: no tool window is built at start-up.
    QVERIFY(window.displayFormat() == nullptr);
    QVERIFY(window.calibration() == nullptr);
    QVERIFY(window.pointList() == nullptr);
    QVERIFY(window.window() != nullptr);
}

void MainWindowCommandsTest::commandLineIsTheArgumentsJoined_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("text");
    QTest::addRow("no argument") << QStringList{u"quorvane"_qs} << QString();
    QTest::addRow("one path") << QStringList{u"quorvane"_qs, u"/tmp/plot.bmp"_qs}
                              << u"/tmp/plot.bmp"_qs;
    // The shell splits such a path at its spaces. Joining the pieces with one space restores it:
    // "/tmp/my", "graph" and "plot.bmp" become "/tmp/my graph plot.bmp".
    QTest::addRow("unquoted path with spaces")
        << QStringList{u"quorvane"_qs, u"/tmp/my"_qs, u"graph"_qs, u"plot.bmp"_qs}
        << u"/tmp/my graph plot.bmp"_qs;
    QTest::addRow("quoted path arrives as one argument")
        << QStringList{u"quorvane"_qs, u"/tmp/my graph.bmp"_qs} << u"/tmp/my graph.bmp"_qs;
}

void MainWindowCommandsTest::commandLineIsTheArgumentsJoined() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, text);
    // The first argument is the program's own name and must not show up in the text. With nothing
    // after it the result is empty, as the first row expects.
    QCOMPARE(platform::parseCommandLine(arguments).pictureText, text);
}

// Each row describes one menu in full. Entries are matched by position, so the order of the lists
// is part of the expectation, and the separators carry object names so that a swapped pair is
// noticed too.
void MainWindowCommandsTest::menusInOrder_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<MenuItems>("items");

    QTest::addRow("file")
        << u"fileMenu"_qs << u"ﾌｧｲﾙ(&F)"_qs
        << MenuItems{{u"openAction"_qs, u"開く(&O)"_qs, u"Ctrl+O"_qs},
                     {u"closeAction"_qs, u"閉じる(&C)"_qs, u"Ctrl+C"_qs},
                     {u"fileSeparator1"_qs, u"-"_qs, QString()},
                     {u"openProjectAction"_qs, u"プロジェクトを開く..."_qs, QString()},
                     {u"saveProjectAction"_qs, u"プロジェクトを保存..."_qs, u"Ctrl+S"_qs},
                     {u"fileSeparator3"_qs, u"-"_qs, QString()},
                     {u"savePointListAction"_qs, u"カンマ形式保存(&Ｋ)..."_qs, u"Ctrl+K"_qs},
                     {u"fileSeparator2"_qs, u"-"_qs, QString()},
                     {u"exitAction"_qs, u"終了(&X)"_qs, QString()}};
    QTest::addRow("edit") << u"editMenu"_qs << u"編集(&E)"_qs
                          << MenuItems{{u"pasteAction"_qs, u"貼り付け(&V)"_qs, u"Ctrl+V"_qs}};
    QTest::addRow("input") << u"inputMenu"_qs << u"入力(&I)"_qs
                           << MenuItems{{u"pointListAction"_qs, u"XY入力(&I)"_qs, u"Ctrl+I"_qs},
                                        {u"deleteLastPointAction"_qs, u"最後の点を削除(&D)"_qs,
                                         u"Ctrl+Backspace"_qs},
                                        {u"seriesExtractionAction"_qs, u"系列の自動抽出..."_qs,
                                         u"Ctrl+E"_qs}};
    // In "Ctrl++" and "Ctrl+-" the last character is the key itself. The point markers are the one
    // entry here without a shortcut.
    QTest::addRow("view") << u"viewMenu"_qs << u"表示(&V)"_qs
                          << MenuItems{
                                 {u"crosshairAction"_qs, u"クロスライン表示(&Z)"_qs, u"Ctrl+Z"_qs},
                                 {u"viewSeparator"_qs, u"-"_qs, QString()},
                                 {u"zoomInAction"_qs, u"拡大(&I)"_qs, u"Ctrl++"_qs},
                                 {u"zoomOutAction"_qs, u"縮小(&O)"_qs, u"Ctrl+-"_qs},
                                 {u"actualSizeAction"_qs, u"等倍表示(&A)"_qs, u"Ctrl+1"_qs},
                                 {u"fitAction"_qs, u"全体表示(&F)"_qs, u"Ctrl+0"_qs},
                                 {u"loupeAction"_qs, u"拡大鏡(&L)"_qs, u"Ctrl+L"_qs},
                                 {u"pointMarkersAction"_qs, u"点の表示(&P)"_qs, QString()}};
    QTest::addRow("settings")
        << u"settingsMenu"_qs << u"設定(&S)"_qs
        << MenuItems{{u"calibrationAction"_qs, u"ＸＹ座標入力(&X)"_qs, u"Ctrl+X"_qs},
                     {u"displayFormatAction"_qs, u"ＸＹ表示書式設定(&W)"_qs, u"Ctrl+W"_qs},
                     {u"lineColourAction"_qs, u"線点の色(&G)"_qs, u"Ctrl+G"_qs},
                     {u"settingsSeparator"_qs, u"-"_qs, QString()},
                     {u"calibrationFromProjectAction"_qs,
                      u"プロジェクトから座標設定を読み込む..."_qs, QString()}};
    QTest::addRow("help") << u"helpMenu"_qs << u"ﾍﾙﾌﾟ(&H)"_qs
                          << MenuItems{
                                 {u"helpContentsAction"_qs, u"目次(&C)"_qs, QString()},
                                 {u"helpSeparator"_qs, u"-"_qs, QString()},
                                 {u"aboutAction"_qs, u"ﾊﾞｰｼﾞｮﾝ情報(&A)Quorvane..."_qs, QString()}};
}

void MainWindowCommandsTest::menusInOrder() {
    QFETCH(QString, menu);
    QFETCH(QString, caption);
    QFETCH(MenuItems, items);

    // A fresh window is started for each row, so the checks see the menus as they are before any
    // picture or point exists.
    testing::StartedMainWindow window;
    const QStringList order{u"fileMenu"_qs, u"editMenu"_qs,     u"inputMenu"_qs,
                            u"viewMenu"_qs, u"settingsMenu"_qs, u"helpMenu"_qs};
    const QList<QAction *> bar = window->menuBar()->actions();
    QCOMPARE(bar.size(), order.size());
    // The menu bar is addressed by position, using this fixed order. A new data row must name a
    // menu from the list, because indexOf() gives -1 for an unknown name and at(-1) is out of
    // range.
    const qsizetype position = order.indexOf(menu);
    QCOMPARE(bar.at(position)->text(), caption);

    const QMenu *shown = bar.at(position)->menu();
    QVERIFY(shown != nullptr);
    const QList<QAction *> actions = shown->actions();
    // Comparing the sizes first keeps actions.at(i) in range in the loop and catches an extra
    // entry at the end of the menu.
    QCOMPARE(actions.size(), items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QAction *action = actions.at(i);
        const MenuItem &item = items.at(i);
        QCOMPARE(action->objectName(), item.name);
        if (item.caption == u"-") {
            QVERIFY(action->isSeparator());
            continue;
        }
        // text() keeps the ampersand, so the mnemonic letter is compared along with the caption.
        QCOMPARE(action->text(), item.caption);
        // An empty string makes an empty key sequence, which equals the shortcut of an action that
        // has none.
        QCOMPARE(action->shortcut(), QKeySequence(item.shortcut));
        QVERIFY(action->isEnabled());
        QVERIFY(action->isVisible());
        // Only the collected points are shown from the start.
        QCOMPARE(action->isChecked(), item.name == u"pointMarkersAction");
    }
}

// Sends the keys to the main window itself and looks at what each command leaves behind.
// textBoxInAnotherWindowKeepsItsKeys() is the counterpart, with the focus in another window.
void MainWindowCommandsTest::shortcutsBelongToTheMainWindow() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    // Qt matches window shortcuts against the active window, so being visible is not enough for
    // the key presses below.
    QVERIFY(window.active());

    // The paste command reads this fake clipboard and not the desktop's, so whatever else is on
    // the machine's clipboard cannot change the outcome.
    fakes.clipboard->picture = testing::testPicture(QSize(120, 90));
    QTest::keyClick(window.window(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window.surface()->size(), QSize(120, 90));
    // This is the colour the test picture has at that spot. The size alone would not show that the
    // picture was painted.
    QCOMPARE(testing::seenAt(window.surface(), QPoint(5, 5)), QColor(40, 120, 200));

    // Ctrl+C is Close here, not copy.
    QTest::keyClick(window.window(), Qt::Key_C, Qt::ControlModifier);
    // After Close the same spot shows the surface's plain button colour, so the picture is gone
    // from the screen and not just from the model.
    QCOMPARE(testing::seenAt(window.surface(), QPoint(5, 5)),
             window.surface()->palette().color(QPalette::Button));

    QTest::keyClick(window.window(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(window.action(u"crosshairAction"_qs)->isChecked());
    QVERIFY(window.view()->crosshairShown());

    QTest::keyClick(window.window(), Qt::Key_X, Qt::ControlModifier);
    QTRY_VERIFY((window.calibration() != nullptr) && window.calibration()->isVisible());
}

void MainWindowCommandsTest::textBoxInAnotherWindowKeepsItsKeys() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    testing::pastePicture(fakes, window, testing::testPicture(QSize(120, 90)));
    // A different picture is put on the fake clipboard as a tell-tale: if Ctrl+V leaked to the
    // main window, its surface would turn from 120 x 90 into 300 x 300.
    fakes.clipboard->picture = testing::testPicture(QSize(300, 300));

    // A text box in a window the main window owns, as the tool windows are.
    QDialog tool(window.window());
    auto *edit = new QLineEdit(&tool);
    auto *button = new QPushButton(u"OK"_qs, &tool);
    auto *layout = new QVBoxLayout(&tool);
    layout->addWidget(edit);
    layout->addWidget(button);
    tool.show();
    tool.activateWindow();
    // A widget can only get the keyboard focus once its window is active, so this wait has to come
    // before the focus checks.
    QVERIFY(QTest::qWaitForWindowActive(&tool));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());

    QTest::keyClicks(edit, u"abc"_qs);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    // The line edit uses the real application clipboard; only the main window's paste command goes
    // through the fake one. The two cannot disturb each other here.
    QCOMPARE(QGuiApplication::clipboard()->text(), u"abc"_qs);
    // Cutting empties the box but leaves "abc" on the clipboard, which the two pastes then turn
    // into "abcabc".
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(edit->text(), QString());
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), u"abcabc"_qs);
    // Undo takes back the last paste only, so "abcabc" becomes "abc". Were Ctrl+Z taken by the
    // crosshair command, the text would stay as it was.
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(edit->text(), u"abc"_qs);
    // Nor do the keys reach the main window from a control that has no use for them.
    button->setFocus();
    QTRY_VERIFY(button->hasFocus());
    // A line edit claims these editing keys before shortcuts are matched, but a push button claims
    // none of them. With the button focused, a shortcut that reached beyond its own window would
    // fire.
    for (const Qt::Key key : {Qt::Key_C, Qt::Key_V, Qt::Key_X, Qt::Key_Z}) {
        QTest::keyClick(button, key, Qt::ControlModifier);
    }

    // None of the keys reached the main window's commands.
    QCOMPARE(window.surface()->size(), QSize(120, 90));
    QCOMPARE(testing::seenAt(window.surface(), QPoint(5, 5)), QColor(40, 120, 200));
    QVERIFY(!window.action(u"crosshairAction"_qs)->isChecked());
    QVERIFY(!(window.calibration() != nullptr));
}

void MainWindowCommandsTest::toolbarButtons() {
    testing::StartedMainWindow window;
    QVERIFY(window.exposed());
    auto *bar = window.child<QToolBar>(u"toolBar"_qs);
    QVERIFY(bar != nullptr);
    QCOMPARE(bar->geometry(), QRect(0, 0, 500, 28));

    // An empty key marks a separator, for which the other two fields are ignored.
    struct Expected {
        QString key;
        QString toolTip;
        bool check;
    };
    // The menus' own commands, shared with the toolbar.
    const QList<Expected> expected{{u"openAction"_qs, u"開く"_qs, false},
                                   {QString(), QString(), false},
                                   {u"pasteAction"_qs, u"貼り付け"_qs, false},
                                   {QString(), QString(), false},
                                   {u"pointListAction"_qs, u"XY座標入力用ポインター"_qs, false},
                                   {u"crosshairAction"_qs, u"XYクロスライン表示"_qs, true}};
    const QList<QAction *> actions = bar->actions();
    QCOMPARE(actions.size(), expected.size());
    for (qsizetype i = 0; i < actions.size(); ++i) {
        QAction *action = actions.at(i);
        if (expected.at(i).key.isEmpty()) {
            QVERIFY(action->isSeparator());
            continue;
        }
        QCOMPARE(action->objectName(), expected.at(i).key);
        // This compares pointers: the toolbar must hold the very same QAction as the menu, which
        // is why its checked state cannot differ between the two.
        QCOMPARE(action, window.action(expected.at(i).key));
        // The tool tips are set separately from the menu texts. They carry no mnemonic and may be
        // worded differently, as the point list and crosshair entries show.
        QCOMPARE(action->toolTip(), expected.at(i).toolTip);
        QCOMPARE(action->isCheckable(), expected.at(i).check);
        QCOMPARE(bar->toolButtonStyle(), Qt::ToolButtonIconOnly);
        // The image is the button's; the menu item shows text only.
        QVERIFY(!action->isIconVisibleInMenu());
        QVERIFY(!action->icon().pixmap(16, 16).isNull());
        QCOMPARE(bar->widgetForAction(action)->size(), QSize(24, 22));
    }
}

void MainWindowCommandsTest::toolbarRoutesByKey() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    auto *bar = window.child<QToolBar>(u"toolBar"_qs);
    // The click goes to the button on screen instead of calling trigger(), so the way from the
    // toolbar to the command is covered as well.
    const auto click = [&](const QString &key) {
        QAction *action = window.action(key);
        QTest::mouseClick(bar->widgetForAction(action), Qt::LeftButton);
    };

    click(u"openAction"_qs);
    // The fake service records the request in place of showing a dialog, so the test goes straight
    // on.
    QCOMPARE(fakes.files->openRequests.size(), 1);

    fakes.clipboard->picture = testing::testPicture(QSize(77, 66));
    click(u"pasteAction"_qs);
    QCOMPARE(window.surface()->size(), QSize(77, 66));

    click(u"pointListAction"_qs);
    QTRY_VERIFY((window.pointList() != nullptr) && window.pointList()->isVisible());

    click(u"crosshairAction"_qs);
    QVERIFY(window.action(u"crosshairAction"_qs)->isChecked());
    QVERIFY(window.view()->crosshairShown());
}

// The state is switched on through the action and off through the button, so both directions of
// the coupling are covered.
void MainWindowCommandsTest::crosshairButtonAndMenuShareOneState() {
    testing::StartedMainWindow window;
    QVERIFY(window.exposed());
    QAction *action = window.action(u"crosshairAction"_qs);
    auto *bar = window.child<QToolBar>(u"toolBar"_qs);
    auto *button = qobject_cast<QToolButton *>(bar->widgetForAction(action));
    QVERIFY(button != nullptr);

    action->trigger();
    QVERIFY(action->isChecked());
    QVERIFY(button->isChecked());
    QVERIFY(window.view()->crosshairShown());

    QTest::mouseClick(button, Qt::LeftButton);
    QVERIFY(!action->isChecked());
    QVERIFY(!button->isChecked());
    QVERIFY(!window.view()->crosshairShown());
    QVERIFY(!window.view()->crosshairShown());
}

// The rows differ in how far the picture outgrows the viewport. The client area is 500 wide, and
// of its 353 pixels of height the toolbar takes 28 and the status bar 30, leaving at most 295. A
// picture of 800 x 200 is therefore too wide only, and one of 1000 x 900 is too large both ways.
void MainWindowCommandsTest::tabOrderRunsThroughTheViewport_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QStringList>("order"); // from the container on, one Tab each
    QTest::addRow("picture fits: no bars to pass")
        << QSize(100, 80) << QStringList{u"viewportFrame"_qs, u"pictureSurface"_qs};
    QTest::addRow("wider only: the horizontal bar")
        << QSize(800, 200)
        << QStringList{u"viewportFrame"_qs, u"horizontalScrollBar"_qs, u"pictureSurface"_qs};
    QTest::addRow("larger both ways: both bars, vertical first")
        << QSize(1000, 900)
        << QStringList{u"viewportFrame"_qs, u"verticalScrollBar"_qs, u"horizontalScrollBar"_qs,
                       u"pictureSurface"_qs};
}

void MainWindowCommandsTest::tabOrderRunsThroughTheViewport() {
    QFETCH(QSize, picture);
    QFETCH(QStringList, order);
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    QVERIFY(window.active());
    // The picture has to be in place before the first Tab, because its size decides which scroll
    // bars are shown, and a hidden widget is passed over in the focus chain.
    testing::pastePicture(fakes, window, testing::testPicture(picture));

    QWidget *focused = window.widget(order.first());
    focused->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(focused->hasFocus());
    // Each Tab is sent to the widget that holds the focus at that moment, and the new holder is
    // then read back from the application. A wrong stop is thus reported where it happens.
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(focused, Qt::Key_Tab);
        focused = QApplication::focusWidget();
        QVERIFY(focused != nullptr);
        QCOMPARE(focused->objectName(), order.at(i));
    }
}

void MainWindowCommandsTest::statusPanels() {
    testing::StartedMainWindow window;
    QVERIFY(window.exposed());
    QWidget *bar = window.widget(u"statusBar"_qs);
    // The bar sits flush with the bottom of the client area: it starts at y = 353 - 30 = 323 and
    // spans the full 500 pixels.
    QCOMPARE(bar->geometry(), QRect(0, 353 - 30, 500, 30));
    // family() returns the name that was asked for, even where that font is not installed.
    // QFontInfo below tells which font is really used.
    QCOMPARE(bar->font().family(), u"ＭＳ Ｐゴシック"_qs);
    QCOMPARE(bar->font().pointSizeF(), 9.75);
    // Drawn in a face that has kana, whatever stands in for the Windows one.
    const QString drawnIn = QFontInfo(bar->font()).family();
    QVERIFY2(QFontDatabase::writingSystems(drawnIn).contains(QFontDatabase::Japanese),
             qPrintable(drawnIn));

    auto *status = window.child<QLabel>(u"statusPanel"_qs);
    auto *readout = window.child<QLabel>(u"readoutPanel"_qs);
    auto *colour = window.child<QLabel>(u"colourPanel"_qs);
    auto *date = window.child<QLabel>(u"datePanel"_qs);
    auto *time = window.child<QLabel>(u"timePanel"_qs);
    // The pointers are checked together before any of them is used, so a renamed panel fails the
    // test instead of crashing it.
    QVERIFY(status && readout && colour && date && time);
    QCOMPARE(status->text(), u"ｽﾃｰﾀｽ"_qs);
    QCOMPARE(readout->toolTip(), u"x座標：Ｙ座標表示"_qs);
    QCOMPARE(colour->toolTip(), u"色の設定パネル"_qs);
    QVERIFY(showsPicture(colour));
    // The expected text is built with the default locale's short format, so the check holds
    // whatever the machine's language.
    QCOMPARE(date->text(), QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    // Left to right in their order, the first one taking what the others leave.
    QVERIFY(status->x() < readout->x() && readout->x() < colour->x() && colour->x() < date->x() &&
            date->x() < time->x());
    // The status panel holds a short word and yet must be wider than the readout, which shows that
    // it takes up the spare width.
    QVERIFY(status->width() > readout->width());
    QVERIFY(readout->width() >= 96);
    QVERIFY(date->width() >= 80);
}

void MainWindowCommandsTest::statusPanelClicks_data() {
    QTest::addColumn<QString>("panel");
    QTest::addColumn<bool>("opensFormat");
    QTest::addColumn<bool>("opensColour");
    QTest::addRow("1 status") << u"statusPanel"_qs << false << false;
    QTest::addRow("2 readout") << u"readoutPanel"_qs << true << false;
    QTest::addRow("3 colour") << u"colourPanel"_qs << false << true;
    QTest::addRow("4 date") << u"datePanel"_qs << false << false;
    QTest::addRow("5 time") << u"timePanel"_qs << false << false;
}

void MainWindowCommandsTest::statusPanelClicks() {
    QFETCH(QString, panel);
    QFETCH(bool, opensFormat);
    QFETCH(bool, opensColour);
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());

    QTest::mouseClick(window.widget(panel), Qt::LeftButton);
    // Before its first opening displayFormat() is null, and isShown() has to count that as not
    // shown. The rows that open nothing rely on it.
    QTRY_COMPARE(testing::isShown(window.displayFormat()), opensFormat);
    // The colour request is counted without waiting, so it must be made while the click is being
    // handled.
    QCOMPARE(fakes.colors->requests.size(), opensColour ? 1 : 0);
    QVERIFY(!(window.calibration() != nullptr));
    QVERIFY(!(window.pointList() != nullptr));
}

void MainWindowCommandsTest::clockStaysCurrent() {
    testing::StartedMainWindow window;
    auto *time = window.child<QLabel>(u"timePanel"_qs);
    // The expected time is worked out anew at each poll, so a minute that turns over during the
    // wait does not fail the test.
    QTRY_COMPARE_WITH_TIMEOUT(time->text(),
                              QLocale().toString(QTime::currentTime(), QLocale::ShortFormat), 3000);
    // The label is blanked to prove that the clock keeps writing. The short format may stay the
    // same for a whole minute, so a clock that wrote only when the text changed would leave it
    // empty past the three seconds.
    time->setText(QString());
    QTRY_COMPARE_WITH_TIMEOUT(time->text(),
                              QLocale().toString(QTime::currentTime(), QLocale::ShortFormat), 3000);
}

void MainWindowCommandsTest::menuCommandsReachTheirWindows() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());

    window.action(u"displayFormatAction"_qs)->trigger();
    // Tool windows are awaited with the retrying check, because showing one may need a turn of the
    // event loop.
    QTRY_VERIFY(testing::isShown(window.displayFormat()));
    // Shown without an owner.
    QCOMPARE(window.displayFormat()->parentWidget(), nullptr);

    window.action(u"calibrationAction"_qs)->trigger();
    QTRY_VERIFY(testing::isShown(window.calibration()));
    QCOMPARE(window.calibration()->parentWidget(), window.window());

    window.action(u"pointListAction"_qs)->trigger();
    QTRY_VERIFY(testing::isShown(window.pointList()));
    QCOMPARE(window.pointList()->parentWidget(), window.window());

    window.action(u"lineColourAction"_qs)->trigger();
    QCOMPARE(fakes.colors->requests.size(), 1);

    window.action(u"helpContentsAction"_qs)->trigger();
    // The help window has no accessor in the fixture. It is found as a child of the main window,
    // which also proves its ownership.
    auto *help = window->findChild<dialogs::HelpWindow *>();
    QVERIFY(help != nullptr);
    QTRY_VERIFY(help->isVisible());
    QVERIFY(fakes.messages->shown.isEmpty());

    window.action(u"savePointListAction"_qs)->trigger();
    // The command asks for a file name even though no point has been collected, when the list
    // holds just its header.
    QCOMPARE(fakes.files->saveRequests.size(), 1);

    // The About box is modal: close it once it runs.
    bool aboutShown = false;
    // The timer must be armed before the command is triggered. trigger() does not return while the
    // modal box is open, and the timer fires inside the box's own event loop.
    QTimer::singleShot(0, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        aboutShown = qobject_cast<dialogs::AboutDialog *>(modal) != nullptr &&
                     modal->parentWidget() == window.window();
        if (modal != nullptr) {
            if (auto *ok = modal->findChild<QPushButton *>(u"okButton"_qs)) {
                // Clicking OK ends the modal loop and lets the trigger() call below return.
                ok->click();
            }
        }
    });
    window.action(u"aboutAction"_qs)->trigger();
    QVERIFY(aboutShown);
}

void MainWindowCommandsTest::exitEndsEverything_data() {
    QTest::addColumn<bool>("byCloseBox");
    QTest::addRow("close box") << true;
    QTest::addRow("exitAction") << false;
}

// Opens the tool windows and the help window first, then leaves by the close box or the menu. Both
// ways must take all of them along, without a question.
void MainWindowCommandsTest::exitEndsEverything() {
    QFETCH(bool, byCloseBox);
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    window.action(u"calibrationAction"_qs)->trigger();
    window.action(u"pointListAction"_qs)->trigger();
    window.action(u"displayFormatAction"_qs)->trigger();
    window.action(u"helpContentsAction"_qs)->trigger();
    QTRY_VERIFY(testing::isShown(window.pointList()));
    // A QPointer turns null when the window is deleted, so it can be tested after the exit, when a
    // plain pointer would dangle.
    QPointer<dialogs::HelpWindow> help = window->findChild<dialogs::HelpWindow *>();
    QVERIFY(testing::isShown(help));

    if (byCloseBox) {
        // close() returns true only if the window accepted the close event, so a refused close
        // fails right here.
        QVERIFY(window->close());
    } else {
        window.action(u"exitAction"_qs)->trigger();
    }
    // Nothing is asked on the way out: no point was collected.
    QVERIFY(fakes.messages->shown.isEmpty());
    QVERIFY(fakes.messages->asked.isEmpty());
    QVERIFY(!(window.calibration() != nullptr));
    QVERIFY(!(window.pointList() != nullptr));
    QVERIFY(!(window.displayFormat() != nullptr));
    // The main window may be deleted by a deferred event, so the check retries and lets the event
    // loop run.
    QTRY_VERIFY(window.window() == nullptr);
    QVERIFY(window.window() == nullptr);
    QVERIFY(help.isNull());
    QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
            std::none_of(QApplication::topLevelWidgets().cbegin(),
                         QApplication::topLevelWidgets().cend(),
                         [](const QWidget *w) { return w->isVisible(); }));
}

namespace {

// The state of the point list at the moment of quitting. Whether a question is due depends on it:
// points that differ from the last save call for one, a list with nothing but its header does not.
enum class Work { HeaderOnly, Unsaved, Saved, EditedAfterSave, EditedBackToHeader, ListClosed };

} // namespace

void MainWindowCommandsTest::quitAsksAboutUnsavedPoints_data() {
    QTest::addColumn<bool>("byCloseBox");
    QTest::addColumn<int>("work");
    QTest::addColumn<bool>("answerYes");
    QTest::addColumn<bool>("asked");
    // Builds every case twice, once for the close box and once for the menu: seven states make
    // fourteen rows.
    for (const bool byCloseBox : {true, false}) {
        const QString how = byCloseBox ? u"close box: "_qs : u"終了: "_qs;
        // The reference to the new row is handed back so that the caller can stream the column
        // values into it.
        const auto row = [&](const char *tag) -> QTestData & {
            return QTest::addRow("%s%s", qPrintable(how), tag);
        };
        // After each tag come byCloseBox, work, answerYes and asked. Where asked is false the
        // answer has no effect.
        row("points unsaved, No keeps them") << byCloseBox << int(Work::Unsaved) << false << true;
        row("points unsaved, Yes quits") << byCloseBox << int(Work::Unsaved) << true << true;
        row("saved since the last point, not asked")
            << byCloseBox << int(Work::Saved) << false << false;
        row("edited after the save, asked")
            << byCloseBox << int(Work::EditedAfterSave) << false << true;
        row("only the header, not asked") << byCloseBox << int(Work::HeaderOnly) << false << false;
        row("points deleted again, not asked")
            << byCloseBox << int(Work::EditedBackToHeader) << false << false;
        // Hiding the list does not discard its points, so they still count as unsaved.
        row("list closed by its close box, asked")
            << byCloseBox << int(Work::ListClosed) << true << true;
    }
}

void MainWindowCommandsTest::quitAsksAboutUnsavedPoints() {
    QFETCH(bool, byCloseBox);
    QFETCH(int, work);
    QFETCH(bool, answerYes);
    QFETCH(bool, asked);
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(testing::exposeAndPaste(fakes, window, testing::testPicture(QSize(300, 200))));
    window.action(u"pointListAction"_qs)->trigger();
    QTRY_VERIFY(testing::isShown(window.pointList()));
    auto *edit = window.pointList()->findChild<QPlainTextEdit *>(u"pointListEdit"_qs);
    QVERIFY(edit != nullptr);
    if (work != int(Work::HeaderOnly)) {
        // Under the start-up calibration one pixel counts 15 units. (97, 20) gives 97 x 15 = 1455
        // and 20 x 15 = 300, and (134, 65) gives 2010 and 975. The list writes whole numbers with
        // a trailing point.
        for (const QPoint &at : {QPoint(97, 20), QPoint(134, 65)}) {
            QTest::mouseMove(window.surface(), at);
            QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::NoModifier, at);
        }
        QCOMPARE(window.workspace().pointList(), u"X,Y\r\n1455.,300.\r\n2010.,975.\r\n"_qs);
    }
    QTemporaryDir dir;
    if (work == int(Work::Saved) || work == int(Work::EditedAfterSave)) {
        // The fake file service hands out this path as the user's choice, so it has to be queued
        // before the save is triggered.
        fakes.files->saveAnswers.push_back(dir.filePath(u"points.csv"_qs));
        window.action(u"savePointListAction"_qs)->trigger();
        // The file must really have been written. Otherwise a later quit without a question could
        // be mistaken for a working saved state.
        QVERIFY(QFile::exists(dir.filePath(u"points.csv"_qs)));
    }
    if (work == int(Work::EditedAfterSave)) {
        // Typing in the list after the save makes it differ from the file, so the question is due
        // again.
        QTest::keyClicks(edit, u"1,2"_qs);
    }
    if (work == int(Work::EditedBackToHeader)) {
        // The two point lines are selected from the end and deleted with the keyboard.
        for (int i = 0; i < 2; ++i) {
            QTest::keyClick(edit, Qt::Key_Up, Qt::ShiftModifier);
        }
        QTest::keyClick(edit, Qt::Key_Backspace);
        QCOMPARE(window.workspace().pointList(), u"X,Y\r\n"_qs);
    }
    if (work == int(Work::ListClosed)) {
        // Unapplied points stay with the list when its close box hides it.
        window.pointList()->windowHandle()->close();
        QTRY_VERIFY(!window.pointList()->isVisible());
        QCOMPARE(window.workspace().pointList(), u"X,Y\r\n1455.,300.\r\n2010.,975.\r\n"_qs);
    }
    const QString listBefore = window.workspace().pointList();
    // The answer is queued beforehand because the question is put while the close is being
    // handled. In the rows without a question it stays unused.
    fakes.messages->answers.push_back(answerYes);

    if (byCloseBox) {
        window->windowHandle()->close();
    } else {
        window.action(u"exitAction"_qs)->trigger();
    }
    // Accepted closing deletes the window later. Carrying out the pending deletions here lets the
    // checks below tell a window that is gone from one that is merely hidden.
    testing::flushDeletes();

    if (!asked) {
        QVERIFY(fakes.messages->asked.isEmpty());
        QVERIFY(window.window() == nullptr);
        return;
    }
    // Exactly one question may come, even though several windows are open while the program
    // closes.
    QCOMPARE(fakes.messages->asked.size(), 1);
    const testing::ShownMessage question = fakes.messages->asked.first();
    QCOMPARE(question.text, u"保存されていない点があります。終了しますか？"_qs);
    QCOMPARE(question.icon, platform::MsgIcon::Warning);
    QCOMPARE(question.caption, u"Quorvane"_qs);
    if (answerYes) {
        QVERIFY(window.window() == nullptr);
        return;
    }
    // No: everything as it was, the tool window and its points included.
    QVERIFY(window.window() != nullptr);
    QVERIFY(window->isVisible());
    QVERIFY(testing::isShown(window.pointList()));
    QCOMPARE(window.workspace().pointList(), listBefore);
    // The text box separates lines with a bare line feed, while the workspace keeps CRLF, so the
    // carriage returns are dropped before comparing.
    QCOMPARE(edit->toPlainText(), QString(listBefore).remove(u'\r'));
}

void MainWindowCommandsTest::saveDialogShowsEachFilterOnce() {
    // The real save dialog, as the save command opens it; it is looked at and cancelled.
    testing::FakeServices fakes;
    // The real dialog service replaces the fake one before the window starts; the other services
    // stay fake.
    fakes.services.setFileDialogs(std::make_unique<platform::QtFileDialogService>());
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    QStringList shown;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        // If no file dialog is up, the list of filters stays empty and the comparison at the end
        // fails.
        if (dialog == nullptr) {
            return;
        }
        if (auto *kinds = dialog->findChild<QComboBox *>(u"fileTypeCombo"_qs)) {
            for (int i = 0; i < kinds->count(); ++i) {
                shown << kinds->itemText(i);
            }
        }
        dialog->reject();
    });
    window.action(u"savePointListAction"_qs)->trigger();
    // The order counts too: the CSV filter comes first. A filter listed twice would make the list
    // longer than two.
    QCOMPARE(shown, (QStringList{u"データーファイル(*.csv)"_qs, u"すべてのファイル(*.*)"_qs}));
}

void MainWindowCommandsTest::saveDialogAsksBeforeReplacingAFile() {
    // The real save dialog and its own overwrite question, answered No and then Yes.
    testing::FakeServices fakes;
    fakes.services.setFileDialogs(std::make_unique<platform::QtFileDialogService>());
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    QTemporaryDir dir;
    const QString path = dir.filePath(u"earlier.csv"_qs);
    QVERIFY(testing::writeFile(path, "earlier work"));
    // The point goes straight into the workspace as text, so no picture and no click are needed to
    // have something to save.
    window.workspace().appendPoint(u"1455."_qs, u"300."_qs);

    QStringList questions;
    bool openAfterNo = false;
    // Arms the answer to the next message box and notes its text. The button is captured by value,
    // since the parameter is gone when the timer fires; the rest is captured by reference and
    // outlives the save command.
    const auto answer = [&](QMessageBox::StandardButton button) {
        QTimer::singleShot(0, this, [&, button] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                questions << box->text();
                box->button(button)->click();
            }
        });
    };
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        auto *name = dialog ? dialog->findChild<QLineEdit *>(u"fileNameEdit"_qs) : nullptr;
        if (name == nullptr) {
            return;
        }
        name->setText(path);
        // The answer must be armed before Return is pressed: the overwrite question runs its own
        // event loop inside keyClick(), which returns only when the box is closed.
        answer(QMessageBox::No);
        QTest::keyClick(name, Qt::Key_Return);
        // After No the file dialog must still be there, so that another name can be chosen.
        openAfterNo = dialog->isVisible();
        answer(QMessageBox::Yes);
        QTest::keyClick(name, Qt::Key_Return);
        // Closes the dialog if Yes did not, so that the save command can return and the checks
        // below can report the failure.
        if (dialog->isVisible()) {
            dialog->reject();
        }
    });
    window.action(u"savePointListAction"_qs)->trigger();
    QCOMPARE(questions.size(), 2);
    QVERIFY(openAfterNo);
    QFile saved(path);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    // The list "X,Y\r\n1455.,300.\r\n" is written with one more CRLF before and one after it.
    // Nothing of "earlier work" may remain, so the file is replaced and not appended to.
    QCOMPARE(saved.readAll(), QByteArray("\r\nX,Y\r\n1455.,300.\r\n\r\n"));
}

// The two rows stand for two ways of leaving lines behind. In a transparent picture the old lines
// would show through unless the ground is cleared first; with an opaque one a new picture arrives
// while the crosshair is drawn.
void MainWindowCommandsTest::pictureChangeLeavesNoCrosshairBehind_data() {
    QTest::addColumn<bool>("transparent");
    QTest::addRow("a pasted picture with transparency, pointer moved on") << true;
    QTest::addRow("a new picture pasted under the crosshair") << false;
}

void MainWindowCommandsTest::pictureChangeLeavesNoCrosshairBehind() {
    QFETCH(bool, transparent);
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QImage picture(300, 200, QImage::Format_ARGB32);
    picture.fill(transparent ? Qt::transparent : QColor(Qt::white));
    QVERIFY(testing::exposeAndPaste(fakes, window, picture));
    window.action(u"crosshairAction"_qs)->trigger();
    // Red is the lowest byte of this value. The answer is queued before the command asks for a
    // colour.
    fakes.colors->answers.push_back(0x000000FFu); // red lines
    window.action(u"lineColourAction"_qs)->trigger();
    const QColor lines(Qt::red);

    // What the screen shows, from the window's backing store: a fresh rendering of the widgets
    // would hide what a repaint left behind.
    const auto seen = [&](QPoint at) {
        // grabWindow() counts from the window's own corner, so the position on the surface is
        // converted first.
        const QPoint inWindow = window.surface()->mapTo(window.window(), at);
        return window->screen()
            ->grabWindow(window->winId(), inWindow.x(), inWindow.y(), 1, 1)
            .toImage()
            .pixelColor(0, 0);
    };
    QTest::mouseMove(window.surface(), QPoint(100, 50));
    // With the pointer at (100, 50) the vertical line runs at x = 100 and the horizontal one at y
    // = 50, so (100, 150) and (200, 50) each lie on one line, away from the crossing. The first
    // check waits for the repaint.
    QTRY_COMPARE(seen(QPoint(100, 150)), lines);
    QCOMPARE(seen(QPoint(200, 50)), lines);
    if (transparent) {
        // The new lines run at x = 160 and y = 120. None of the three spots probed below lies on
        // them, so red found there can only be a remnant.
        QTest::mouseMove(window.surface(), QPoint(160, 120));
    } else {
        // The user goes to the menu for another picture; the pointer is not on the picture.
        QImage next(300, 200, QImage::Format_RGB32);
        next.fill(Qt::white);
        testing::pastePicture(fakes, window, next);
    }
    // Where the lines were, nothing of them is left.
    QTRY_VERIFY(seen(QPoint(100, 150)) != lines);
    QVERIFY(seen(QPoint(200, 50)) != lines);
    // This spot is on the old horizontal line too, but left of the crossing, so both halves of
    // that line are checked.
    QVERIFY(seen(QPoint(20, 50)) != lines);
}

// Supplies main() with the application object that the widgets need. The moc output is included
// after it because the test class is declared in a source file and not in a header.
QTEST_MAIN(MainWindowCommandsTest)
#include "tst_mainwindow_commands.moc"
