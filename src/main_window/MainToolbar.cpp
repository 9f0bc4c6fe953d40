#include "main_window/MainToolbar.h"

#include "platform/Twips.h"

#include <QAction>
#include <QIcon>

namespace mainwindow {

namespace {

struct ButtonLook {
    const char16_t *key;
    const char16_t *toolTip;
    const char16_t *image;
    bool check;
    bool separatorAfter;
};

constexpr ButtonLook kButtons[] = {
    {u"Open", u"開く", u":/icons/open.png", false, true},
    {u"Paste", u"貼り付け", u":/icons/paste.png", false, true},
    {u"PointXY", u"XY座標入力用ポインター", u":/icons/pen.png", false, false},
    {u"XYcloss", u"XYクロスライン表示", u":/icons/crosshair.png", true, false},
};

constexpr int kHeightTwips = 420;
constexpr QSize kButtonSize(24, 22);

} // namespace

MainToolbar::MainToolbar(QWidget *parent) : QToolBar(parent) {
    setObjectName(QStringLiteral("tbToolBar"));
    setMovable(false);
    setFloatable(false);
    setIconSize(QSize(16, 16));
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    setFixedHeight(platform::twipsToPixels(kHeightTwips));
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("ツールバー"));

    for (const ButtonLook &look : kButtons) {
        const QString key = QString::fromUtf16(look.key);
        QAction *action = addAction(QIcon(QString::fromUtf16(look.image)), QString());
        action->setObjectName(QStringLiteral("tbToolBar_") + key);
        action->setData(key);
        action->setToolTip(QString::fromUtf16(look.toolTip));
        action->setCheckable(look.check);
        if (QWidget *widget = widgetForAction(action)) {
            widget->setFixedSize(kButtonSize);
            // The buttons show only images; a screen reader says the tooltip instead.
            widget->setAccessibleName(action->toolTip());
        }
        if (look.separatorAfter) {
            addSeparator();
        }
    }
    connect(this, &QToolBar::actionTriggered, this,
            [this](QAction *action) { emit buttonClick(action->data().toString()); });
}

QAction *MainToolbar::button(const QString &key) const {
    const QList<QAction *> all = actions();
    for (QAction *action : all) {
        if (action->data().toString() == key) {
            return action;
        }
    }
    return nullptr;
}

} // namespace mainwindow
