// SPDX-License-Identifier: GPL-3.0-or-later
// The open-file and save-file dialogs, behind an interface so tests can answer them.
#pragma once

#include <QPointer>
#include <QString>
#include <QStringList>
#include <optional>

class QFileDialog;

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
    // Added to a saved name that has no ending, e.g. "qvproj"; empty: the extension the chosen
    // filter names.
    QString defaultSuffix;
    // Where the dialog starts (the shown picture's folder); empty or gone: the folder of the
    // last file chosen in this run, else the current folder.
    QString startFolder;
};

// Turns "desc|*.a;*.b|desc2|*.*" into Qt's name filters {"desc (*.a *.b)", "desc2 (*)"}. The
// dialog shows only the descriptions, as the program writes them.
QStringList toQtNameFilters(const QString &filter);

// The extension a save adds to a name typed without one under the Qt name filter: the first
// pattern's, when it names one ("*.csv" gives "csv"); empty for "*" and "*.*".
QString defaultSuffixOf(const QString &qtNameFilter);

class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    // The chosen path, or nullopt when the user cancelled. With kOverwritePrompt, choosing a
    // file that exists asks the toolkit's overwrite question; No goes back to the dialog.
    virtual std::optional<QString> getOpenFileName(const FileDialogRequest &request) = 0;
    virtual std::optional<QString> getSaveFileName(const FileDialogRequest &request) = 0;
};

// Qt's own file dialog (the same on every desktop, in the program's language), made once and
// shown again for every request: a fresh dialog each time kept its icons and file model
// behind, some 22 KiB a use. A save adds the chosen filter's extension to a name typed
// without one.
class QtFileDialogService final : public FileDialogService {
public:
    QtFileDialogService();
    ~QtFileDialogService() override;
    QtFileDialogService(const QtFileDialogService &) = delete;
    QtFileDialogService &operator=(const QtFileDialogService &) = delete;

    std::optional<QString> getOpenFileName(const FileDialogRequest &request) override;
    std::optional<QString> getSaveFileName(const FileDialogRequest &request) override;

    // The folder of the last file chosen in this run; empty before the first.
    QString lastFolder() const { return m_lastFolder; }

private:
    std::optional<QString> run(const FileDialogRequest &request, bool save);

    QPointer<QFileDialog> m_dialog;
    QString m_lastFolder;
};

} // namespace platform
