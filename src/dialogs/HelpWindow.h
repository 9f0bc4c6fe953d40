// SPDX-License-Identifier: GPL-3.0-or-later
// The program's help: the pages built into the program (reading a chart in five steps, the keys,
// the picture kinds, the saved file), shown in a window of their own beside the main window.
#pragma once

#include <QUrl>
#include <QWidget>

class QTextBrowser;

namespace dialogs {

class HelpWindow final : public QWidget {
    Q_OBJECT
public:
    // The contents page of the built-in help.
    static QUrl contentsUrl();

    // A window of its own, closed and deleted with owner; not yet shown.
    explicit HelpWindow(QWidget *owner);

    // Shows the contents page, in front.
    void showContents();

    QTextBrowser *browser() const { return m_browser; }

protected:
    // Esc closes the window, as the close box does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QTextBrowser *m_browser = nullptr;
};

} // namespace dialogs
