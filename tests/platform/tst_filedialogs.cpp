// SPDX-License-Identifier: GPL-3.0-or-later
// The program's open and save dialogs, answered through their real widgets: one dialog serves
// every request, a save adds the chosen filter's extension to a name typed without one, each
// starts in the folder asked for or the one last used, and the Japanese column titles fit.
#include "platform/FileDialogs.h"
#include "platform/ToolkitTranslations.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>

namespace {

// Runs answer on the file dialog as soon as it is up, from inside its own event loop.
// A failed check inside answer leaves the dialog open; it is then closed, so the test ends.
void whenTheDialogShows(const std::function<void(QFileDialog &)> &answer) {
    QTimer::singleShot(0, qApp, [answer] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (dialog == nullptr || !dialog->isVisible()) {
            whenTheDialogShows(answer);
            return;
        }
        answer(*dialog);
        if (dialog->isVisible()) {
            dialog->reject();
        }
    });
}

// Types name into the dialog's file name field and clicks its Save or Open button, as a user
// does (Return could go to the name completer's list instead).
void typeAndAccept(QFileDialog &dialog, const QString &name) {
    auto *field = dialog.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    auto *buttons = dialog.findChild<QDialogButtonBox *>(QStringLiteral("buttonBox"));
    QVERIFY(field != nullptr);
    QVERIFY(buttons != nullptr);
    field->clear();
    QTest::keyClicks(field, name);
    QAbstractButton *accept = buttons->button(QDialogButtonBox::Save)
                                  ? buttons->button(QDialogButtonBox::Save)
                                  : buttons->button(QDialogButtonBox::Open);
    QVERIFY(accept != nullptr);
    QVERIFY(accept->isEnabled());
    QTest::mouseClick(accept, Qt::LeftButton);
}

platform::FileDialogRequest saveRequest(const QString &folder, int filterIndex = 1) {
    platform::FileDialogRequest request;
    request.title = QStringLiteral("保存");
    request.filter = QStringLiteral("データーファイル(*.csv)|*.csv|すべてのファイル(*.*)|*.*");
    request.filterIndex = filterIndex;
    request.flags =
        platform::kOverwritePrompt | platform::kHideReadOnly | platform::kKeepCurrentDirectory;
    request.startFolder = folder;
    return request;
}

} // namespace

