#include "main_window/MainMenus.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace mainwindow {

namespace {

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
    m.mnuFile = b.menu(u"mnuFile", u"ﾌｧｲﾙ(&F)");
    m.mnuFileOpen = b.item(u"mnuFileOpen", u"開く(&O)", u"Ctrl+O");
    m.mnuFileClose = b.item(u"mnuFileClose", u"閉じる(&C)", u"Ctrl+C");
    m.mnuFileBar1 = b.separator(u"mnuFileBar1");
    m.mnuFileSavek = b.item(u"mnuFileSavek", u"カンマ形式保存(&Ｋ)...", u"Ctrl+K");
    m.mnuFileBar3 = b.separator(u"mnuFileBar3");
    m.mnuFileExit = b.item(u"mnuFileExit", u"終了(&X)");

    m.mnuEdit = b.menu(u"mnuEdit", u"編集(&E)");
    m.mnuEditPaste = b.item(u"mnuEditPaste", u"貼り付け(&V)", u"Ctrl+V");

    m.menuXY = b.menu(u"menuXY", u"入力(&I)");
    m.mnuPointXY = b.item(u"mnuPointXY", u"XY入力(&I)", u"Ctrl+I");

    m.mnuView = b.menu(u"mnuView", u"表示(&V)");
    m.mnuViewLineOn = b.item(u"mnuViewLineOn", u"クロスライン表示(&Z)", u"Ctrl+Z");
    m.mnuViewLineOn->setCheckable(true);

    m.mnusetting = b.menu(u"mnusetting", u"設定(&S)");
    m.mnusetXY = b.item(u"mnusetXY", u"ＸＹ座標入力(&X)", u"Ctrl+X");
    m.mnuXYformat = b.item(u"mnuXYformat", u"ＸＹ表示書式設定(&W)", u"Ctrl+W");
    m.mnuColor = b.item(u"mnuColor", u"線点の色(&G)", u"Ctrl+G");

    m.mnuHelp = b.menu(u"mnuHelp", u"ﾍﾙﾌﾟ(&H)");
    m.mnuHelpContents = b.item(u"mnuHelpContents", u"目次(&C)");
    m.mnuHelpBar1 = b.separator(u"mnuHelpBar1");
    m.mnuHelpAbout = b.item(u"mnuHelpAbout", u"ﾊﾞｰｼﾞｮﾝ情報(&A)Quorvane...");
    return m;
}

} // namespace mainwindow
