// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/Services.h"

namespace platform {

// Owns one implementation of each platform service and lets a caller swap any of them later.
// DISPLAY is read once, here, so a later change to it does not reach the clipboard service.
Services::Services()
    : m_messageBox(std::make_unique<QtMessageBoxService>()),
      m_fileDialogs(std::make_unique<QtFileDialogService>()),
      m_colorDialog(std::make_unique<QtColorDialogService>()),
      m_clipboard(systemClipboardService(qgetenv("DISPLAY"))),
      m_help(std::make_unique<QtHelpService>()),
      m_pictureFiles(std::make_unique<picture::LoaderPictureFileService>()) {}

// The assignment destroys the earlier service, so a reference got from messageBox() before it
// dangles. The service must not be null, because messageBox() dereferences it unchecked.
void Services::setMessageBox(std::unique_ptr<MessageBoxService> service) {
    m_messageBox = std::move(service);
}
void Services::setFileDialogs(std::unique_ptr<FileDialogService> service) {
    m_fileDialogs = std::move(service);
}
void Services::setColorDialog(std::unique_ptr<ColorDialogService> service) {
    m_colorDialog = std::move(service);
}
void Services::setClipboard(std::unique_ptr<ClipboardService> service) {
    m_clipboard = std::move(service);
}
void Services::setHelp(std::unique_ptr<HelpService> service) {
    m_help = std::move(service);
}
void Services::setPictureFiles(std::unique_ptr<picture::PictureFileService> service) {
    m_pictureFiles = std::move(service);
}

} // namespace platform
