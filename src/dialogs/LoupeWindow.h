// SPDX-License-Identifier: GPL-3.0-or-later
// The loupe: a small tool window that shows the picture around the reading position, magnified,
// with a thin crosshair exactly on that position and the readout under it.
#pragma once

#include "picture/PictureDocument.h"

#include <QColor>
#include <QPointF>
#include <QWidget>

namespace dialogs {

class LoupeView;

class LoupeWindow final : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumMagnification = 2;
    static constexpr int kMaximumMagnification = 64;
    static constexpr int kStartMagnification = 8;

    // An owned tool window of owner, hidden until shown.
    explicit LoupeWindow(QWidget *owner);
    ~LoupeWindow() override;
    LoupeWindow(const LoupeWindow &) = delete;
    LoupeWindow &operator=(const LoupeWindow &) = delete;

    void setDocument(picture::PictureDocumentPtr document);
    // The reading position in the picture's twips, and the readout shown for it.
    void showAt(QPointF twips, const QString &readout);
    QPointF position() const;
    QString readout() const;

    int magnification() const;
    // Within 2 to 64 times; the wheel over the picture halves or doubles it.
    void setMagnification(int magnification);
    void setLineColour(const QColor &colour);

    // The magnified picture with the readout under it, and the point of it on which the
    // reading position lies.
    QWidget *view() const;
    QPoint viewCentre() const;
    // True while a vector picture's render for the loupe is still being made off the GUI
    // thread (the last rendering is shown scaled meanwhile).
    bool rendering() const;

signals:
    void hidden();

protected:
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    LoupeView *m_view = nullptr;
};

} // namespace dialogs
