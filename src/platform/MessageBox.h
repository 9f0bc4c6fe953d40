// Message boxes with one OK button: the interface the windows call, so tests can answer it.
#pragma once

#include <QString>

class QWidget;

namespace platform {

enum class MsgIcon { None = 0, Critical = 16, Information = 64 };

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    // Shows text with the icon and caption and returns when the user has closed it. An empty
    // caption means the application title.
    virtual void show(const QString &text, MsgIcon icon, const QString &caption) = 0;
};

// The real box: a modal QMessageBox over the active window.
class QtMessageBoxService final : public MessageBoxService {
public:
    void show(const QString &text, MsgIcon icon, const QString &caption) override;
};

} // namespace platform
