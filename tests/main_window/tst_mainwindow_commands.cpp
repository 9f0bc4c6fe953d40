// The main window as the user first meets it: its frame, menus, toolbar and status bar, where
// each command goes, and how closing it ends everything.
#include "MainWindowFixture.h"
#include "dialogs/frmAbout.h"
#include "dialogs/frmText.h"
#include "dialogs/frmXYformat.h"
#include "dialogs/frmXYset.h"
#include "model/CoordinateState.h"
#include "model/SettingSlots.h"
#include "platform/CommandLine.h"
#include "support/FakeServices.h"

#include <QApplication>
#include <QClipboard>
#include <QDate>
#include <QDialog>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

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

Q_DECLARE_METATYPE(MenuItems)

class MainWindowCommandsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testing::initMainWindowSuite(); }
    void cleanup() { testing::flushDeletes(); }

    void startsCentredWithItsCaptionAndIcon();
    void startUpPreparesTheSharedState();
    void commandLineIsTheArgumentsJoined_data();
    void commandLineIsTheArgumentsJoined();

    void menusInOrder_data();
    void menusInOrder();
    void shortcutsBelongToTheMainWindow();
    void textBoxInAnotherWindowKeepsItsKeys();

    void toolbarButtons();
    void toolbarRoutesByKey();
    void toolbarIgnoresUnknownKeys_data();
    void toolbarIgnoresUnknownKeys();
    void crosshairButtonKeepsItsOwnState();

    void tabOrderRunsThroughTheViewport_data();
    void tabOrderRunsThroughTheViewport();

    void statusPanels();
    void statusPanelClicks_data();
    void statusPanelClicks();
    void clockStaysCurrent();

    void menuCommandsReachTheirWindows();

    void unloadingEndsEverything_data();
    void unloadingEndsEverything();
};

void MainWindowCommandsTest::startsCentredWithItsCaptionAndIcon() {
    testing::StartedMainWindow window;
    QVERIFY(window.exposed());
    QCOMPARE(window->windowTitle(), QStringLiteral("Quorvane"));
    QVERIFY(!window->windowIcon().isNull());
    // 7500 x 5295 twips of client area.
    QCOMPARE(window.client()->size(), QSize(500, 353));
    const QPoint screenCentre = window->screen()->availableGeometry().center();
    const QPoint centre = window->frameGeometry().center();
    QVERIFY2((centre - screenCentre).manhattanLength() <= 2,
             qPrintable(QStringLiteral("centre %1,%2 on a screen centred at %3,%4")
                            .arg(centre.x())
                            .arg(centre.y())
                            .arg(screenCentre.x())
                            .arg(screenCentre.y())));
    QVERIFY(window->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(window->windowFlags() & Qt::WindowMaximizeButtonHint);
    QCOMPARE(window.widget(QStringLiteral("Line1"))->isVisible(), false);
    QCOMPARE(window.widget(QStringLiteral("Line2"))->isVisible(), false);
    QVERIFY(window.vScroll()->isVisible() || window.hScroll()->isHidden());
}

void MainWindowCommandsTest::startUpPreparesTheSharedState() {
    mdlset::settingSlots()[5] = QStringLiteral("left over");
    mdlset::coordinateState().XIntercept = 42;
    testing::StartedMainWindow window;
    QVERIFY(window.exposed());

    for (int i = 0; i < 100; ++i) {
        QCOMPARE(mdlset::settingSlots()[i], QStringLiteral("0"));
    }
    QCOMPARE(mdlset::settingSlots()[100], QStringLiteral("X,Y\r\n"));
    QCOMPARE(mdlset::coordinateState().XSlope, 1.0);
    QCOMPARE(mdlset::coordinateState().YSlope, 1.0);
    QCOMPARE(mdlset::coordinateState().XIntercept, 0.0);
    // The format dialog is there, hidden, for the readout's patterns.
    QVERIFY(frmXYformat::instance().isLoaded());
    QVERIFY(!frmXYformat::instance().ifLoaded()->isVisible());
    QCOMPARE(frmMain::instance(), window.window());
}

void MainWindowCommandsTest::commandLineIsTheArgumentsJoined_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("text");
    QTest::addRow("no argument") << QStringList{u"quorvane"_qs} << QString();
    QTest::addRow("one path") << QStringList{u"quorvane"_qs, u"/tmp/plot.bmp"_qs}
                              << u"/tmp/plot.bmp"_qs;
    QTest::addRow("unquoted path with spaces")
        << QStringList{u"quorvane"_qs, u"/tmp/my"_qs, u"graph"_qs, u"plot.bmp"_qs}
        << u"/tmp/my graph plot.bmp"_qs;
    QTest::addRow("quoted path arrives as one argument")
        << QStringList{u"quorvane"_qs, u"/tmp/my graph.bmp"_qs} << u"/tmp/my graph.bmp"_qs;
}

