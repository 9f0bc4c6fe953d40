// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/FileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QListView>
#include <QScrollBar>
#include <QSplitter>
#include <algorithm>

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

QString defaultSuffixOf(const QString &qtNameFilter) {
    const qsizetype open = qtNameFilter.lastIndexOf(QLatin1Char('('));
    const qsizetype close = qtNameFilter.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close < open) {
        return QString();
    }
    const QString first =
        qtNameFilter.mid(open + 1, close - open - 1).section(QLatin1Char(' '), 0, 0);
    QString suffix = first.startsWith(QLatin1String("*.")) ? first.mid(2) : QString();
    // "*.*" and other wildcards name no one extension.
    if (suffix.contains(QLatin1Char('*')) || suffix.contains(QLatin1Char('?')) ||
        suffix.contains(QLatin1Char('['))) {
        return QString();
    }
    return suffix;
}

namespace {

// Wide enough for the Japanese column titles and the side bar's names (コンピュータ) to show
// whole; Qt's own start size cuts them.
constexpr QSize kDialogSize(760, 480);

// Qt's dialog gives its side bar a fixed share of the width, which cuts "コンピュータ" in
// Japanese: the side bar gets the width of its widest place, the file list the rest.
void fitSideBar(QFileDialog &dialog) {
    auto *sideBar = dialog.findChild<QListView *>(QStringLiteral("sidebar"));
    auto *splitter = dialog.findChild<QSplitter *>(QStringLiteral("splitter"));
    if (sideBar == nullptr || splitter == nullptr || splitter->count() != 2 ||
        sideBar->model() == nullptr) {
        return;
    }
    int widest = 0;
    for (int row = 0; row < sideBar->model()->rowCount(); ++row) {
        widest =
            std::max(widest, sideBar->sizeHintForIndex(sideBar->model()->index(row, 0)).width());
    }
    const int wanted =
        widest + 2 * sideBar->frameWidth() + sideBar->verticalScrollBar()->sizeHint().width();
    // Before the first showing the splitter has no sizes yet; the dialog's width stands in.
    const QList<int> sizes = splitter->sizes();
    const int total = std::max(sizes.value(0) + sizes.value(1), dialog.width() - wanted / 4);
    if (sizes.value(0) < wanted && total > 2 * wanted) {
        splitter->setSizes({wanted, total - wanted});
    }
}

} // namespace

QtFileDialogService::QtFileDialogService() = default;

QtFileDialogService::~QtFileDialogService() {
    // A dialog that lost its owner window (or never had one) is this service's to delete.
    if (m_dialog && m_dialog->parent() == nullptr) {
        delete m_dialog.data();
    }
}

std::optional<QString> QtFileDialogService::run(const FileDialogRequest &request, bool save) {
    const QString keptDirectory = QDir::currentPath();
    QWidget *owner = QApplication::activeWindow();
    if (!m_dialog) {
        m_dialog = new QFileDialog(owner);
        // Qt's dialog rather than the desktop's: it speaks the program's language, adds the
        // filter's extension and is the same under every desktop.
        m_dialog->setOption(QFileDialog::DontUseNativeDialog, true);
        m_dialog->resize(kDialogSize);
    } else if (owner != m_dialog && m_dialog->parentWidget() != owner) {
        // The dialog itself may still count as the active window just after its last use.
        m_dialog->setParent(owner, m_dialog->windowFlags());
    }
    QFileDialog &dialog = *m_dialog;
    dialog.setWindowTitle(request.title);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !(request.flags & kOverwritePrompt));
    // The label of each filter is its description alone; the patterns Qt needs after it would
    // show "データーファイル(*.csv)" with its pattern twice.
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    const QStringList filters = toQtNameFilters(request.filter);
    dialog.setNameFilters(filters);
    QString chosenFilter;
    if (request.filterIndex >= 1 && request.filterIndex <= filters.size()) {
        chosenFilter = filters.at(request.filterIndex - 1);
        dialog.selectNameFilter(chosenFilter);
    }
    // A name typed without an extension receives the request's, else the one the filter chosen
    // names; set before the dialog runs, so its overwrite question is about the name really
    // written.
    const bool suffixFromFilter = save && request.defaultSuffix.isEmpty();
    dialog.setDefaultSuffix(suffixFromFilter ? defaultSuffixOf(chosenFilter)
                            : save           ? request.defaultSuffix
                                             : QString());
    const QMetaObject::Connection suffix =
        suffixFromFilter ? QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                                            [&dialog](const QString &filter) {
                                                dialog.setDefaultSuffix(defaultSuffixOf(filter));
                                            })
                         : QMetaObject::Connection();
    QString folder = request.startFolder;
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        folder = m_lastFolder;
    }
    dialog.setDirectory(folder.isEmpty() || !QFileInfo(folder).isDir() ? keptDirectory : folder);
    // The name from an earlier use is not this request's.
    dialog.selectFile(request.fileName);
    // kHideReadOnly needs nothing here: Qt's file dialog has no read-only check box to hide.
    fitSideBar(dialog);
    const bool accepted = dialog.exec() == QDialog::Accepted;
    QObject::disconnect(suffix);
    if (request.flags & kKeepCurrentDirectory) {
        QDir::setCurrent(keptDirectory);
    }
    if (!accepted) {
        return std::nullopt;
    }
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) {
        return QString();
    }
    m_lastFolder = QFileInfo(files.first()).absolutePath();
    return QDir::toNativeSeparators(files.first());
}

std::optional<QString> QtFileDialogService::getOpenFileName(const FileDialogRequest &request) {
    return run(request, false);
}

std::optional<QString> QtFileDialogService::getSaveFileName(const FileDialogRequest &request) {
    return run(request, true);
}

} // namespace platform
