// The picture surface: the widget that shows the picture of the graph. It holds the one copy of the
// picture, sizes itself to it, paints only what is exposed, reports the pointer in twips from
// its top-left corner and passes file drags on to whoever decides about them.
#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <QWindow>
#include <optional>

class QDragMoveEvent;
class QDropEvent;
class QMouseEvent;

namespace mainwindow {

class PictureSurface final : public QWidget {
    Q_OBJECT
public:
    explicit PictureSurface(QWidget *parent);

    // A new picture; the surface takes its size. A null image empties the surface and leaves
    // its size as it is.
    void setPicture(QImage picture);
    const QImage &picture() const { return m_picture; }

signals:
    // twips: the picture pixel under the pointer, in twips from the picture's top-left corner,
    // at any scale factor (each coordinate is a whole float).
    void mouseMoved(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPointF twips);
    void mousePressed(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPointF twips);
    // Emitted for drag enter and drag move; a receiver accepts the event (with its drop
    // action) to allow the drop, or leaves it ignored.
    void dragOver(QDragMoveEvent *event);
    void dropped(QDropEvent *event);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The pointer's position on the surface in logical pixels, fractions included.
    QPointF exactPosition(const QMouseEvent &event);
    // Follows the window the surface is shown in, whose mouse events carry the exact position.
    void watchWindow();

    QImage m_picture;
    QPointer<QWindow> m_watchedWindow;
    std::optional<QPointF> m_windowPointer;
};

} // namespace mainwindow
