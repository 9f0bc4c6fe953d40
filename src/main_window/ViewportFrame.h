// SPDX-License-Identifier: GPL-3.0-or-later
// The sunken frame around the picture's viewport. While the picture has the keyboard focus the
// frame is drawn in the highlight colour, so Tab and a click show where the keys go; the mark
// sits on the frame, which a scrolled picture never covers, not on the picture itself.
#pragma once

#include <QFrame>
#include <QPointer>

namespace mainwindow {

class ViewportFrame final : public QFrame {
    Q_OBJECT
public:
    explicit ViewportFrame(QWidget *parent);

    // The widget whose focus the frame shows (the picture surface inside it).
    void showFocusOf(QWidget &widget);
    bool showsFocus() const { return m_focused; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_watched;
    bool m_focused = false;
};

} // namespace mainwindow