class TestFileDialogs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { QVERIFY(platform::installToolkitTranslations(*qApp)); }

    void oneDialogServesEveryRequest() {
        QTemporaryDir dir;
        platform::QtFileDialogService service;
        // Guarded pointers: a dialog made afresh for each use would be gone (and a new one
        // could well take the same address).
        QList<QPointer<QFileDialog>> seen;
        for (int use = 0; use < 3; ++use) {
            whenTheDialogShows([&seen](QFileDialog &dialog) {
                seen << &dialog;
                dialog.reject();
            });
            const bool save = use == 1;
            const std::optional<QString> chosen =
                save ? service.getSaveFileName(saveRequest(dir.path()))
                     : service.getOpenFileName(saveRequest(dir.path()));
            QVERIFY(!chosen.has_value());
        }
        QCOMPARE(seen.size(), 3);
        QVERIFY(!seen.at(0).isNull());
        QCOMPARE(seen.at(1), seen.at(0));
        QCOMPARE(seen.at(2), seen.at(0));
    }

    void saveAddsTheChosenFiltersExtension_data() {
        QTest::addColumn<int>("filterIndex");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::addRow("no extension, csv filter") << 1 << "points"
                                                  << "points.csv";
        QTest::addRow("extension typed, csv filter") << 1 << "points.csv"
                                                     << "points.csv";
        QTest::addRow("other extension kept") << 1 << "points.txt"
                                              << "points.txt";
        QTest::addRow("all files adds nothing") << 2 << "points"
                                                << "points";
    }

    void saveAddsTheChosenFiltersExtension() {
        QFETCH(int, filterIndex);
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QTemporaryDir dir;
        platform::QtFileDialogService service;
        whenTheDialogShows([typed](QFileDialog &dialog) { typeAndAccept(dialog, typed); });
        const std::optional<QString> chosen =
            service.getSaveFileName(saveRequest(dir.path(), filterIndex));
        QVERIFY(chosen.has_value());
        QCOMPARE(QDir::fromNativeSeparators(*chosen), dir.filePath(saved));
    }

    void choosingAnotherFilterChangesTheExtension() {
        QTemporaryDir dir;
        platform::QtFileDialogService service;
        whenTheDialogShows([](QFileDialog &dialog) {
            dialog.selectNameFilter(dialog.nameFilters().at(1));
            // selectNameFilter is the program's; a user's choice also says so.
            emit dialog.filterSelected(dialog.nameFilters().at(1));
            typeAndAccept(dialog, QStringLiteral("points"));
        });
        const std::optional<QString> chosen = service.getSaveFileName(saveRequest(dir.path()));
        QVERIFY(chosen.has_value());
        QCOMPARE(QDir::fromNativeSeparators(*chosen), dir.filePath(QStringLiteral("points")));
    }

    void startsInTheFolderAskedForElseTheLastUsed() {
        QTemporaryDir picture;
        QTemporaryDir other;
        platform::QtFileDialogService service;
        QString shownIn;
        // Notes where the dialog started; then the user goes to folder (when given) and saves.
        const auto saveIn = [&](const QString &folder, const QString &name) {
            whenTheDialogShows([&shownIn, folder, name](QFileDialog &dialog) {
                shownIn = dialog.directory().absolutePath();
                if (!folder.isEmpty()) {
                    dialog.setDirectory(folder);
                }
                typeAndAccept(dialog, name);
            });
        };
        // The picture's folder first.
        saveIn(other.path(), QStringLiteral("elsewhere.csv"));
        QVERIFY(service.getSaveFileName(saveRequest(picture.path())).has_value());
        QCOMPARE(shownIn, QDir(picture.path()).absolutePath());
        QCOMPARE(service.lastFolder(), QDir(other.path()).absolutePath());
        // No picture folder: where the last file was chosen, in this run.
        saveIn(QString(), QStringLiteral("again.csv"));
        QVERIFY(service.getSaveFileName(saveRequest(QString())).has_value());
        QCOMPARE(shownIn, QDir(other.path()).absolutePath());
        // A picture folder that is gone counts as none.
        saveIn(QString(), QStringLiteral("third.csv"));
        QVERIFY(service.getSaveFileName(saveRequest(picture.filePath(QStringLiteral("gone"))))
                    .has_value());
        QCOMPARE(shownIn, QDir(other.path()).absolutePath());
    }

    // The Japanese column titles (名前, サイズ, 種類, 更新日時) and places (コンピュータ) show
    // whole at the dialog's size.
    void columnTitlesFit() {
        QTemporaryDir dir;
        platform::QtFileDialogService service;
        QStringList cut;
        QStringList titles;
        whenTheDialogShows([&cut, &titles](QFileDialog &dialog) {
            auto *view = dialog.findChild<QTreeView *>(QStringLiteral("treeView"));
            QVERIFY(view != nullptr);
            dialog.setViewMode(QFileDialog::Detail);
            QHeaderView *header = view->header();
            for (int column = 0; column < header->count(); ++column) {
                if (header->isSectionHidden(column)) {
                    continue;
                }
                const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
                titles << title;
                // The style's own measure of the title with its margins and sort arrow.
                const int needed = header->sectionSizeHint(column);
                if (header->sectionSize(column) < needed) {
                    cut << QStringLiteral("%1: %2 < %3")
                               .arg(title)
                               .arg(header->sectionSize(column))
                               .arg(needed);
                }
            }
            // The side bar's places (コンピュータ) beside their icons.
            auto *sidebar = dialog.findChild<QListView *>(QStringLiteral("sidebar"));
            QVERIFY(sidebar != nullptr);
            for (int row = 0; row < sidebar->model()->rowCount(); ++row) {
                const QModelIndex place = sidebar->model()->index(row, 0);
                const QString name = place.data().toString();
                titles << name;
                const int needed = sidebar->sizeHintForIndex(place).width();
                if (sidebar->viewport()->width() < needed) {
                    cut << QStringLiteral("%1: %2 < %3")
                               .arg(name)
                               .arg(sidebar->viewport()->width())
                               .arg(needed);
                }
            }
            dialog.reject();
        });
        QVERIFY(!service.getOpenFileName(saveRequest(dir.path())).has_value());
        QVERIFY2(titles.contains(QStringLiteral("コンピュータ")), qPrintable(titles.join(u' ')));
        QVERIFY2(titles.contains(QStringLiteral("名前")), qPrintable(titles.join(u' ')));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral(", "))));
    }
};

QTEST_MAIN(TestFileDialogs)
#include "tst_filedialogs.moc"
