// The open-file and save-file dialogs, behind an interface so tests can answer them.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

namespace platform {

// Flags as the program passes them.
enum FileDialogFlag : int {
    kHideReadOnly = 4,        // no read-only check box
    kKeepCurrentDirectory = 8 // the process's current directory is left as it was
};

struct FileDialogRequest {
    QString title;         // empty: the system's own title
    QString fileName;      // preset file name
    QString filter;        // "description|patterns|description|patterns...", patterns split by ';'
    int filterIndex = 1;   // 1-based entry of filter
    int flags = 0;
};

// Turns "desc|*.a;*.b|desc2|*.*" into Qt's name filters {"desc (*.a *.b)", "desc2 (*)"}.
// An entry whose description already shows its patterns keeps its text as the label.
QStringList toQtNameFilters(const QString &filter);

class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    // The chosen path, or nullopt when the user cancelled.
    virtual std::optional<QString> getOpenFileName(const FileDialogRequest &request) = 0;
    virtual std::optional<QString> getSaveFileName(const FileDialogRequest &request) = 0;
};

class QtFileDialogService final : public FileDialogService {
public:
    std::optional<QString> getOpenFileName(const FileDialogRequest &request) override;
    std::optional<QString> getSaveFileName(const FileDialogRequest &request) override;
};

} // namespace platform
