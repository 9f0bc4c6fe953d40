// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader learns of the program: every control of the main window and of the four
// dialogs says what it is, and the readout panel's name is the readout itself.
//
// The rule: a control is a widget of the window that is visible in it or takes the focus by
// Tab, leaving out bare containers and decorations (accessible roles client, pane, grouping,
// separator, border) that take no focus. Each control reports a non-empty accessible name; only a
// text label whose name is its changing text (the readout, the date, a position read off the
// picture) may be empty for a while, and then its description says what it shows.
#include "MainWindowFixture.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/CalibrationDialog.h"
#include "dialogs/DisplayFormatDialog.h"
#include "dialogs/HelpWindow.h"
#include "dialogs/PointListWindow.h"
#include "platform/WindowRoles.h"
#include "support/FakeServices.h"

#include <QAccessible>
#include <QLabel>
#include <QToolButton>

namespace {

QString accessibleText(QWidget *widget, QAccessible::Text kind) {
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(kind) : QString();
}

bool isControl(QWidget *widget, QWidget *window) {
    if (widget->isWindow()) {
        return false; // a menu or another window: named by its own items or title
    }
    const bool tabStop = (widget->focusPolicy() & Qt::TabFocus) != 0;
    if (!tabStop && !widget->isVisibleTo(window)) {
        return false;
    }
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    if (iface == nullptr) {
        return false;
    }
    switch (iface->role()) {
    case QAccessible::Client:
    case QAccessible::Pane:
    case QAccessible::Grouping:
    case QAccessible::Separator:
    case QAccessible::Border: // a drawn line or frame, such as the About box's white line
        return tabStop;
    default:
        return true;
    }
}

// The controls of window that a screen reader could not tell apart, each as object name,
// class and role.
QStringList unnamedControls(QWidget *window) {
    QStringList unnamed;
    const QList<QWidget *> children = window->findChildren<QWidget *>();
    for (QWidget *widget : children) {
        if (!isControl(widget, window)) {
            continue;
        }
        if (!accessibleText(widget, QAccessible::Name).isEmpty()) {
            continue;
        }
        if (qobject_cast<QLabel *>(widget) != nullptr &&
            !accessibleText(widget, QAccessible::Description).isEmpty()) {
            continue;
        }
        unnamed << QStringLiteral("%1 (%2, role %3)")
                       .arg(widget->objectName(),
                            QString::fromLatin1(widget->metaObject()->className()))
                       .arg(QAccessible::queryAccessibleInterface(widget)->role());
    }
    return unnamed;
}

QToolButton *toolbarButton(const testing::StartedMainWindow &window, const QString &action) {
    const QList<QToolButton *> buttons = window->findChildren<QToolButton *>();
    for (QToolButton *button : buttons) {
        if (button->defaultAction() && button->defaultAction()->objectName() == action) {
            return button;
        }
    }
    return nullptr;
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        testing::initMainWindowSuite();
        platform::installWindowRoles(); // as the program does at start
    }
    void cleanup() { testing::flushDeletes(); }

    void everyControlIsNamed_data();
    void everyControlIsNamed();
    void mainWindowNames_data();
    void mainWindowNames();
    void dialogNames_data();
    void dialogNames();
    void readoutIsTheNameOfItsPanel();
    void everyTopLevelWindowHasAWindowRole_data();
    void everyTopLevelWindowHasAWindowRole();
};

void AccessibilityTest::everyTopLevelWindowHasAWindowRole_data() {
    QTest::addColumn<QString>("window");
    QTest::addRow("main window") << u"mainWindow"_qs;
    QTest::addRow("calibration") << u"calibrationDialog"_qs;
    QTest::addRow("display format") << u"displayFormatDialog"_qs;
    QTest::addRow("point list") << u"pointListWindow"_qs;
    QTest::addRow("loupe") << u"loupeWindow"_qs;
    QTest::addRow("help") << u"helpWindow"_qs;
}

