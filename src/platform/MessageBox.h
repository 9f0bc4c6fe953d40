// SPDX-License-Identifier: GPL-3.0-or-later
// Message boxes with one OK button, and Yes/No questions: the interface the windows call, so
// tests can answer it.
#pragma once

#include <QString>

class QWidget;

namespace platform {

enum class MsgIcon { None = 0, Critical = 16, Warning = 48, Information = 64 };

// The button Enter presses in a question.
enum class DefaultAnswer { No, Yes };

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    // Shows text with the icon and caption and returns when the user has closed it. An empty
    // caption means the application title.
    virtual void show(const QString &text, MsgIcon icon, const QString &caption) = 0;
    // Asks text with Yes and No buttons; true when the user answered Yes. No is the default
    // button unless told otherwise, so a hasty Enter keeps things as they are.
    virtual bool askYesNo(const QString &text, MsgIcon icon, const QString &caption,
                          DefaultAnswer answer = DefaultAnswer::No) = 0;
};

// The real box: a modal QMessageBox over the active window.
class QtMessageBoxService final : public MessageBoxService {
public:
    void show(const QString &text, MsgIcon icon, const QString &caption) override;
    bool askYesNo(const QString &text, MsgIcon icon, const QString &caption,
                  DefaultAnswer answer = DefaultAnswer::No) override;
};

} // namespace platform
