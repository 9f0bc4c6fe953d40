// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/StatusPanels.h"

#include "picture/Twips.h"

#include <QDateTime>
#include <QHBoxLayout>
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
    {u"statusPanel", 1440, 1},
    {u"readoutPanel", 1440, 0},
    {u"colourPanel", 400, 0},
    {u"datePanel", 1200, 0},
    {u"timePanel", 800, 0},
}};

// The spacing QStatusBar puts between its widgets.
constexpr int kBarSpacing = 6;

} // namespace

QFont StatusPanels::panelFont() {
    // Where the face is not installed, the Japanese Gothic the program's start registered for
    // it stands in.
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPointSizeF(9.75);
    return font;
}

StatusPanels::StatusPanels(QWidget *parent) : QStatusBar(parent) {
    setObjectName(QStringLiteral("statusBar"));
    setFont(panelFont());
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(QStringLiteral("ステータスバー"));
    if (auto *grip = findChild<QSizeGrip *>()) {
        grip->setObjectName(QStringLiteral("statusBarGrip"));
        grip->setAccessibleName(QStringLiteral("サイズ変更グリップ"));
    }
    // The panels sit in one row of their own, added to the bar at once: the bar lays out all
    // its items again at every widget added, which five panels would make fifteen label
    // measurements before the window shows. The row spaces them as the bar would.
    auto *row = new QWidget(this);
    row->setObjectName(QStringLiteral("statusPanelRow"));
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(QMargins());
    rowLayout->setSpacing(kBarSpacing);
    for (int i = 0; i < PanelCount; ++i) {
        const PanelLook &look = kPanels[static_cast<std::size_t>(i)];
        auto *label = new QLabel(row);
        label->setObjectName(QString::fromUtf16(look.name));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setMinimumWidth(picture::twipsToPixels(look.minimumTwips));
        label->installEventFilter(this);
        rowLayout->addWidget(label, look.stretch);
        m_panels[static_cast<std::size_t>(i)] = label;
    }
    addWidget(row, 1);
    setPanelText(StatusPanel::Status, QStringLiteral("ｽﾃｰﾀｽ"));
    // The readout panel, the date and the time keep no accessible name of their own: their
    // text is their name, and QLabel announces a new text as a name change only to a label
    // without one, so a screen reader hears every new readout. What each panel is comes as
    // its description (the tooltip, where it has one).
    panel(StatusPanel::Readout)->setToolTip(QStringLiteral("x座標：Ｙ座標表示"));
    // The readout changes at every pointer move: painting its own background (the bar's colour)
    // lets it repaint alone, without the bar and its neighbours painted again beneath it.
    panel(StatusPanel::Readout)->setAutoFillBackground(true);
    panel(StatusPanel::Colour)->setToolTip(QStringLiteral("色の設定パネル"));
    panel(StatusPanel::Colour)->setAccessibleName(panel(StatusPanel::Colour)->toolTip());
    panel(StatusPanel::Date)->setAccessibleDescription(QStringLiteral("日付"));
    panel(StatusPanel::Time)->setAccessibleDescription(QStringLiteral("時刻"));

    showDateAndTime();
    m_clock = new QTimer(this);
    m_clock->setInterval(1000);
    connect(m_clock, &QTimer::timeout, this, &StatusPanels::showDateAndTime);
    m_clock->start();
}

QLabel *StatusPanels::panel(StatusPanel which) const {
    return m_panels[static_cast<std::size_t>(static_cast<int>(which) - 1)];
}

void StatusPanels::setPanelText(StatusPanel which, const QString &text) {
    panel(which)->setText(text);
    if (which == StatusPanel::Readout) {
        fitReadoutPanel();
    }
}

void StatusPanels::showPictures() {
    panel(StatusPanel::Colour)
        ->setPixmap(QIcon(QStringLiteral(":/icons/colorpanel.png")).pixmap(16, 16));
}

void StatusPanels::fitReadoutPanel() {
    // The readout panel fits its text, as a label does in a layout; holding that width fixed
    // keeps a new readout of the same width from laying the bar out again: it repaints the
    // one panel. Only a readout of another width moves the panels beside it.
    QLabel *readout = panel(StatusPanel::Readout);
    const int minimum = picture::twipsToPixels(kPanels[1].minimumTwips);
    const int wanted = std::max(minimum, readout->sizeHint().width());
    if (readout->minimumWidth() != wanted || readout->maximumWidth() != wanted) {
        readout->setFixedWidth(wanted);
    }
    // Its height is the bar's, which is fixed; held too once the bar has given it, so that a
    // new text asks the bar for nothing.
    if (readout->isVisible() && (readout->minimumHeight() != readout->height() ||
                                 readout->maximumHeight() != readout->height())) {
        readout->setFixedHeight(readout->height());
    }
}

QString StatusPanels::panelText(StatusPanel which) const {
    return panel(which)->text();
}

void StatusPanels::showDateAndTime() {
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale;
    setPanelText(StatusPanel::Date, locale.toString(now.date(), QLocale::ShortFormat));
    setPanelText(StatusPanel::Time, locale.toString(now.time(), QLocale::ShortFormat));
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
                    emit panelClicked(static_cast<StatusPanel>(i + 1));
                    break;
                }
            }
        }
    }
    return QStatusBar::eventFilter(watched, event);
}

} // namespace mainwindow
