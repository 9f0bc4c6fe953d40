// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/AboutDialog.h"

#include "dialogs/DialogControls.h"
#include "dialogs/DialogFrame.h"
#include "picture/Twips.h"
#include "platform/ProgramFacts.h"
#include "resources/Resources.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace dialogs {

namespace {

// Builds a small fixed-size box with program icon, title and version text, and runs it modally
// until it is closed. The constructor does all the work: it centres the frame on the owner or the
// screen, places the controls by twips, sets the tab order and fills in the texts. showModal()
// then only runs the event loop on the finished box.
QRect ownerArea(const QWidget *owner) {
    return owner ? owner->frameGeometry() : primaryScreenArea();
}

} // namespace

AboutDialog::AboutDialog(QWidget *owner) : QDialog(owner) {
    // Comes before the ":/icons" path is used below: a pixmap built from an unregistered resource
    // is null, and the icon label would stay empty.
    resources::initResources();
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報 ") + platform::applicationTitle());
    applyDialogFrame(*this, centredClientRect(ownerArea(owner), 4350, 1740), Ownership::Owned);

    m_iconLabel =
        makeLabel(this, QStringLiteral("iconLabel"), QString(), TwipsBox{240, 240, 540, 540});
    m_iconLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_iconLabel->setLineWidth(2);
    setBackground(*m_iconLabel, QColor(0xC0, 0xC0, 0xC0));
    m_iconLabel->setPixmap(QPixmap(QStringLiteral(":/icons/quorvane.png")));
    // A QLabel takes no focus by default. With this policy Tab reaches the icon, but a mouse click
    // does not focus it.
    m_iconLabel->setFocusPolicy(Qt::TabFocus);
    m_iconLabel->setAccessibleName(QStringLiteral("プログラムのアイコン"));

    m_titleLabel =
        makeLabel(this, QStringLiteral("titleLabel"), QString(), TwipsBox{1050, 240, 3105, 480});
    setRoleColour(*m_titleLabel, QPalette::WindowText, Qt::black);
    m_versionLabel =
        makeLabel(this, QStringLiteral("versionLabel"), QString(), TwipsBox{1050, 780, 3105, 225});

    // The white line from (1020, 1140) to (4080, 1140), two pixels wide.
    m_separatorLine = new QFrame(this);
    m_separatorLine->setObjectName(QStringLiteral("separatorLine"));
    const QPoint from = picture::twipsPoint(1020, 1140);
    const QPoint to = picture::twipsPoint(4080, 1140);
    // Starting one pixel above the point and being two pixels high, the line straddles y = 1140
    // twips.
    m_separatorLine->setGeometry(from.x(), from.y() - 1, to.x() - from.x(), 2);
    setBackground(*m_separatorLine, Qt::white);

    m_okButton = makeButton(this, QStringLiteral("okButton"), QStringLiteral("OK"),
                            TwipsBox{2880, 1320, 1260, 345});
    // makeButton() switches auto-default off, so without this Enter would do nothing while the
    // icon has the focus.
    m_okButton->setDefault(true);
    // The OK button is also the cancel button (Esc).
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);

    setTabOrder(m_okButton, m_iconLabel);
    setTabOrder(m_iconLabel, m_versionLabel);
    setTabOrder(m_versionLabel, m_titleLabel);
    m_okButton->setFocus(Qt::OtherFocusReason);

    m_versionLabel->setText(platform::versionLine());
    m_titleLabel->setText(platform::applicationTitle());
}

void AboutDialog::showModal() {
    setWindowModality(Qt::ApplicationModal);
    // The result is dropped because OK (accept) and Esc (reject) mean the same here: the box is
    // closed.
    exec();
}

} // namespace dialogs
