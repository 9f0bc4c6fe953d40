// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/HelpWindow.h"

#include "picture/Twips.h"
#include "platform/ProgramFacts.h"
#include "resources/Resources.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace dialogs {

// Shows the built-in help pages in a text browser that fills a window of its own. The constructor
// loads the contents page, and showContents() returns to it and brings the window to the front.
QUrl HelpWindow::contentsUrl() {
    return QUrl(QStringLiteral("qrc:/help/index.html"));
}

// Qt::Window makes this a separate window although it has a parent; the owner still destroys it.
HelpWindow::HelpWindow(QWidget *owner) : QWidget(owner, Qt::Window) {
    resources::initResources();
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(platform::applicationTitle() + QStringLiteral(" ﾍﾙﾌﾟ"));
    resize(picture::twipsToPixels(10500, 9600));

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    m_browser->setAccessibleName(QStringLiteral("ﾍﾙﾌﾟの本文"));
    // Every page and picture is inside the program; nothing is fetched from elsewhere.
    m_browser->setOpenExternalLinks(false);
    m_browser->setSource(contentsUrl());

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_browser);
}

void HelpWindow::showContents() {
    // Reloads only if the user has followed a link away; the scroll position is reset in either
    // case.
    if (m_browser->source() != contentsUrl()) {
        m_browser->setSource(contentsUrl());
    }
    m_browser->verticalScrollBar()->setValue(0);
    show();
    raise();
    activateWindow();
}

void HelpWindow::keyPressEvent(QKeyEvent *event) {
    // Esc arrives here when the focused browser leaves it unhandled. Combinations with a modifier
    // go on to the base class.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

} // namespace dialogs