void MainWindowCommandsTest::commandLineIsTheArgumentsJoined() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, text);
    QCOMPARE(platform::parseCommandLine(arguments).pictureText, text);
}

void MainWindowCommandsTest::menusInOrder_data() {
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<MenuItems>("items");

    QTest::addRow("file") << u"mnuFile"_qs << u"ﾌｧｲﾙ(&F)"_qs
                          << MenuItems{
                                 {u"mnuFileOpen"_qs, u"開く(&O)"_qs, u"Ctrl+O"_qs},
                                 {u"mnuFileClose"_qs, u"閉じる(&C)"_qs, u"Ctrl+C"_qs},
                                 {u"mnuFileBar1"_qs, u"-"_qs, QString()},
                                 {u"mnuFileSavek"_qs, u"カンマ形式保存(&Ｋ)..."_qs, u"Ctrl+K"_qs},
                                 {u"mnuFileBar3"_qs, u"-"_qs, QString()},
                                 {u"mnuFileExit"_qs, u"終了(&X)"_qs, QString()}};
    QTest::addRow("edit") << u"mnuEdit"_qs << u"編集(&E)"_qs
                          << MenuItems{{u"mnuEditPaste"_qs, u"貼り付け(&V)"_qs, u"Ctrl+V"_qs}};
    QTest::addRow("input") << u"menuXY"_qs << u"入力(&I)"_qs
                           << MenuItems{{u"mnuPointXY"_qs, u"XY入力(&I)"_qs, u"Ctrl+I"_qs}};
    QTest::addRow("view") << u"mnuView"_qs << u"表示(&V)"_qs
                          << MenuItems{
                                 {u"mnuViewLineOn"_qs, u"クロスライン表示(&Z)"_qs, u"Ctrl+Z"_qs}};
    QTest::addRow("settings") << u"mnusetting"_qs << u"設定(&S)"_qs
                              << MenuItems{
                                     {u"mnusetXY"_qs, u"ＸＹ座標入力(&X)"_qs, u"Ctrl+X"_qs},
                                     {u"mnuXYformat"_qs, u"ＸＹ表示書式設定(&W)"_qs, u"Ctrl+W"_qs},
                                     {u"mnuColor"_qs, u"線点の色(&G)"_qs, u"Ctrl+G"_qs}};
    QTest::addRow("help") << u"mnuHelp"_qs << u"ﾍﾙﾌﾟ(&H)"_qs
                          << MenuItems{
                                 {u"mnuHelpContents"_qs, u"目次(&C)"_qs, QString()},
                                 {u"mnuHelpBar1"_qs, u"-"_qs, QString()},
                                 {u"mnuHelpAbout"_qs, u"ﾊﾞｰｼﾞｮﾝ情報(&A)Quorvane..."_qs, QString()}};
}

