// SPDX-License-Identifier: GPL-3.0-or-later
// The open-file and save-file dialogs, behind an interface so tests can answer them.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// Flags as the program passes them.
enum FileDialogFlag : int {
    kOverwritePrompt = 2,     // a chosen file that exists is replaced only when the user says so
    kHideReadOnly = 4,        // no read-only check box
    kKeepCurrentDirectory = 8 // the process's current directory is left as it was
};

struct FileDialogRequest {
    QString title;       // empty: the system's own title
    QString fileName;    // preset file name
    QString filter;      // "description|patterns|description|patterns...", patterns split by ';'
    int filterIndex = 1; // 1-based entry of filter
    int flags = 0;
    QString defaultSuffix; // added to a saved name that has no ending, e.g. "qvproj"
};

// Turns "desc|*.a;*.b|desc2|*.*" into Qt's name filters {"desc (*.a *.b)", "desc2 (*)"}. The
// dialog shows only the descriptions, as the program writes them.
QStringList toQtNameFilters(const QString &filter);

class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    // The chosen path, or nullopt when the user cancelled. With kOverwritePrompt, choosing a
    // file that exists asks the toolkit's overwrite question; No goes back to the dialog.
    virtual std::optional<QString> getOpenFileName(const FileDialogRequest &request) = 0;
    virtual std::optional<QString> getSaveFileName(const FileDialogRequest &request) = 0;
};

class QtFileDialogService final : public FileDialogService {
public:
    std::optional<QString> getOpenFileName(const FileDialogRequest &request) override;
    std::optional<QString> getSaveFileName(const FileDialogRequest &request) override;
};

} // namespace platform