// A screen reader announces a window only by its role; the loupe was a "filler".
void AccessibilityTest::everyTopLevelWindowHasAWindowRole() {
    QFETCH(QString, window);
    testing::FakeServices fakes;
    testing::StartedMainWindow main(fakes);
    QVERIFY(main.exposed());
    testing::pastePicture(fakes, main, testing::testPicture(QSize(200, 150)));
    std::unique_ptr<dialogs::HelpWindow> help;
    QWidget *checked = main.window();
    if (window == u"calibrationDialog") {
        main->showCalibration();
        checked = main.calibration();
    } else if (window == u"displayFormatDialog") {
        main->showDisplayFormat();
        checked = main.displayFormat();
    } else if (window == u"pointListWindow") {
        main->showPointList();
        checked = main.pointList();
    } else if (window == u"loupeWindow") {
        main.action(u"loupeAction"_qs)->trigger();
        checked = main->findChild<QWidget *>(u"loupeWindow"_qs);
    } else if (window == u"helpWindow") {
        help = std::make_unique<dialogs::HelpWindow>(main.window());
        help->showContents();
        checked = help.get();
    }
    QVERIFY(checked != nullptr);
    QTRY_VERIFY(checked->isVisible());
    QVERIFY(checked->isWindow());
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(checked);
    QVERIFY(iface != nullptr);
    QVERIFY2(iface->role() == QAccessible::Window || iface->role() == QAccessible::Dialog,
             qPrintable(QString::number(iface->role())));
}

void AccessibilityTest::everyControlIsNamed_data() {
    QTest::addColumn<QString>("window");
    QTest::addRow("main window") << u"mainWindow"_qs;
    QTest::addRow("calibration") << u"calibrationDialog"_qs;
    QTest::addRow("display format") << u"displayFormatDialog"_qs;
    QTest::addRow("point list") << u"pointListWindow"_qs;
    QTest::addRow("about") << u"aboutDialog"_qs;
}

void AccessibilityTest::everyControlIsNamed() {
    QFETCH(QString, window);
    testing::FakeServices fakes;
    testing::StartedMainWindow main(fakes);
    QVERIFY(main.exposed());
    // The crosshair lines and the horizontal bar are hidden at start; shown, they are
    // controls too.
    testing::pastePicture(fakes, main, testing::testPicture(QSize(2000, 1500)));
    main.action(u"crosshairAction"_qs)->trigger();

    QWidget *checked = main.window();
    // The About box is modal: it is built here for looking at, as its command would build it.
    std::unique_ptr<dialogs::AboutDialog> about;
    if (window == u"calibrationDialog") {
        main->showCalibration();
        checked = main.calibration();
    } else if (window == u"displayFormatDialog") {
        main->showDisplayFormat();
        checked = main.displayFormat();
    } else if (window == u"pointListWindow") {
        main->showPointList();
        checked = main.pointList();
    } else if (window == u"aboutDialog") {
        about = std::make_unique<dialogs::AboutDialog>(main.window());
        checked = about.get();
    }
    QCOMPARE(checked->objectName(), window);
    const QStringList unnamed = unnamedControls(checked);
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", ")));
}

void AccessibilityTest::mainWindowNames_data() {
    QTest::addColumn<QString>("control"); // object name, or a toolbar action's
    QTest::addColumn<QString>("name");
    QTest::addRow("picture") << u"pictureSurface"_qs << u"グラフの画像"_qs;
    QTest::addRow("open button") << u"openAction"_qs << u"開く"_qs;
    QTest::addRow("paste button") << u"pasteAction"_qs << u"貼り付け"_qs;
    QTest::addRow("pointer button") << u"pointListAction"_qs << u"XY座標入力用ポインター"_qs;
    QTest::addRow("crosshair button") << u"crosshairAction"_qs << u"XYクロスライン表示"_qs;
    QTest::addRow("status panel") << u"statusPanel"_qs << u"ｽﾃｰﾀｽ"_qs;
    QTest::addRow("colour panel") << u"colourPanel"_qs << u"色の設定パネル"_qs;
    QTest::addRow("vertical bar") << u"verticalScrollBar"_qs << u"縦スクロールバー"_qs;
    QTest::addRow("size grip") << u"statusBarGrip"_qs << u"サイズ変更グリップ"_qs;
}

void AccessibilityTest::mainWindowNames() {
    QFETCH(QString, control);
    QFETCH(QString, name);
    testing::StartedMainWindow window;
    QWidget *widget =
        control.endsWith(u"Action") ? toolbarButton(window, control) : window.widget(control);
    QVERIFY(widget != nullptr);
    QCOMPARE(accessibleText(widget, QAccessible::Name), name);
}

