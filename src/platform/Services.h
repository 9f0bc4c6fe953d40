// SPDX-License-Identifier: GPL-3.0-or-later
// The platform services the windows use, made once by the program and handed to each window
// that needs them, so a test can hand in its own answerers. Each starts as its Qt
// implementation; the clipboard as the platform's reader (systemClipboardService) on DISPLAY.
#pragma once

#include "picture/PictureFiles.h"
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
    Services(const Services &) = delete;
    Services &operator=(const Services &) = delete;
    MessageBoxService &messageBox() const { return *m_messageBox; }
    FileDialogService &fileDialogs() const { return *m_fileDialogs; }
    ColorDialogService &colorDialog() const { return *m_colorDialog; }
    // Used from a paste's worker thread when it readsOnWorker(); replace it only while no paste
    // runs.
    ClipboardService &clipboard() const { return *m_clipboard; }
    HelpService &help() const { return *m_help; }
    // Used from the picture loader's worker thread; replace it only while no load runs.
    picture::PictureFileService &pictureFiles() const { return *m_pictureFiles; }

    void setMessageBox(std::unique_ptr<MessageBoxService> service);
    void setFileDialogs(std::unique_ptr<FileDialogService> service);
    void setColorDialog(std::unique_ptr<ColorDialogService> service);
    void setClipboard(std::unique_ptr<ClipboardService> service);
    void setHelp(std::unique_ptr<HelpService> service);
    void setPictureFiles(std::unique_ptr<picture::PictureFileService> service);

private:
    std::unique_ptr<MessageBoxService> m_messageBox;
    std::unique_ptr<FileDialogService> m_fileDialogs;
    std::unique_ptr<ColorDialogService> m_colorDialog;
    std::unique_ptr<ClipboardService> m_clipboard;
    std::unique_ptr<HelpService> m_help;
    std::unique_ptr<picture::PictureFileService> m_pictureFiles;
};

} // namespace platform
