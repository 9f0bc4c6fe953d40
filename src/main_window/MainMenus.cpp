// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/MainMenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace mainwindow {

namespace {

// Builds the main window's menu bar from top to bottom and hands back pointers to its menus and
// actions. The builder remembers the menu opened last, and items and separators are appended to
// that one, so the order of the calls is the order on screen. A menu must be opened before the
// first item, as the current menu starts out null. Object names are set on all of them, so they
// can be looked up by name.
class MenuBuilder {
public:
    MenuBuilder(QMenuBar *bar, QWidget *window) : m_bar(bar), m_window(window) {}

    QMenu *menu(const char16_t *name, const char16_t *caption) {
        m_menu = m_bar->addMenu(QString::fromUtf16(caption));
        m_menu->setObjectName(QString::fromUtf16(name));
        m_menu->menuAction()->setObjectName(QString::fromUtf16(name));
        return m_menu;
    }

    QAction *item(const char16_t *name, const char16_t *caption,
                  const char16_t *shortcut = nullptr) {
        // The window is the parent and so owns the action; adding it to the menu below passes no
        // ownership.
        auto *action = new QAction(QString::fromUtf16(caption), m_window);
        action->setObjectName(QString::fromUtf16(name));
        if (shortcut != nullptr) {
            action->setShortcut(QKeySequence(QString::fromUtf16(shortcut)));
            action->setShortcutContext(Qt::WindowShortcut);
        }
        m_menu->addAction(action);
        // Held by the window as well, so the shortcut needs no open menu to find its window.
        m_window->addAction(action);
        return action;
    }

    QAction *separator(const char16_t *name) {
        // The menu creates and owns its separators, unlike the items, and they aren't added to the
        // window.
        QAction *action = m_menu->addSeparator();
        action->setObjectName(QString::fromUtf16(name));
        return action;
    }

private:
    QMenuBar *m_bar;
    QWidget *m_window;
    QMenu *m_menu = nullptr;
};

} // namespace

MainMenus MainMenus::build(QMenuBar *bar, QWidget *window) {
    MenuBuilder b(bar, window);
    MainMenus m;
    m.fileMenu = b.menu(u"fileMenu", u"ﾌｧｲﾙ(&F)");
    m.openAction = b.item(u"openAction", u"開く(&O)", u"Ctrl+O");
    // Ctrl+C closes here, and further down Ctrl+X opens calibration and Ctrl+Z toggles the
    // crosshair. Check the whole list before giving out a key: two enabled actions sharing one in
    // the same window make it ambiguous, and neither is triggered.
    m.closeAction = b.item(u"closeAction", u"閉じる(&C)", u"Ctrl+C");
    b.separator(u"fileSeparator1");
    m.openProjectAction = b.item(u"openProjectAction", u"プロジェクトを開く...");
    m.saveProjectAction = b.item(u"saveProjectAction", u"プロジェクトを保存...", u"Ctrl+S");
    b.separator(u"fileSeparator3");
    m.savePointListAction = b.item(u"savePointListAction", u"カンマ形式保存(&Ｋ)...", u"Ctrl+K");
    b.separator(u"fileSeparator2");
    m.exitAction = b.item(u"exitAction", u"終了(&X)");

    m.editMenu = b.menu(u"editMenu", u"編集(&E)");
    m.pasteAction = b.item(u"pasteAction", u"貼り付け(&V)", u"Ctrl+V");

    m.inputMenu = b.menu(u"inputMenu", u"入力(&I)");
    m.pointListAction = b.item(u"pointListAction", u"XY入力(&I)", u"Ctrl+I");
    m.deleteLastPointAction =
        b.item(u"deleteLastPointAction", u"最後の点を削除(&D)", u"Ctrl+Backspace");
    m.seriesExtractionAction = b.item(u"seriesExtractionAction", u"系列の自動抽出...", u"Ctrl+E");

    m.viewMenu = b.menu(u"viewMenu", u"表示(&V)");
    m.crosshairAction = b.item(u"crosshairAction", u"クロスライン表示(&Z)", u"Ctrl+Z");
    m.crosshairAction->setCheckable(true);
    b.separator(u"viewSeparator");
    m.zoomInAction = b.item(u"zoomInAction", u"拡大(&I)", u"Ctrl++");
    // setShortcuts replaces the key given by item, so Ctrl++ has to be listed again. Ctrl+= lets
    // the key work without Shift on keyboards where plus is the shifted equals sign.
    m.zoomInAction->setShortcuts(
        {QKeySequence(QStringLiteral("Ctrl++")), QKeySequence(QStringLiteral("Ctrl+="))});
    // The letter after & needs to be unique only within its own menu: O is zoom out here and open
    // in the file menu.
    m.zoomOutAction = b.item(u"zoomOutAction", u"縮小(&O)", u"Ctrl+-");
    m.actualSizeAction = b.item(u"actualSizeAction", u"等倍表示(&A)", u"Ctrl+1");
    m.fitAction = b.item(u"fitAction", u"全体表示(&F)", u"Ctrl+0");
    m.loupeAction = b.item(u"loupeAction", u"拡大鏡(&L)", u"Ctrl+L");
    m.loupeAction->setCheckable(true);
    m.pointMarkersAction = b.item(u"pointMarkersAction", u"点の表示(&P)");
    m.pointMarkersAction->setCheckable(true);
    // Must follow setCheckable, since an action that isn't checkable ignores it. The toggled
    // signal goes out before the caller has the action, so a slot connected later doesn't hear of
    // this starting state.
    m.pointMarkersAction->setChecked(true);

    m.settingsMenu = b.menu(u"settingsMenu", u"設定(&S)");
    m.calibrationAction = b.item(u"calibrationAction", u"ＸＹ座標入力(&X)", u"Ctrl+X");
    m.displayFormatAction = b.item(u"displayFormatAction", u"ＸＹ表示書式設定(&W)", u"Ctrl+W");
    m.lineColourAction = b.item(u"lineColourAction", u"線点の色(&G)", u"Ctrl+G");
    b.separator(u"settingsSeparator");
    m.calibrationFromProjectAction =
        b.item(u"calibrationFromProjectAction", u"プロジェクトから座標設定を読み込む...");

    m.helpMenu = b.menu(u"helpMenu", u"ﾍﾙﾌﾟ(&H)");
    m.helpContentsAction = b.item(u"helpContentsAction", u"目次(&C)");
    b.separator(u"helpSeparator");
    m.aboutAction = b.item(u"aboutAction", u"ﾊﾞｰｼﾞｮﾝ情報(&A)Quorvane...");
    return m;
}

} // namespace mainwindow
