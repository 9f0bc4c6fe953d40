// SPDX-License-Identifier: GPL-3.0-or-later
// The help-contents command: the help built into the program, shown in its own window, and a
// help file when the program is given one.
#include "dialogs/HelpContents.h"
#include "dialogs/HelpWindow.h"
#include "support/FakeServices.h"

#include <QApplication>
#include <QFileInfo>
#include <QImage>
#include <QPointer>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QWidget>
#include <QWindow>
#include <memory>

namespace {

// The pictures the page shows, as the browser resolved them.
QStringList pictureNames(const QTextDocument &document) {
    // An inline picture sits in the text as a fragment whose character format is an image format,
    // so text fragments fail the check and are passed over. The names come out in document order,
    // as they stand in the format and without a resource path.
    QStringList names;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat format = it.fragment().charFormat();
            if (format.isImageFormat()) {
                names << format.toImageFormat().name();
            }
        }
    }
    return names;
}

} // namespace

// Runs the help command against fake services and a main window made anew for each test and each
// data row. The tests look the help window up among the main window's children, then check its
// page, its pictures, how it closes and reopens, and the other path, where a file name sends the
// request to the help service.
class TestHelp : public QObject {
    Q_OBJECT

private:
    // Declared before the main window, so that if both are left to the destructor the window still
    // goes first.
    std::unique_ptr<testing::FakeServices> m_services;
    std::unique_ptr<QWidget> m_mainWindow;

    // Null while the main window has no help window below it. A closed but undeleted one is still
    // found, which the test of the second opening relies on.
    dialogs::HelpWindow *helpWindow() const {
        return m_mainWindow->findChild<dialogs::HelpWindow *>();
    }
    // Calls the command without a file name, which selects the built-in help. The pointer belongs
    // to the main window and dangles once that is reset.
    dialogs::HelpWindow *openHelp() {
        dialogs::showHelpContents(m_mainWindow.get(), m_services->services);
        return helpWindow();
    }

private slots:
    void init() {
        m_services = std::make_unique<testing::FakeServices>();
        m_mainWindow = std::make_unique<QWidget>();
        m_mainWindow->setWindowTitle(QStringLiteral("Quorvane"));
        m_mainWindow->show();
    }
    // The reverse order of init(): the windows go while the services handed to the command still
    // exist.
    void cleanup() {
        m_mainWindow.reset();
        m_services.reset();
    }

    void contentsOpenTheBuiltInHelp() {
        dialogs::HelpWindow *help = openHelp();
        QVERIFY(help != nullptr);
        QVERIFY(QTest::qWaitForWindowExposed(help));
        // The help window is a child of the main window for ownership, yet must be a top-level
        // window on the screen.
        QVERIFY(help->isWindow());
        QCOMPARE(help->windowTitle(), QStringLiteral("Quorvane ﾍﾙﾌﾟ"));
        QVERIFY(help->windowFlags().testFlag(Qt::Window));
        QCOMPARE(help->browser()->source(), dialogs::HelpWindow::contentsUrl());
        // The built-in help must neither report anything nor ask the service that opens help
        // files.
        QVERIFY(m_services->messages->shown.isEmpty());
        QVERIFY(m_services->help->requests.isEmpty());
        QVERIFY(help->browser()->document()->toPlainText().contains(
            QStringLiteral("グラフを読み取る五つの手順")));
    }

    // Each row is one piece of text the page must contain. The literals are UTF-8 bytes, so they
    // go through fromUtf8() before the comparison.
    void pageTellsWhatTheUserNeeds_data() {
        QTest::addColumn<QString>("text");
        for (const char *step : {"1. 画像を開く", "2. 軸の目盛りを教える", "3. 表示の書式を選ぶ",
                                 "4. 点を集める", "5. 保存する"}) {
            QTest::addRow("step %s", step) << QString::fromUtf8(step);
        }
        for (const char *key :
             {"Ctrl+O",         "Ctrl+C",        "Ctrl+K", "Ctrl+V",           "Ctrl+I",
              "Ctrl+X",         "Ctrl+W",        "Ctrl+G", "Ctrl+Z",           "Ctrl++",
              "Ctrl+-",         "Ctrl+1",        "Ctrl+0", "Ctrl+ホイール",    "Ctrl+L",
              "Shift+矢印キー", "Ctrl+矢印キー", "Return", "Shift+左クリック", "Ctrl+Backspace",
              "点の表示"}) {
            QTest::addRow("key %s", key) << QString::fromUtf8(key);
        }
        for (const char *kind :
             {"BMP", "ICO", "JPEG", "GIF", "PNG", "TIFF", "WebP", "WMF", "EMF", "SVG", "PDF"}) {
            QTest::addRow("picture kind %s", kind) << QString::fromUtf8(kind);
        }
        QTest::addRow("calibrate and collect the same way")
            << QStringLiteral("目盛りも点もスナップで取ります");
        // The line breaks count: the plain text has a newline at each line's end, so the three
        // lines must follow one another directly.
        QTest::addRow("the saved file") << QStringLiteral("X,Y\n1455.,300.\n2010.,975.");
        QTest::addRow("project commands") << QStringLiteral("プロジェクトを保存... (Ctrl+S)");
        QTest::addRow("calibration from a project")
            << QStringLiteral("設定 > プロジェクトから座標設定を読み込む...");
        QTest::addRow("another picture keeps the calibration")
            << QStringLiteral("別の画像を開いても、軸の目盛り (ＸＹ座標入力) はそのまま残ります");
        QTest::addRow("the point list's close box")
            << QStringLiteral("ウィンドウの閉じるボタンも OK と同じで、集めた点はなくなりません");
        QTest::addRow("the note of a kept calibration")
            << QStringLiteral("「座標設定と点を引き継いでいます」");
        QTest::addRow("a second copy hands its picture over")
            << QStringLiteral("その画像を動いている方に引き渡して表示させます");
        QTest::addRow("a comma-decimal locale") << QStringLiteral("カンマのキーで小数点が入ります");
        QTest::addRow("what is no number is refused")
            << QStringLiteral("OK で「数値として読めない入力があります」と断られます");
        QTest::addRow("the save's extension")
            << QStringLiteral("末尾のない名前を入力すると .csv が付きます");
        QTest::addRow("the save's reason")
            << QStringLiteral("「ファイルを保存できませんでした」の次の行に");
        QTest::addRow("keys from every window")
            << QStringLiteral("Quorvane のどのウィンドウからでも働きます");
        QTest::addRow("the focus frame") << QStringLiteral("画像のまわりの枠が強調の色になります");
    }