void MainWindowCommandsTest::menusInOrder() {
    QFETCH(QString, menu);
    QFETCH(QString, caption);
    QFETCH(MenuItems, items);

    testing::StartedMainWindow window;
    const QStringList order{u"mnuFile"_qs, u"mnuEdit"_qs,    u"menuXY"_qs,
                            u"mnuView"_qs, u"mnusetting"_qs, u"mnuHelp"_qs};
    const QList<QAction *> bar = window->menuBar()->actions();
    QCOMPARE(bar.size(), order.size());
    const qsizetype position = order.indexOf(menu);
    QCOMPARE(bar.at(position)->text(), caption);

    const QMenu *shown = bar.at(position)->menu();
    QVERIFY(shown != nullptr);
    const QList<QAction *> actions = shown->actions();
    QCOMPARE(actions.size(), items.size());
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QAction *action = actions.at(i);
        const MenuItem &item = items.at(i);
        QCOMPARE(action->objectName(), item.name);
        if (item.caption == u"-") {
            QVERIFY(action->isSeparator());
            continue;
        }
        QCOMPARE(action->text(), item.caption);
        QCOMPARE(action->shortcut(), QKeySequence(item.shortcut));
        QVERIFY(action->isEnabled());
        QVERIFY(action->isVisible());
        QVERIFY(!action->isChecked());
    }
}

