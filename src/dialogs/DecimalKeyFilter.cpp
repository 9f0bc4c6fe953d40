// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/DecimalKeyFilter.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace dialogs {

// Turns a locale's decimal separator into "." as the user types into a line edit. eventFilter()
// sees the input before the field does and passes its text through withDecimalPoint(). A changed
// key press is inserted here and swallowed, while a changed input-method commit is rewritten and
// sent on.
QString DecimalKeyFilter::withDecimalPoint(const QString &text, const QLocale &locale) {
    const QString separator = locale.decimalPoint();
    // With a "," separator "1,5" becomes "1.5"; where the separator is already ".", a typed comma
    // stays a comma.
    if (separator == QStringLiteral(".") || !text.contains(separator)) {
        return text;
    }
    return QString(text).replace(separator, QStringLiteral("."));
}

bool DecimalKeyFilter::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const auto &key = static_cast<const QKeyEvent &>(*event);
        const Qt::KeyboardModifiers mods = key.modifiers();
        // Shortcuts such as Ctrl+V bring no character; Ctrl+Alt is AltGr on Windows.
        const bool shortcut =
            (mods & (Qt::ControlModifier | Qt::MetaModifier)) && !(mods & Qt::AltModifier);
        auto *field = qobject_cast<QLineEdit *>(watched);
        const QString typed = withDecimalPoint(key.text());
        if (field && !shortcut && !field->isReadOnly() && typed != key.text()) {
            // insert() replaces a selection just as a typed key would. Returning true then keeps
            // the field from adding the original separator as well.
            field->insert(typed);
            return true;
        }
    } else if (event->type() == QEvent::InputMethod) {
        auto &input = static_cast<QInputMethodEvent &>(*event);
        const QString typed = withDecimalPoint(input.commitString());
        if (typed != input.commitString()) {
            input.setCommitString(typed, input.replacementStart(), input.replacementLength());
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace dialogs
