// SPDX-License-Identifier: GPL-3.0-or-later
// The readout panel's label: its text changes at every pointer move, so it is laid out once
// per new text and that layout gives both the panel's width and what is drawn.
#pragma once

#include <QLabel>
#include <QTextLayout>

namespace mainwindow {

class ReadoutLabel final : public QLabel {
    Q_OBJECT
public:
    explicit ReadoutLabel(QWidget *parent);

    // Shows text unless it is already shown; says whether it changed.
    bool showText(const QString &text);
    // The width the label needs for its text, frame and indent included, as a plain label
    // measures it.
    int fittingWidth() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void layOut();
    int textIndent() const;

    QTextLayout m_layout;
    int m_textWidth = 0;
    qreal m_top = 0;   // where a line starts below the text's room
    int m_topFor = -1; // the room's height m_top is for
};

} // namespace mainwindow