void MainWindowCommandsTest::shortcutsBelongToTheMainWindow() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window;
    QVERIFY(window.exposed());
    QVERIFY(window.active());

    fakes.clipboard->picture = testing::testPicture(QSize(120, 90));
    QTest::keyClick(window.window(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(window.picture2()->size(), QSize(120, 90));
    QCOMPARE(testing::seenAt(window.picture2(), QPoint(5, 5)), QColor(40, 120, 200));

    // Ctrl+C is Close here, not copy.
    QTest::keyClick(window.window(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(testing::seenAt(window.picture2(), QPoint(5, 5)),
             window.picture2()->palette().color(QPalette::Button));

    QTest::keyClick(window.window(), Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(window.action(u"mnuViewLineOn"_qs)->isChecked());
    QVERIFY(window.widget(u"Line1"_qs)->isVisible());

    QTest::keyClick(window.window(), Qt::Key_X, Qt::ControlModifier);
    QTRY_VERIFY(frmXYset::instance().isLoaded() && frmXYset::instance().ifLoaded()->isVisible());
}

void MainWindowCommandsTest::textBoxInAnotherWindowKeepsItsKeys() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window;
    QVERIFY(window.exposed());
    testing::pastePicture(fakes, window, testing::testPicture(QSize(120, 90)));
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
    QVERIFY(QTest::qWaitForWindowActive(&tool));
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());

    QTest::keyClicks(edit, u"abc"_qs);
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"abc"_qs);
    QTest::keyClick(edit, Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(edit->text(), QString());
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(edit->text(), u"abcabc"_qs);
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(edit->text(), u"abc"_qs);
    // Nor do the keys reach the main window from a control that has no use for them.
    button->setFocus();
    QTRY_VERIFY(button->hasFocus());
    for (const Qt::Key key : {Qt::Key_C, Qt::Key_V, Qt::Key_X, Qt::Key_Z}) {
        QTest::keyClick(button, key, Qt::ControlModifier);
    }

    // None of the keys reached the main window's commands.
    QCOMPARE(window.picture2()->size(), QSize(120, 90));
    QCOMPARE(testing::seenAt(window.picture2(), QPoint(5, 5)), QColor(40, 120, 200));
    QVERIFY(!window.action(u"mnuViewLineOn"_qs)->isChecked());
    QVERIFY(!frmXYset::instance().isLoaded());
}

void MainWindowCommandsTest::toolbarButtons() {
    testing::StartedMainWindow window;
    QVERIFY(window.exposed());
    auto *bar = window.child<QToolBar>(u"tbToolBar"_qs);
    QVERIFY(bar != nullptr);
    QCOMPARE(bar->geometry(), QRect(0, 0, 500, 28));

    struct Expected {
        QString key;
        QString toolTip;
        bool check;
    };
    const QList<Expected> expected{{u"Open"_qs, u"開く"_qs, false},
                                   {QString(), QString(), false},
                                   {u"Paste"_qs, u"貼り付け"_qs, false},
                                   {QString(), QString(), false},
                                   {u"PointXY"_qs, u"XY座標入力用ポインター"_qs, false},
                                   {u"XYcloss"_qs, u"XYクロスライン表示"_qs, true}};
    const QList<QAction *> actions = bar->actions();
    QCOMPARE(actions.size(), expected.size());
    for (qsizetype i = 0; i < actions.size(); ++i) {
        QAction *action = actions.at(i);
        if (expected.at(i).key.isEmpty()) {
            QVERIFY(action->isSeparator());
            continue;
        }
        QCOMPARE(action->data().toString(), expected.at(i).key);
        QCOMPARE(action->toolTip(), expected.at(i).toolTip);
        QCOMPARE(action->isCheckable(), expected.at(i).check);
        QVERIFY(action->text().isEmpty() || bar->toolButtonStyle() == Qt::ToolButtonIconOnly);
        QVERIFY(!action->icon().pixmap(16, 16).isNull());
        QCOMPARE(bar->widgetForAction(action)->size(), QSize(24, 22));
    }
}

void MainWindowCommandsTest::toolbarRoutesByKey() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window;
    QVERIFY(window.exposed());
    auto *bar = window.child<QToolBar>(u"tbToolBar"_qs);
    const auto click = [&](const QString &key) {
        QAction *action = window.action(u"tbToolBar_"_qs + key);
        QTest::mouseClick(bar->widgetForAction(action), Qt::LeftButton);
    };

    click(u"Open"_qs);
    QCOMPARE(fakes.files->openRequests.size(), 1);

    fakes.clipboard->picture = testing::testPicture(QSize(77, 66));
    click(u"Paste"_qs);
    QCOMPARE(window.picture2()->size(), QSize(77, 66));

    click(u"PointXY"_qs);
    QTRY_VERIFY(frmText::instance().isLoaded() && frmText::instance().ifLoaded()->isVisible());

    click(u"XYcloss"_qs);
    QVERIFY(window.action(u"mnuViewLineOn"_qs)->isChecked());
    QVERIFY(window.widget(u"Line2"_qs)->isVisible());
}

void MainWindowCommandsTest::toolbarIgnoresUnknownKeys_data() {
    QTest::addColumn<QString>("key");
    QTest::addRow("empty") << QString();
    QTest::addRow("other case") << u"open"_qs;
    QTest::addRow("trailing space") << u"Paste "_qs;
    QTest::addRow("spelled right") << u"XYcross"_qs;
}

void MainWindowCommandsTest::toolbarIgnoresUnknownKeys() {
    QFETCH(QString, key);
    testing::FakeServices fakes;
    testing::StartedMainWindow window;
    fakes.clipboard->picture = testing::testPicture(QSize(77, 66));
    const QSize before = window.picture2()->size();

    window->tbToolBar_ButtonClick(key);
    QVERIFY(fakes.files->openRequests.isEmpty());
    QCOMPARE(window.picture2()->size(), before);
    QVERIFY(!frmText::instance().isLoaded());
    QVERIFY(!window.action(u"mnuViewLineOn"_qs)->isChecked());
}

void MainWindowCommandsTest::crosshairButtonKeepsItsOwnState() {
    testing::StartedMainWindow window;
    QVERIFY(window.exposed());
    QAction *button = window.action(u"tbToolBar_XYcloss"_qs);
    QAction *menu = window.action(u"mnuViewLineOn"_qs);

    menu->trigger();
    QVERIFY(menu->isChecked());
    QVERIFY(!button->isChecked());

    auto *bar = window.child<QToolBar>(u"tbToolBar"_qs);
    QTest::mouseClick(bar->widgetForAction(button), Qt::LeftButton);
    QVERIFY(button->isChecked());
    QVERIFY(!menu->isChecked());
    QVERIFY(!window.widget(u"Line1"_qs)->isVisible());
}

void MainWindowCommandsTest::tabOrderRunsThroughTheViewport_data() {
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QStringList>("order"); // from the container on, one Tab each
    QTest::addRow("picture fits: no bars to pass")
        << QSize(100, 80) << QStringList{u"Picture1"_qs, u"Picture2"_qs};
    QTest::addRow("wider only: the horizontal bar")
        << QSize(800, 200) << QStringList{u"Picture1"_qs, u"HScroll1"_qs, u"Picture2"_qs};
    QTest::addRow("larger both ways: both bars, vertical first")
        << QSize(1000, 900)
        << QStringList{u"Picture1"_qs, u"VScroll1"_qs, u"HScroll1"_qs, u"Picture2"_qs};
}

void MainWindowCommandsTest::tabOrderRunsThroughTheViewport() {
    QFETCH(QSize, picture);
    QFETCH(QStringList, order);
    testing::FakeServices fakes;
    testing::StartedMainWindow window;
    QVERIFY(window.exposed());
    QVERIFY(window.active());
    testing::pastePicture(fakes, window, testing::testPicture(picture));

    QWidget *focused = window.widget(order.first());
    focused->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(focused->hasFocus());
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
    QWidget *bar = window.widget(u"sbStatusBar"_qs);
    QCOMPARE(bar->geometry(), QRect(0, 353 - 30, 500, 30));
    QCOMPARE(bar->font().family(), u"ＭＳ Ｐゴシック"_qs);
    QCOMPARE(bar->font().pointSizeF(), 9.75);
    // Drawn in a face that has kana, whatever stands in for the Windows one.
    const QString drawnIn = QFontInfo(bar->font()).family();
    QVERIFY2(QFontDatabase::writingSystems(drawnIn).contains(QFontDatabase::Japanese),
             qPrintable(drawnIn));

    auto *status = window.child<QLabel>(u"sbStatusBar_1"_qs);
    auto *readout = window.child<QLabel>(u"XYscale"_qs);
    auto *colour = window.child<QLabel>(u"sbStatusBar_3"_qs);
    auto *date = window.child<QLabel>(u"sbStatusBar_4"_qs);
    auto *time = window.child<QLabel>(u"sbStatusBar_5"_qs);
    QVERIFY(status && readout && colour && date && time);
    QCOMPARE(status->text(), u"ｽﾃｰﾀｽ"_qs);
    QCOMPARE(readout->toolTip(), u"x座標：Ｙ座標表示"_qs);
    QCOMPARE(colour->toolTip(), u"色の設定パネル"_qs);
    QVERIFY(showsPicture(colour));
    QCOMPARE(date->text(), QLocale().toString(QDate::currentDate(), QLocale::ShortFormat));
    // Left to right in their order, the first one taking what the others leave.
    QVERIFY(status->x() < readout->x() && readout->x() < colour->x() && colour->x() < date->x() &&
            date->x() < time->x());
    QVERIFY(status->width() > readout->width());
    QVERIFY(readout->width() >= 96);
    QVERIFY(date->width() >= 80);
}

void MainWindowCommandsTest::statusPanelClicks_data() {
    QTest::addColumn<QString>("panel");
    QTest::addColumn<bool>("opensFormat");
    QTest::addColumn<bool>("opensColour");
    QTest::addRow("1 status") << u"sbStatusBar_1"_qs << false << false;
    QTest::addRow("2 readout") << u"XYscale"_qs << true << false;
    QTest::addRow("3 colour") << u"sbStatusBar_3"_qs << false << true;
    QTest::addRow("4 date") << u"sbStatusBar_4"_qs << false << false;
    QTest::addRow("5 time") << u"sbStatusBar_5"_qs << false << false;
}

void MainWindowCommandsTest::statusPanelClicks() {
    QFETCH(QString, panel);
    QFETCH(bool, opensFormat);
    QFETCH(bool, opensColour);
    testing::FakeServices fakes;
    testing::StartedMainWindow window;
    QVERIFY(window.exposed());

    QTest::mouseClick(window.widget(panel), Qt::LeftButton);
    QTRY_COMPARE(frmXYformat::instance().get().isVisible(), opensFormat);
    QCOMPARE(fakes.colors->requests.size(), opensColour ? 1 : 0);
    QVERIFY(!frmXYset::instance().isLoaded());
    QVERIFY(!frmText::instance().isLoaded());
}

void MainWindowCommandsTest::clockStaysCurrent() {
    testing::StartedMainWindow window;
    auto *time = window.child<QLabel>(u"sbStatusBar_5"_qs);
    QTRY_COMPARE_WITH_TIMEOUT(time->text(),
                              QLocale().toString(QTime::currentTime(), QLocale::ShortFormat), 3000);
    time->setText(QString());
    QTRY_COMPARE_WITH_TIMEOUT(time->text(),
                              QLocale().toString(QTime::currentTime(), QLocale::ShortFormat), 3000);
}

void MainWindowCommandsTest::menuCommandsReachTheirWindows() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window;
    QVERIFY(window.exposed());

    window.action(u"mnuXYformat"_qs)->trigger();
    QTRY_VERIFY(frmXYformat::instance().get().isVisible());
    // Shown without an owner.
    QCOMPARE(frmXYformat::instance().get().parentWidget(), nullptr);

    window.action(u"mnusetXY"_qs)->trigger();
    QTRY_VERIFY(frmXYset::instance().get().isVisible());
    QCOMPARE(frmXYset::instance().get().parentWidget(), window.window());

    window.action(u"mnuPointXY"_qs)->trigger();
    QTRY_VERIFY(frmText::instance().get().isVisible());
    QCOMPARE(frmText::instance().get().parentWidget(), window.window());

    window.action(u"mnuColor"_qs)->trigger();
    QCOMPARE(fakes.colors->requests.size(), 1);

    window.action(u"mnuHelpContents"_qs)->trigger();
    QCOMPARE(fakes.messages->shown.size(), 1);
    QCOMPARE(fakes.messages->shown.first().icon, platform::MsgIcon::Information);

    window.action(u"mnuFileSavek"_qs)->trigger();
    QCOMPARE(fakes.files->saveRequests.size(), 1);

    // The About box is modal: close it once it runs.
    bool aboutShown = false;
    QTimer::singleShot(0, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        aboutShown = modal != nullptr && modal == frmAbout::instance().ifLoaded();
        if (modal != nullptr) {
            if (auto *ok = modal->findChild<QPushButton *>(u"cmdOK"_qs)) {
                ok->click();
            }
        }
    });
    window.action(u"mnuHelpAbout"_qs)->trigger();
    QVERIFY(aboutShown);
}

