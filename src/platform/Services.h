// The platform services the windows use, reached through one place so a test can put its
// own answerers in before it opens a window. Each starts as its Qt implementation.
#pragma once

#include "platform/Clipboard.h"
#include "platform/ColorDialog.h"
#include "platform/FileDialogs.h"
#include "platform/Help.h"
#include "platform/MessageBox.h"

#include <memory>

namespace platform {

class Services {
public:
    Services();
    MessageBoxService &messageBox() const { return *m_messageBox; }
    FileDialogService &fileDialogs() const { return *m_fileDialogs; }
    ColorDialogService &colorDialog() const { return *m_colorDialog; }
    ClipboardService &clipboard() const { return *m_clipboard; }
    HelpService &help() const { return *m_help; }

    void setMessageBox(std::unique_ptr<MessageBoxService> service);
    void setFileDialogs(std::unique_ptr<FileDialogService> service);
    void setColorDialog(std::unique_ptr<ColorDialogService> service);
    void setClipboard(std::unique_ptr<ClipboardService> service);
    void setHelp(std::unique_ptr<HelpService> service);

private:
    std::unique_ptr<MessageBoxService> m_messageBox;
    std::unique_ptr<FileDialogService> m_fileDialogs;
    std::unique_ptr<ColorDialogService> m_colorDialog;
    std::unique_ptr<ClipboardService> m_clipboard;
    std::unique_ptr<HelpService> m_help;
};

Services &services();

} // namespace platform
