// SPDX-License-Identifier: GPL-3.0-or-later
// The program's "description|patterns" filter texts become Qt name filters that keep the
// description and the patterns, in order.
#include "platform/FileDialogs.h"

#include <QTest>

// Runs filter texts through platform::toQtNameFilters row by row and compares the complete list,
// so a lost, added or reordered entry fails.
class TestFileDialogFilters : public QObject {
    Q_OBJECT
private slots:
    void translatesFilter_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QStringList>("expected");
        // A text is read as pairs of description and patterns between the bars. Semicolons between
        // patterns turn into spaces and the pattern *.* into a bare *, while the *.* typed inside
        // the description stays as it is.
        QTest::addRow("picture kinds and all files")
            << QStringLiteral("( bmp, ico, jpg, gif, wmf )|*.bmp;*.ico;*.jpg;*.wmf;*.gif|"
                              "すべてのピクチャーファイル(*.*)|*.*")
            << QStringList{
                   QStringLiteral("( bmp, ico, jpg, gif, wmf ) (*.bmp *.ico *.jpg *.wmf *.gif)"),
                   QStringLiteral("すべてのピクチャーファイル(*.*) (*)")};
        QTest::addRow("comma-separated data")
            << QStringLiteral("データーファイル(*.csv)|*.csv|すべてのファイル(*.*)|*.*")
            << QStringList{QStringLiteral("データーファイル(*.csv) (*.csv)"),
                           QStringLiteral("すべてのファイル(*.*) (*)")};
        // One field with no bar after it makes no pair, so the list stays empty instead of holding
        // a half-built filter.
        QTest::addRow("a description without patterns is dropped")
            << QStringLiteral("only a description") << QStringList{};
        QTest::addRow("empty") << QString() << QStringList{};
    }
    void translatesFilter() {
        QFETCH(QString, filter);
        QFETCH(QStringList, expected);
        QCOMPARE(platform::toQtNameFilters(filter), expected);
    }
};

QTEST_GUILESS_MAIN(TestFileDialogFilters)
#include "tst_filedialogfilters.moc"
