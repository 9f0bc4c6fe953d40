// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/StatusPanels.h"

#include "main_window/ReadoutLabel.h"
#include "picture/Twips.h"
#include "platform/LazyIcon.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QSizeGrip>
#include <QStyle>
#include <QTimer>
#include <algorithm>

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

int neededWidth(const QLabel *label) {
    return std::max(label->minimumWidth(), label->sizeHint().width());
}

// text as it fits into width: a parenthesised end, such as a key hint, stays whole and the
// part before it is shortened; without one, the end is shortened.
QString shortenedToFit(const QString &text, const QFontMetrics &metrics, int width) {
    if (metrics.horizontalAdvance(text) <= width) {
        return text;
    }
    const qsizetype hintStart = text.lastIndexOf(QStringLiteral(" ("));
    if (hintStart > 0 && text.endsWith(QLatin1Char(')'))) {
        const QString hint = text.mid(hintStart);
        const int room = width - metrics.horizontalAdvance(hint);
        if (room > metrics.horizontalAdvance(QChar(0x2026))) {
            return metrics.elidedText(text.left(hintStart), Qt::ElideRight, room) + hint;
        }
        // No room for anything before it: the hint alone, which says what can be done.
        return metrics.elidedText(hint.trimmed(), Qt::ElideRight, width);
    }
    return metrics.elidedText(text, Qt::ElideRight, width);
}

// Panel 1: its text stays whole (as a screen reader reads it); only its drawing is shortened
// to the panel's width.
class StatusTextLabel final : public QLabel {
public:
    using QLabel::QLabel;

protected:
    void paintEvent(QPaintEvent *) override {
        QPainter painter(this);
        drawFrame(&painter);
        // The indent a framed label gives its text.
        const int inset =
            margin() +
            (indent() >= 0 ? indent()
                           : (frameWidth() > 0
                                  ? fontMetrics().horizontalAdvance(QLatin1Char('x')) / 2 - margin()
                                  : 0));
        const QRect room = contentsRect().adjusted(inset, margin(), -margin(), -margin());
        style()->drawItemText(&painter, room, int(alignment()), palette(), isEnabled(),
                              shortenedToFit(text(), fontMetrics(), room.width()),
                              foregroundRole());
    }
};

} // namespace

QString StatusPanels::restingStatusText() {
    return QStringLiteral("ｽﾃｰﾀｽ");
}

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
    // The row takes the width the bar has, never more: what does not fit is fitted here, each
    // panel's text kept inside its own panel, rather than pushed past the bar's edge.
    rowLayout->setSizeConstraint(QLayout::SetNoConstraint);
    row->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->installEventFilter(this);
    for (int i = 0; i < PanelCount; ++i) {
        const PanelLook &look = kPanels[static_cast<std::size_t>(i)];
        QLabel *label = nullptr;
        if (i == 0) {
            label = new StatusTextLabel(row);
        } else if (i == 1) {
            m_readout = new ReadoutLabel(row);
            label = m_readout;
        } else {
            label = new QLabel(row);
        }
        label->setObjectName(QString::fromUtf16(look.name));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        label->setMinimumWidth(picture::twipsToPixels(look.minimumTwips));
        label->installEventFilter(this);
        rowLayout->addWidget(label, look.stretch);
        m_panels[static_cast<std::size_t>(i)] = label;
    }
    addWidget(row, 1);
    // Panel 1 takes what the others leave whatever its text, and shortens a text too wide.
    panel(StatusPanel::Status)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    setPanelText(StatusPanel::Status, restingStatusText());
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
    if (which == StatusPanel::Status) {
        m_statusText = text;
        showStatusText();
        return;
    }
    if (which == StatusPanel::Readout) {
        // A move that leaves the text as it was costs nothing more.
        if (m_readout->showText(text)) {
            fitReadoutPanel();
        }
        return;
    }
    panel(which)->setText(text);
}

void StatusPanels::showNote(StatusNote which, const QString &text, int milliseconds) {
    endNote(which);
    Note note{which, text, nullptr};
    if (milliseconds > 0) {
        note.timer = new QTimer(this);
        note.timer->setSingleShot(true);
        connect(note.timer, &QTimer::timeout, this, [this, which] { endNote(which); });
        note.timer->start(milliseconds);
    }
    m_notes.push_back(note);
    showStatusText();
}

void StatusPanels::endNote(StatusNote which) {
    const auto found = std::find_if(m_notes.begin(), m_notes.end(),
                                    [which](const Note &note) { return note.which == which; });
    if (found == m_notes.end()) {
        return;
    }
    if (found->timer != nullptr) {
        found->timer->stop();
        found->timer->deleteLater();
    }
    m_notes.erase(found);
    showStatusText();
}

bool StatusPanels::noteShown(StatusNote which) const {
    return std::any_of(m_notes.begin(), m_notes.end(),
                       [which](const Note &note) { return note.which == which; });
}

void StatusPanels::showStatusText() {
    panel(StatusPanel::Status)->setText(m_notes.empty() ? m_statusText : m_notes.back().text);
}

void StatusPanels::showPictures() {
    panel(StatusPanel::Colour)
        ->setPixmap(
            platform::iconFromFiles({QStringLiteral(":/icons/colorpanel.png")}).pixmap(16, 16));
}

void StatusPanels::fitReadoutPanel() {
    // The readout panel fits its text, as a label does in a layout; holding that width fixed
    // keeps a new readout of the same width from laying the bar out again: it repaints the
    // one panel. Only a readout of another width moves the panels beside it. It never takes
    // room the other panels need: a readout wider than what is left is cut at its own edge.
    ReadoutLabel *readout = m_readout;
    const int minimum = picture::twipsToPixels(kPanels[1].minimumTwips);
    int room = readout->parentWidget()->width() - (PanelCount - 1) * kBarSpacing -
               panel(StatusPanel::Status)->minimumWidth();
    for (StatusPanel other : {StatusPanel::Colour, StatusPanel::Date, StatusPanel::Time}) {
        room -= neededWidth(panel(other));
    }
    const int wanted = std::max(minimum, std::min(readout->fittingWidth(), room));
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
    if (event->type() == QEvent::Resize) {
        if (watched == panel(StatusPanel::Readout)->parentWidget()) {
            fitReadoutPanel();
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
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
