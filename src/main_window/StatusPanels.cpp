#include "main_window/StatusPanels.h"

#include "platform/Twips.h"

#include <QDateTime>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QSizeGrip>
#include <QTimer>

namespace mainwindow {

namespace {

struct PanelLook {
    const char16_t *name;
    int minimumTwips;
    int stretch;
};

// Panel 1 fills what the others leave; the others fit their contents with a minimum width.
constexpr std::array<PanelLook, StatusPanels::PanelCount> kPanels{{
    {u"sbStatusBar_1", 1440, 1},
    {u"XYscale", 1440, 0},
    {u"sbStatusBar_3", 400, 0},
    {u"sbStatusBar_4", 1200, 0},
    {u"sbStatusBar_5", 800, 0},
}};

} // namespace

QFont StatusPanels::panelFont() {
    // Where the face is not installed, the Japanese Gothic the program's start registered for
    // it stands in.
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPointSizeF(9.75);
    return font;
}

StatusPanels::StatusPanels(QWidget *parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("sbStatusBar"));
    setFont(panelFont());
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("ステータスバー"));
    if (auto *grip = findChild<QSizeGrip *>()) {
        grip->setObjectName(QStringLiteral("sbStatusBar_grip"));
        grip->setAccessibleName(QStringLiteral("サイズ変更グリップ"));
    }
    for (int i = 0; i < PanelCount; ++i) {
        const PanelLook &look = kPanels[static_cast<std::size_t>(i)];
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromUtf16(look.name));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setMinimumWidth(platform::twipsToPixels(look.minimumTwips));
        label->installEventFilter(this);
        addWidget(label, look.stretch);
        m_panels[static_cast<std::size_t>(i)] = label;
    }
    setPanelText(1, QStringLiteral("ｽﾃｰﾀｽ"));
    // The readout panel, the date and the time keep no accessible name of their own: their
    // text is their name, and QLabel announces a new text as a name change only to a label
    // without one, so a screen reader hears every new readout. What each panel is comes as
    // its description (the tooltip, where it has one).
    panel(2)->setToolTip(QStringLiteral("x座標：Ｙ座標表示"));
    panel(3)->setToolTip(QStringLiteral("色の設定パネル"));
    panel(3)->setAccessibleName(panel(3)->toolTip());
    panel(4)->setAccessibleDescription(QStringLiteral("日付"));
    panel(5)->setAccessibleDescription(QStringLiteral("時刻"));
    panel(3)->setPixmap(QIcon(QStringLiteral(":/icons/colorpanel.png")).pixmap(16, 16));

    showDateAndTime();
    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &StatusPanels::showDateAndTime);
    m_clock->start();
}

QLabel *StatusPanels::panel(int index) const {
    Q_ASSERT(index >= 1 && index <= PanelCount);
    return m_panels[static_cast<std::size_t>(index - 1)];
}

void StatusPanels::setPanelText(int index, const QString &text) {
    panel(index)->setText(text);
}

QString StatusPanels::panelText(int index) const {
    return panel(index)->text();
}

void StatusPanels::showDateAndTime() {
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    setPanelText(4, locale.toString(now.date(), QLocale::ShortFormat));
    setPanelText(5, locale.toString(now.time(), QLocale::ShortFormat));
}

bool StatusPanels::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::MouseButtonRelease) {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        const auto *label = qobject_cast<QLabel *>(watched);
        // A click is a left press and release over the same panel.
        if (label != nullptr && mouse->button() == Qt::LeftButton &&
            label->rect().contains(mouse->position().toPoint())) {
            for (int i = 0; i < PanelCount; ++i) {
                if (m_panels[static_cast<std::size_t>(i)] == label) {
                    emit panelClick(i + 1);
                    break;
                }
            }
        }
    }
    return QStatusBar::eventFilter(watched, event);
}

} // namespace mainwindow