    // The plain text carries no markup, so a phrase is found even if part of it is emphasised, but
    // its wording, spaces and punctuation must match exactly.
    void pageTellsWhatTheUserNeeds() {
        QFETCH(QString, text);
        const QString page = openHelp()->browser()->document()->toPlainText();
        QVERIFY2(page.contains(text), qPrintable(text));
    }

    // Every picture is in the program, drawn, and small.
    void picturesAreBuiltIn() {
        dialogs::HelpWindow *help = openHelp();
        const QStringList names = pictureNames(*help->browser()->document());
        // Without the fixed count, a page with no pictures at all would pass, since the loop below
        // would have nothing to check.
        QCOMPARE(names.size(), 5);
        for (const QString &name : names) {
            // The page names its pictures without a folder; the files themselves lie under this
            // resource prefix.
            const QString path = QStringLiteral(":/help/") + name;
            const QImage picture(path);
            QVERIFY2(!picture.isNull(), qPrintable(path));
            QVERIFY2(picture.width() >= 200 && picture.width() <= 640, qPrintable(path));
            // The limit is 32768 bytes, and a file of exactly that size fails.
            QVERIFY2(QFileInfo(path).size() < 32 * 1024, qPrintable(path));
            // Loading the file above does not show that the page finds it. This asks the document
            // for the picture under the name the page uses.
            const QVariant shown =
                help->browser()->document()->resource(QTextDocument::ImageResource, QUrl(name));
            QVERIFY2(shown.isValid(), qPrintable(name));
        }
    }

    void secondOpeningShowsTheSameWindowAtTheTop() {
        dialogs::HelpWindow *first = openHelp();
        QVERIFY(QTest::qWaitForWindowExposed(first));
        // Moves off the top by a link within the page, so that source() no longer equals
        // contentsUrl() and the last check can tell that reopening went back.
        first->browser()->setSource(QUrl(QStringLiteral("#csv")));
        first->close();
        QVERIFY(!first->isVisible());
        dialogs::HelpWindow *second = openHelp();
        // Closing only hides the window. The same pointer and a single child show that it is
        // reused and that no second one piles up.
        QCOMPARE(second, first);
        QCOMPARE(m_mainWindow->findChildren<dialogs::HelpWindow *>().size(), 1);
        QVERIFY(second->isVisible());
        QCOMPARE(second->browser()->source(), dialogs::HelpWindow::contentsUrl());
    }

    void escAndTheCloseBoxCloseIt_data() {
        QTest::addColumn<bool>("byCloseBox");
        QTest::addRow("Esc") << false;
        QTest::addRow("close box") << true;
    }

    void escAndTheCloseBoxCloseIt() {
        QFETCH(bool, byCloseBox);
        dialogs::HelpWindow *help = openHelp();
        QVERIFY(QTest::qWaitForWindowExposed(help));
        if (byCloseBox) {
            // Closes the native window, the way the title bar's button does, instead of calling
            // the widget's own close().
            help->windowHandle()->close();
        } else {
            // The key goes to the browser inside the window, so Esc has to work while the page has
            // the focus.
            QTest::keyClick(help->browser(), Qt::Key_Escape);
        }
        QVERIFY(!help->isVisible());
        QVERIFY(m_mainWindow->isVisible());
    }

    void goesWithTheMainWindow() {
        // QPointer turns null when its object is destroyed, so the last check can be made without
        // touching a deleted window.
        QPointer<dialogs::HelpWindow> help = openHelp();
        QVERIFY(!help.isNull());
        m_mainWindow.reset();
        QVERIFY(help.isNull());
    }

    void aHelpFileIsOpened_data() {
        // An empty text stands for a file that opened, any other for the reason it did not.
        QTest::addColumn<QString>("error");
        QTest::addRow("opens") << QString();
        QTest::addRow("fails") << QStringLiteral("no viewer for quorvane.hlp");
    }

    void aHelpFileIsOpened() {
        QFETCH(QString, error);
        m_services->help->answer = error;
        dialogs::showHelpContents(m_mainWindow.get(), m_services->services,
                                  QStringLiteral("quorvane.hlp"));
        QCOMPARE(m_services->help->requests, QStringList{QStringLiteral("quorvane.hlp")});
        // With a file name the built-in window stays away, even when the file could not be opened.
        QVERIFY(helpWindow() == nullptr);
        if (error.isEmpty()) {
            QVERIFY(m_services->messages->shown.isEmpty());
        } else {
            // A failure gives exactly one message, with the service's reason as its whole text and
            // no icon.
            QCOMPARE(m_services->messages->shown.size(), 1);
            QCOMPARE(m_services->messages->shown.first().text, error);
            QCOMPARE(m_services->messages->shown.first().icon, platform::MsgIcon::None);
        }
    }
};

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