void AccessibilityTest::dialogNames_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("description");
    QTest::addRow("X left value") << u"calibrationDialog"_qs << u"valueField_0"_qs
                                  << u"Ｘ軸左端の値"_qs << QString();
    QTest::addRow("Y bottom value")
        << u"calibrationDialog"_qs << u"valueField_3"_qs << u"Ｙ軸下端の値"_qs << QString();
    QTest::addRow("X right exponent")
        << u"calibrationDialog"_qs << u"exponentBar_1"_qs << u"Ｘ軸右端の指数"_qs << QString();
    QTest::addRow("X right exponent shown")
        << u"calibrationDialog"_qs << u"exponentLabel_1"_qs << u"E+0"_qs << u"Ｘ軸右端の指数"_qs;
    QTest::addRow("Y top position")
        << u"calibrationDialog"_qs << u"positionLabel_2"_qs << u"0"_qs << u"Ｙ軸上端の位置"_qs;
    QTest::addRow("X log") << u"calibrationDialog"_qs << u"xLogBox"_qs << u"Ｘ軸対数(Log)グラフ"_qs
                           << QString();
    QTest::addRow("Y log") << u"calibrationDialog"_qs << u"yLogBox"_qs << u"Ｙ軸対数(Log)グラフ"_qs
                           << QString();
    QTest::addRow("Y decimals") << u"displayFormatDialog"_qs << u"decimalsBar_1"_qs
                                << u"Ｙ軸小数点以下桁数"_qs << QString();
    QTest::addRow("X exponent notation")
        << u"displayFormatDialog"_qs << u"exponentBox_0"_qs << u"Ｘ軸指数表現"_qs << QString();
    QTest::addRow("X pattern") << u"displayFormatDialog"_qs << u"xPatternLabel"_qs << u"0."_qs
                               << u"Ｘ軸表示書式"_qs;
    QTest::addRow("point list") << u"pointListWindow"_qs << u"pointListEdit"_qs
                                << u"XY座標の一覧"_qs << QString();
    QTest::addRow("about icon") << u"aboutDialog"_qs << u"iconLabel"_qs
                                << u"プログラムのアイコン"_qs << QString();
}

void AccessibilityTest::dialogNames() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, name);
    QFETCH(QString, description);
    testing::StartedMainWindow main;
    QWidget *dialog = nullptr;
    // The About box is modal: it is built here for looking at, as its command would build it.
    std::unique_ptr<dialogs::AboutDialog> about;
    if (window == u"calibrationDialog") {
        main->showCalibration();
        dialog = main.calibration();
    } else if (window == u"displayFormatDialog") {
        main->showDisplayFormat();
        dialog = main.displayFormat();
    } else if (window == u"pointListWindow") {
        main->showPointList();
        dialog = main.pointList();
    } else {
        about = std::make_unique<dialogs::AboutDialog>(main.window());
        dialog = about.get();
    }
    QWidget *widget = dialog->findChild<QWidget *>(control);
    QVERIFY(widget != nullptr);
    QCOMPARE(accessibleText(widget, QAccessible::Name), name);
    if (!description.isEmpty()) {
        QCOMPARE(accessibleText(widget, QAccessible::Description), description);
    }
}

void AccessibilityTest::readoutIsTheNameOfItsPanel() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    testing::pastePicture(fakes, window, testing::testPicture(QSize(300, 200)));
    auto *panel = window.child<QLabel>(u"readoutPanel"_qs);
    QCOMPARE(accessibleText(panel, QAccessible::Description), u"x座標：Ｙ座標表示"_qs);

    QTest::mouseMove(window.surface(), QPoint(98, 21));
    QTest::mouseMove(window.surface(), QPoint(97, 20));
    QTRY_COMPARE(panel->text(), u"X=1455.  Y=300."_qs);
    QCOMPARE(accessibleText(panel, QAccessible::Name), panel->text());

    QTest::mouseMove(window.surface(), QPoint(10, 150));
    QTRY_COMPARE(panel->text(), u"X=150.  Y=2250."_qs);
    QCOMPARE(accessibleText(panel, QAccessible::Name), panel->text());
}

QTEST_MAIN(AccessibilityTest)
#include "tst_accessibility.moc"
