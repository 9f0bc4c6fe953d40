// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>

namespace platform {

QStringList toQtNameFilters(const QString &filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList result;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString &pattern : patterns) {
            pattern = pattern.trimmed();
            // "*.*" means every file, also those without a dot in the name.
            if (pattern == QLatin1String("*.*")) {
                pattern = QStringLiteral("*");
            }
        }
        // Qt reads the patterns from the last parentheses of the entry, so the description
        // is kept as written and the patterns are appended.
        result << parts.at(i) + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
                      QLatin1Char(')');
    }
    return result;
}

namespace {

std::optional<QString> runDialog(const FileDialogRequest &request, QFileDialog::AcceptMode mode) {
    const QString keptDirectory = QDir::currentPath();
    QFileDialog dialog(QApplication::activeWindow(), request.title);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & kOverwritePrompt));
    // The label of each filter is its description alone; the patterns Qt needs after it would
    // show "データーファイル(*.csv)" with its pattern twice.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    const QStringList filters = toQtNameFilters(request.filter);
    dialog.setNameFilters(filters);
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size()) {
        dialog.selectNameFilter(filters.at(request.filterIndex - 1));
    }
    if (!request.fileName.isEmpty()) {
        dialog.selectFile(request.fileName);
    }
    // Set before the dialog runs, so its overwrite question is about the name really written.
    dialog.setDefaultSuffix(request.defaultSuffix);
    // kHideReadOnly needs nothing here: Qt's file dialog has no read-only check box to hide.
    const bool accepted = dialog.exec() == QDialog::Accepted;
    if (request.flags & kKeepCurrentDirectory) {
        QDir::setCurrent(keptDirectory);
    }
    if (!accepted) {
        return std::nullopt;
    }
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : QDir::toNativeSeparators(files.first());
}

} // namespace

std::optional<QString> QtFileDialogService::getOpenFileName(const FileDialogRequest &request) {
    return runDialog(request, QFileDialog::AcceptOpen);
}

std::optional<QString> QtFileDialogService::getSaveFileName(const FileDialogRequest &request) {
    return runDialog(request, QFileDialog::AcceptSave);
}

} // namespace platform
