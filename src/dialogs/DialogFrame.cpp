#include "dialogs/DialogFrame.h"

#include "platform/Twips.h"

#include <QCloseEvent>
#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

namespace dialogs {

namespace {

// Refuses every close request (the window manager's close button, Alt+F4, a close of the
// platform window): the program hides and discards its windows itself and never closes them.
class WindowCloseGuard final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Close) {
            event->ignore();
            return true;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void applyDialogFrame(QDialog &dialog, const QRect &clientRect, Ownership ownership) {
    // An owned dialog has no task-bar entry of its own; a window without owner needs the tool
    // kind for that.
    const Qt::WindowFlags kind = ownership == Ownership::Owned ? Qt::Dialog : Qt::Tool;
    dialog.setWindowFlags(kind | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    dialog.setSizeGripEnabled(false);
    dialog.setGeometry(clientRect);
    dialog.setFixedSize(clientRect.size());
    dialog.installEventFilter(new WindowCloseGuard(&dialog));
}

QRect primaryScreenArea() {
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry() : QRect(0, 0, 1024, 768);
}

QRect centredClientRect(const QRect &area, double widthTwips, double heightTwips) {
    QRect rect(QPoint(0, 0), platform::twipsToPixels(widthTwips, heightTwips));
    rect.moveCenter(area.center());
    return rect;
}

} // namespace dialogs