void MainWindowCommandsTest::unloadingEndsEverything_data() {
    QTest::addColumn<bool>("byCloseBox");
    QTest::addRow("close box") << true;
    QTest::addRow("mnuFileExit") << false;
}

void MainWindowCommandsTest::unloadingEndsEverything() {
    QFETCH(bool, byCloseBox);
    testing::FakeServices fakes;
    testing::StartedMainWindow window;
    QVERIFY(window.exposed());
    window.action(u"mnusetXY"_qs)->trigger();
    window.action(u"mnuPointXY"_qs)->trigger();
    window.action(u"mnuXYformat"_qs)->trigger();
    QTRY_VERIFY(frmText::instance().get().isVisible());

    if (byCloseBox) {
        QVERIFY(window->close());
    } else {
        window.action(u"mnuFileExit"_qs)->trigger();
    }
    // Nothing is asked on the way out.
    QVERIFY(fakes.messages->shown.isEmpty());
    QVERIFY(!frmXYset::instance().isLoaded());
    QVERIFY(!frmText::instance().isLoaded());
    QVERIFY(!frmXYformat::instance().isLoaded());
    QTRY_VERIFY(window.window() == nullptr);
    QCOMPARE(frmMain::instance(), nullptr);
    QVERIFY(QApplication::topLevelWidgets().isEmpty() ||
            std::none_of(QApplication::topLevelWidgets().cbegin(),
                         QApplication::topLevelWidgets().cend(),
                         [](const QWidget *w) { return w->isVisible(); }));
}

QTEST_MAIN(MainWindowCommandsTest)
#include "tst_mainwindow_commands.moc"
