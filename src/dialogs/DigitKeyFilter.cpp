// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/DigitKeyFilter.h"

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <algorithm>

namespace dialogs {

namespace {

constexpr char16_t kBackspace = 8;

// Editing keys, the Enter and Tab characters and shortcuts such as Ctrl+V bring no character
// to type: those go on to the field.
bool typesCharacter(const QKeyEvent &event) {
    const QString text = event.text();
    if (text.isEmpty()) {
        return false;
    }
    const Qt::KeyboardModifiers mods = event.modifiers();
    const bool shortcut = (mods & (Qt::ControlModifier | Qt::MetaModifier)) &&
                          !(mods & Qt::AltModifier); // Ctrl+Alt is AltGr on Windows
    if (shortcut) {
        return false;
    }
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar ch) { return ch.unicode() == kBackspace || ch.isPrint(); });
}

} // namespace

bool DigitKeyFilter::isAllowed(QChar ch) {
    // "." too: a mantissa such as 12.5 is typed as it is written; without it the digits would
    // run together into 125 and every reading would be ten times off.
    return (ch >= u'0' && ch <= u'9') || ch == u'-' || ch == u'.' || ch.unicode() == kBackspace;
}

QString DigitKeyFilter::allowedPart(const QString &text) {
    QString kept;
    kept.reserve(text.size());
    for (const QChar ch : text) {
        if (isAllowed(ch)) {
            kept.append(ch);
        }
    }
    return kept;
}

bool DigitKeyFilter::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress) {
        const auto &key = static_cast<const QKeyEvent &>(*event);
        if (typesCharacter(key) && allowedPart(key.text()) != key.text()) {
            return true;
        }
    } else if (event->type() == QEvent::InputMethod) {
        auto &input = static_cast<QInputMethodEvent &>(*event);
        const QString kept = allowedPart(input.commitString());
        if (kept != input.commitString()) {
            // The field receives the same event with only the allowed part of the commit.
            input.setCommitString(kept, input.replacementStart(), input.replacementLength());
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace dialogs
