/*
 * Builds a small box of program facts and closes it through the shared form holder. The
 * constructor lays out the icon, two empty labels, a dividing line and the button, then calls
 * Form_Load last, because that writes into the labels. showModal blocks in exec(), while the
 * button and reject() both end in cmdOK_Click, which asks the holder to unload the form.
 */
#include "dialogs/frmAbout.h"

#include "dialogs/DialogControls.h"
#include "dialogs/DialogFrame.h"
#include "platform/ProgramFacts.h"
#include "platform/Twips.h"
#include "resources/Resources.h"

#include <QFrame>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

using dialogs::TwipsBox;

namespace {

// Without an owner the box is centred on the primary screen. frameGeometry() counts the owner's
// title bar and borders, so the centring is on the whole window.
QRect ownerArea(const QWidget *owner) {
    return owner ? owner->frameGeometry() : dialogs::primaryScreenArea();
}

} // namespace

frmAbout::frmAbout(QWidget *owner) : QDialog(owner) {
    // Has to come before the icon is loaded below: Qt looks a ":/" path up among the registered
    // resources, and a path it cannot find gives a null pixmap, not an error.
    resources::initResources();
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報 ") + platform::applicationTitle());
    dialogs::applyDialogFrame(*this, dialogs::centredClientRect(ownerArea(owner), 4350, 1740),
                              dialogs::Ownership::Owned);

    picIcon = dialogs::makeLabel(this, QStringLiteral("picIcon"), QString(),
                                 TwipsBox{240, 240, 540, 540});
    picIcon->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picIcon->setLineWidth(2);
    dialogs::setBackground(*picIcon, QColor(0xC0, 0xC0, 0xC0));
    picIcon->setPixmap(QPixmap(QStringLiteral(":/icons/quorvane.png")));
    picIcon->setFocusPolicy(Qt::TabFocus);
    picIcon->setAccessibleName(QStringLiteral("プログラムのアイコン"));

    lblTitle = dialogs::makeLabel(this, QStringLiteral("lblTitle"), QString(),
                                  TwipsBox{1050, 240, 3105, 480});
    dialogs::setRoleColour(*lblTitle, QPalette::WindowText, Qt::black);
    lblVersion = dialogs::makeLabel(this, QStringLiteral("lblVersion"), QString(),
                                    TwipsBox{1050, 780, 3105, 225});

    // The white line from (1020, 1140) to (4080, 1140), two pixels wide.
    Line1_0 = new QFrame(this);
    Line1_0->setObjectName(QStringLiteral("Line1_0"));
    const QPoint from = platform::twipsPoint(1020, 1140);
    const QPoint to = platform::twipsPoint(4080, 1140);
    // Centres the two-pixel line on its y: for a y of 76 the rows filled are 75 and 76.
    Line1_0->setGeometry(from.x(), from.y() - 1, to.x() - from.x(), 2);
    dialogs::setBackground(*Line1_0, Qt::white);

    cmdOK = dialogs::makeButton(this, QStringLiteral("cmdOK"), QStringLiteral("OK"),
                                TwipsBox{2880, 1320, 1260, 345});
    cmdOK->setDefault(true);
    connect(cmdOK, &QPushButton::clicked, this, &frmAbout::cmdOK_Click);

    setTabOrder(cmdOK, picIcon);
    setTabOrder(picIcon, lblVersion);
    setTabOrder(lblVersion, lblTitle);
    cmdOK->setFocus(Qt::OtherFocusReason);

    Form_Load();
}

platform::FormInstance<frmAbout> &frmAbout::instance() {
    static platform::FormInstance<frmAbout> form;
    return form;
}

void frmAbout::Form_Load() {
    lblVersion->setText(platform::versionLine());
    lblTitle->setText(platform::applicationTitle());
}

void frmAbout::showModal() {
    setWindowModality(Qt::ApplicationModal);
    exec();
}

void frmAbout::cmdOK_Click() {
    instance().unload();
}

// QDialog sends Esc and the close box here. The base reject() is not called, so these also go
// through the holder's unload.
void frmAbout::reject() {
    cmdOK_Click();
}
