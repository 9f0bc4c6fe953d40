#include "platform/MessageBox.h"

#include "platform/ProgramFacts.h"

#include <QApplication>
#include <QMessageBox>

namespace platform {

void QtMessageBoxService::show(const QString &text, MsgIcon icon, const QString &caption) {
    QMessageBox::Icon qtIcon = QMessageBox::NoIcon;
    switch (icon) {
    case MsgIcon::Critical:
        qtIcon = QMessageBox::Critical;
        break;
    case MsgIcon::Information:
        qtIcon = QMessageBox::Information;
        break;
    case MsgIcon::None:
        break;
    }
    QMessageBox box(qtIcon, caption.isEmpty() ? applicationTitle() : caption, text, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.exec();
}

} // namespace platform
