// SPDX-License-Identifier: GPL-3.0-or-later
// The point list window and its comma-separated file: appended points, Apply, OK and Cancel,
// and the bytes the save command writes, also when it cannot.
#include "dialogs/DialogTestSupport.h"
#include "dialogs/PointListSave.h"
#include "dialogs/PointListWindow.h"
#include "model/Workspace.h"
#include "support/FakeServices.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QWindow>
#include <cerrno>
#include <cstring>

using testing::child;

// Drives the real point list window and the save routines against fake message and file services,
// then compares three views of the list: the text box, the workspace's current list and its kept
// copy. Points enter through the workspace or by key presses in the box, and pointText checks that
// both sides agree. Apply and OK move the current list into the kept copy, while Cancel goes back
// to it. Answers for questions and file dialogs wait in queues on the fakes, so a test has to
// queue them before the click or save that asks. The save tests read the written file back as raw
// bytes, since its line ends and its leading and closing breaks matter.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// Returns a marker instead of empty bytes when the file can't be opened, so a comparison with
// expected contents fails visibly and a missing file isn't mistaken for an empty one.
QByteArray fileBytes(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray("<unreadable>");
    }
    return file.readAll();
}

// WriteOnly cuts an existing file to nothing first, so the file ends up holding just these bytes.
// A short write counts as failure. The file closes when the function returns, so a caller can read
// it back at once.
bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// Qt Test runs the private slots as tests, and a slot whose name ends in _data supplies the rows
// for the slot it is named after. Helpers therefore stay in the plain private section, where they
// are not run. QObject has to remain the first base class for moc.
class TestPointListWindow : public QObject, protected testing::DialogTestFixture {
    Q_OBJECT

private:
    // The list window is held by this class, so it is unloaded through this override of the
    // fixture's hook.
    void endWindows() override { m_list.unload(); }

    // Serves both for the first opening and for bringing back a window that OK, Cancel or the
    // close box has hidden.
    dialogs::PointListWindow &openList() {
        dialogs::PointListWindow &list = m_list.get();
        list.show();
        return list;
    }
    QPlainTextEdit *textBox(dialogs::PointListWindow &list) {
        return child<QPlainTextEdit>(list, QStringLiteral("pointListEdit"));
    }
    QPushButton *button(dialogs::PointListWindow &list, const char *name) {
        return child<QPushButton>(list, QString::fromLatin1(name));
    }
    void click(dialogs::PointListWindow &list, const char *name) {
        QTest::mouseClick(button(list, name), Qt::LeftButton);
    }
    // The list as the file receives it, once the window is seen to show the same text.
    QString pointText(dialogs::PointListWindow &list) {
        // toRawText keeps a no-break space as it is, where toPlainText would turn it into a plain
        // space and hide a difference from the workspace.
        QString shown = textBox(list)->document()->toRawText();
        // The order matters: paragraph separators first become line feeds, then each line feed
        // becomes a CR LF pair. A box with the header and an empty last line goes from "X,Y" plus
        // separator to "X,Y\n" and then to "X,Y\r\n", the form the workspace holds.
        shown.replace(QChar::ParagraphSeparator, u'\n').replace(u'\n', QStringLiteral("\r\n"));
        if (shown != workspace().pointList()) {
            // A mismatch comes back as a description that equals no expected list, so the caller's
            // QCOMPARE fails and prints both sides.
            return QStringLiteral("window shows <%1>, workspace holds <%2>")
                .arg(shown, workspace().pointList());
        }
        return shown;
    }
    // The window argument goes unused: points are given to the workspace and have to reach an open
    // window from there. Point i has the coordinates "i." and "10i.", so first 3 and count 1
    // append "3." and "30.".
    void appendPoints(dialogs::PointListWindow &, int first, int count) {
        for (int i = first; i < first + count; ++i) {
            workspace().appendPoint(QString::number(i) + u'.', QString::number(i * 10) + u'.');
        }
    }
    // The list of points first .. first + count - 1 below the header, as appendPoints makes it.
    static QString pointLines(int first, int count) {
        // pointLines(1, 2) gives "X,Y\r\n1.,10.\r\n2.,20.\r\n"; a count of 0 would leave the
        // header alone.
        QString text = QStringLiteral("X,Y\r\n");
        for (int i = first; i < first + count; ++i) {
            text += QString::number(i) + u'.' + u',' + QString::number(i * 10) + u'.' +
                    QStringLiteral("\r\n");
        }
        return text;
    }
    // Drops the current window and delivers pending deferred deletions at once, as no event loop
    // runs here to do it. It opens nothing itself: the next openList call gets a newly built
    // window, which shows whether the points outlive the old one.
    void reopen() {
        m_list.unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Queues one answer for the save dialog. An optional without a value stands for Cancel; when a
    // test queues several, they are used in the order they were added.
    void answerSave(const std::optional<QString> &answer) {
        m_services->files->saveAnswers.push_back(answer);
    }

private slots:
    // Qt Test calls this before each test and each data row, so no list, window or queued answer
    // is meant to carry over from one row to the next.
    void init() {
        startDialogTest();
        m_owner->window().show();
    }

    // Runs after each test or row, also when a check in it failed and returned early.
    void cleanup() { endDialogTest(); }

    void opensWithTheKeptCopy() {
        dialogs::PointListWindow &list = openList();
        QCOMPARE(list.windowTitle(), QStringLiteral("XY入力"));
        QCOMPARE(list.parentWidget(), &m_owner->window());
        QCOMPARE(list.size(), QSize(317, 263));
        // The box separates lines with a bare line feed, while the workspace holds CR LF; the next
        // check covers the same text in the workspace's form.
        QCOMPARE(textBox(list)->toPlainText(), QStringLiteral("X,Y\n"));
        QCOMPARE(pointText(list), QStringLiteral("X,Y\r\n"));
        QCOMPARE(textBox(list)->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(textBox(list)->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(textBox(list)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }

    void appendedPointsEndTheList() {
        dialogs::PointListWindow &list = openList();
        // Applying first turns the button off, so that finding it enabled further down can only
        // come from the appended points.
        click(list, "applyButton");
        QVERIFY(!button(list, "applyButton")->isEnabled());
        workspace().appendPoint(QStringLiteral("1455."), QStringLiteral("300."));
        workspace().appendPoint(QStringLiteral("2010."), QStringLiteral("975."));
        QCOMPARE(pointText(list), QStringLiteral("X,Y\r\n1455.,300.\r\n2010.,975.\r\n"));
        QVERIFY(button(list, "applyButton")->isEnabled());
        QVERIFY(textBox(list)->textCursor().atEnd());
    }

    // Delete-last-point on an open window goes through its text box, so the box's own undo
    // brings the line back.
    void removingTheLastPointLineCanBeUndone() {
        dialogs::PointListWindow &list = openList();
        appendPoints(list, 1, 2);
        QCOMPARE(pointText(list), pointLines(1, 2));
        list.removeLastPointLine();
        QCOMPARE(pointText(list), pointLines(1, 1));
        QCOMPARE(workspace().pointList(), pointLines(1, 1));
        list.activateWindow();
        textBox(list)->setFocus(Qt::OtherFocusReason);
        // A single undo has to restore the whole line, so the removal must be one step in the
        // box's undo history. The comparison that follows also requires the workspace to follow
        // the undo.
        QTest::keyClick(textBox(list), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(pointText(list), pointLines(1, 2));
    }

    void removingWithoutAPointLineChangesNothing() {
        dialogs::PointListWindow &list = openList();
        // A new window has its caret at the end, so the list becomes "X,Y\r\nnote". Neither the
        // header nor the note is a point, and the removal must touch neither.
        QTest::keyClicks(textBox(list), QStringLiteral("note"));
        const QString before = pointText(list);
        list.removeLastPointLine();
        QCOMPARE(pointText(list), before);
    }

    // Typed mid-list, the keys land one after another where the user put the caret.
    void editingKeepsTheCaretWhereTheUserPutIt_data() {
        QTest::addColumn<int>("line"); // the line the caret is put at the start of
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("expected");
        QTest::addRow("start of the list")
            << 0 << QStringLiteral("ab") << QStringLiteral("ab") + pointLines(1, 2);
        QTest::addRow("start of a point's line")
            << 1 << QStringLiteral("ab") << QStringLiteral("X,Y\r\nab1.,10.\r\n2.,20.\r\n");
        // Return is typed at the end of the new text, so it pushes "2.,20." down to a line of its
        // own instead of leaving an empty line behind.
        QTest::addRow("a new line mid-list")
            << 2 << QStringLiteral("9.,90.\n")
            << QStringLiteral("X,Y\r\n1.,10.\r\n9.,90.\r\n2.,20.\r\n");
    }

    void editingKeepsTheCaretWhereTheUserPutIt() {
        QFETCH(int, line);
        QFETCH(QString, typed);
        QFETCH(QString, expected);
        dialogs::PointListWindow &list = openList();
        // The click position is computed from the text layout, so the window has to be on screen
        // first.
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        appendPoints(list, 1, 2);
        // Makes the present list the applied one, so the later check for an enabled Apply button
        // depends on the typing alone.
        click(list, "applyButton");
        QPlainTextEdit *text = textBox(list);
        // The user clicks at the start of the line.
        const QTextBlock block = text->document()->findBlockByNumber(line);
        QTextCursor at(block);
        // cursorRect is in viewport coordinates, which is why the click goes to the viewport and
        // not to the text box. Moving left of the caret's centre by its width keeps the click from
        // landing behind the first character.
        const QPoint start =
            text->cursorRect(at).center() - QPoint(text->cursorRect(at).width(), 0);
        QTest::mouseClick(text->viewport(), Qt::LeftButton, Qt::NoModifier, start);
        // Confirms that the click landed at the line start, so a wrong result later is due to the
        // typing and not to a missed click.
        QCOMPARE(text->textCursor().position(), block.position());
        for (const QChar ch : typed) {
            if (ch == u'\n') {
                QTest::keyClick(text, Qt::Key_Return);
            } else {
                // The event carries the character itself as its text, without a matching key code.
                QTest::sendKeyEvent(QTest::Click, text, Qt::Key_unknown, QString(ch),
                                    Qt::NoModifier);
            }
        }
        QVERIFY(button(list, "applyButton")->isEnabled());
        QCOMPARE(pointText(list), expected);
        QCOMPARE(text->textCursor().position(), block.position() + typed.size());

        // Undo and paste leave the caret where they leave it, not at the end.
        QTest::keyClick(text, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(!text->textCursor().atEnd());

        // A point collected meanwhile still brings the caret to the end, so it is in view.
        workspace().appendPoint(QStringLiteral("7."), QStringLiteral("70."));
        QVERIFY(text->textCursor().atEnd());
    }

    void applyThenCancelKeepsTheAppliedPoints() {
        dialogs::PointListWindow &list = openList();
        appendPoints(list, 1, 3);
        click(list, "applyButton");
        QCOMPARE(workspace().keptPointList(), pointLines(1, 3));
        appendPoints(list, 4, 2);
        // Queued before the click because Cancel asks its question while the click is being
        // handled; true stands for Yes.
        m_services->messages->answers.push_back(true);
        click(list, "cancelButton");
        QVERIFY(!list.isVisible());
        // The hidden window still exists and must already show the kept points: 4 and 5, added
        // after Apply, are gone.
        QCOMPARE(pointText(list), pointLines(1, 3));

        reopen();
        // The window is a new one here, so the points it shows can't be left over from the old
        // text box.
        QCOMPARE(pointText(openList()), pointLines(1, 3));
    }

    void cancelWithoutApplyDropsThePoints() {
        dialogs::PointListWindow &list = openList();
        appendPoints(list, 1, 3);
        m_services->messages->answers.push_back(true);
        click(list, "cancelButton");
        QVERIFY(!list.isVisible());
        // Nothing was ever applied, so the kept copy is still the bare header and Cancel goes back
        // to that.
        QCOMPARE(pointText(list), QStringLiteral("X,Y\r\n"));
    }

    // OK keeps the points collected since the last Apply: leaving with OK must not lose them.
    void okKeepsThePoints() {
        dialogs::PointListWindow &list = openList();
        appendPoints(list, 1, 3);
        click(list, "okButton");
        QVERIFY(!list.isVisible());
        QCOMPARE(workspace().keptPointList(), pointLines(1, 3));
        QCOMPARE(pointText(openList()), pointLines(1, 3));
        // And a later Cancel goes back to what OK kept.
        appendPoints(list, 4, 1);
        // Point 4 came after OK, so this Cancel has a point to drop and asks first.
        m_services->messages->answers.push_back(true);
        click(list, "cancelButton");
        QCOMPARE(pointText(list), pointLines(1, 3));

        reopen();
        QCOMPARE(pointText(openList()), pointLines(1, 3));
    }

    void enterBelongsToTheTextBox() {
        dialogs::PointListWindow &list = openList();
        QPlainTextEdit *text = textBox(list);
        QTest::keyClicks(text, QStringLiteral("1,2"));
        QTest::keyClick(text, Qt::Key_Return);
        QVERIFY(list.isVisible());
        QCOMPARE(pointText(list), QStringLiteral("X,Y\r\n1,2\r\n"));
        // The kept copy is unchanged, so Return triggered neither Apply nor OK; it just ended the
        // line.
        QCOMPARE(workspace().keptPointList(), QStringLiteral("X,Y\r\n"));
    }

    // The close box a window manager draws whatever the frame asks is OK for the points: the
    // window hides and keeps every point, applied or not. Esc belongs to the text box: the
    // window stays, with its text as it was.
    void closeBoxKeepsAndEscStays_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("visibleAfter");
        QTest::addRow("window manager's close box") << QStringLiteral("close box") << false;
        QTest::addRow("Esc in the text box") << QStringLiteral("Esc") << true;
        QTest::addRow("Esc on the OK button") << QStringLiteral("Esc on OK") << true;
    }

    void closeBoxKeepsAndEscStays() {
        QFETCH(QString, how);
        QFETCH(bool, visibleAfter);
        dialogs::PointListWindow &list = openList();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        appendPoints(list, 1, 2);
        click(list, "applyButton");
        appendPoints(list, 3, 1);
        if (how == u"Esc") {
            QTest::keyClick(textBox(list), Qt::Key_Escape);
        } else if (how == u"Esc on OK") {
            // With the focus on a button, Esc doesn't pass through the text box, so the window
            // itself has to ignore it too.
            button(list, "okButton")->setFocus();
            QTest::keyClick(button(list, "okButton"), Qt::Key_Escape);
        } else {
            // Closes the native window, which sends the widget a close event as a window manager
            // would. The handle exists because the window has been shown.
            list.windowHandle()->close();
        }
        QCOMPARE(list.isVisible(), visibleAfter);
        // Hidden is not destroyed: the same window has to remain available.
        QVERIFY(m_list.exists());
        // Point 3 was added after Apply, yet closing asks nothing, because closing keeps points
        // where Cancel would drop them.
        QVERIFY(m_services->messages->asked.isEmpty());
        QCOMPARE(pointText(list), pointLines(1, 3));
        if (!visibleAfter) {
            // Checked just for the close box, as Esc leaves the window open and makes no promise
            // about the kept copy.
            QCOMPARE(workspace().keptPointList(), pointLines(1, 3));
        }
        QCOMPARE(pointText(openList()), pointLines(1, 3));
    }

    // Cancel asks before it drops points collected since the last Apply; No (the default)
    // leaves the window open with every point, Yes goes back to the kept copy. Edits that drop
    // no point need no question.
    void cancelAsksBeforeDroppingPoints_data() {
        QTest::addColumn<QString>("change"); // what happens after Apply
        // -1 also means that no answer is queued, so those rows expect Cancel to hide the window
        // without a question.
        QTest::addColumn<int>("answer");     // -1 nothing asked, 0 No, 1 Yes
        QTest::addRow("a point added, No keeps it") << QStringLiteral("add") << 0;
        QTest::addRow("a point added, Yes drops it") << QStringLiteral("add") << 1;
        QTest::addRow("a point typed by hand, asked") << QStringLiteral("type point") << 0;
        QTest::addRow("a note typed, not asked") << QStringLiteral("type note") << -1;
        QTest::addRow("the last point deleted, not asked") << QStringLiteral("delete") << -1;
        QTest::addRow("nothing changed, not asked") << QStringLiteral("nothing") << -1;
    }

    void cancelAsksBeforeDroppingPoints() {
        QFETCH(QString, change);
        QFETCH(int, answer);
        dialogs::PointListWindow &list = openList();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        appendPoints(list, 1, 2);
        click(list, "applyButton");
        QPlainTextEdit *text = textBox(list);
        text->setFocus();
        // The list ends with a line break, so the caret lands on an empty last line and typed text
        // forms a line of its own, not a tail on point 2.
        text->moveCursor(QTextCursor::End);
        if (change == u"add") {
            appendPoints(list, 3, 1);
        } else if (change == u"type point") {
            QTest::keyClicks(text, QStringLiteral("5.,6."));
            QTest::keyClick(text, Qt::Key_Return);
        } else if (change == u"type note") {
            QTest::keyClicks(text, QStringLiteral("note"));
            QTest::keyClick(text, Qt::Key_Return);
        } else if (change == u"delete") {
            // From the empty last line at position 18, Shift+Up selects back to 11, the start of
            // "2.,20.". Backspace then removes that line with its break and leaves the list of
            // point 1.
            QTest::keyClick(text, Qt::Key_Up, Qt::ShiftModifier);
            QTest::keyClick(text, Qt::Key_Backspace);
            QCOMPARE(pointText(list), pointLines(1, 1));
        }
        const QString before = pointText(list);
        if (answer >= 0) {
            m_services->messages->answers.push_back(answer == 1);
        }
        click(list, "cancelButton");

        if (answer < 0) {
            QVERIFY(m_services->messages->asked.isEmpty());
            QVERIFY(!list.isVisible());
            // In the row that deletes a point, this means Cancel brings point 2 back; in the note
            // row, the note is gone.
            QCOMPARE(pointText(list), pointLines(1, 2));
            return;
        }
        QCOMPARE(m_services->messages->asked.size(), 1);
        QCOMPARE(m_services->messages->asked.first().text,
                 QStringLiteral("追加した点を破棄しますか？"));
        QCOMPARE(m_services->messages->asked.first().caption, QStringLiteral("Quorvane"));
        if (answer == 1) {
            QVERIFY(!list.isVisible());
            QCOMPARE(pointText(list), pointLines(1, 2));
        } else {
            QVERIFY(list.isVisible());
            QCOMPARE(pointText(list), before);
            // Answering No must not act as a hidden Apply: the kept copy still ends at point 2
            // although the window shows a third.
            QCOMPARE(workspace().keptPointList(), pointLines(1, 2));
        }
    }

    // A no-break space (AltGr+Space on many keyboards, or pasted) is text like any other: the
    // kept copy and the saved file hold it as typed, not as a plain space.
    void typedTextIsKeptAndSavedAsTyped() {
        dialogs::PointListWindow &list = openList();
        QPlainTextEdit *text = textBox(list);
        const QString typed = QStringLiteral("1") + QChar(QChar::Nbsp) + QStringLiteral("2");
        for (const QChar ch : typed) {
            QTest::sendKeyEvent(QTest::Click, text, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
        click(list, "applyButton");
        // No line break is added after the typed text, so the kept copy ends right after the 2.
        QCOMPARE(workspace().keptPointList(), QStringLiteral("X,Y\r\n") + typed);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("points.csv"));
        answerSave(path);
        dialogs::savePointList(workspace(), services());
        // The file is the list between a leading and a closing CR LF, in UTF-8, where the no-break
        // space is the byte pair C2 A0. The literal is split before the 2 because the compiler
        // would otherwise read that digit as part of the hex escape.
        QCOMPARE(fileBytes(path), QByteArray("\r\nX,Y\r\n1\xc2\xa0"
                                             "2\r\n"));
    }

    void saveAsksWithTheSaveDialog() {
        QTemporaryDir dir;
        answerSave(dir.filePath(QStringLiteral("points.csv")));
        dialogs::savePointList(workspace(), services());
        QCOMPARE(m_services->files->saveRequests.size(), 1);
        const platform::FileDialogRequest request = m_services->files->saveRequests.first();
        QCOMPARE(request.title, QStringLiteral("保存"));
        QCOMPARE(request.fileName, QString());
        QCOMPARE(request.filter,
                 QStringLiteral("データーファイル(*.csv)|*.csv|すべてのファイル(*.*)|*.*"));
        QCOMPARE(request.filterIndex, 1);
        // Hide the read-only box (4), keep the current folder (8), ask before replacing (2).
        QCOMPARE(request.flags, 14);
        QVERIFY(m_services->messages->shown.isEmpty());
    }

    void saveWritesTheWindowsText_data() {
        QTest::addColumn<bool>("openFirst");
        QTest::addColumn<bool>("existingFile");
        QTest::addColumn<QByteArray>("bytes");
        // The list already ends in CR LF, so the closing break shows up as an empty last line.
        // Without any window, the save still writes the workspace's header.
        QTest::addRow("list never opened") << false << false << QByteArray("\r\nX,Y\r\n\r\n");
        QTest::addRow("two unapplied points")
            << true << false << QByteArray("\r\nX,Y\r\n1455.,300.\r\n2010.,975.\r\n\r\n");
        QTest::addRow("replaces an existing file after Yes")
            << true << true << QByteArray("\r\nX,Y\r\n1455.,300.\r\n2010.,975.\r\n\r\n");
    }

    void saveWritesTheWindowsText() {
        QFETCH(bool, openFirst);
        QFETCH(bool, existingFile);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("points.csv"));
        if (existingFile) {
            // Longer than the new contents on purpose: if the old file were not replaced whole,
            // the remaining z bytes would show up in the comparison.
            QVERIFY(writeFile(path, QByteArray(4096, 'z')));
        }
        if (openFirst) {
            openList();
            // These points are never applied, so finding them in the file shows that the save
            // takes the current list and not the kept copy.
            workspace().appendPoint(QStringLiteral("1455."), QStringLiteral("300."));
            workspace().appendPoint(QStringLiteral("2010."), QStringLiteral("975."));
        }
        answerSave(path);
        // Queued in each row, but the question may be asked only where a file already exists, as
        // the check of overwriteQuestions below requires.
        m_services->files->overwriteAnswers.push_back(true);
        QVERIFY(dialogs::savePointList(workspace(), services()));
        QVERIFY(m_services->messages->shown.isEmpty());
        QCOMPARE(m_services->files->overwriteQuestions,
                 existingFile ? QStringList{path} : QStringList());
        QCOMPARE(fileBytes(path), bytes);
        // The save makes no list window of its own.
        QCOMPARE(m_list.exists(), openFirst);
        // ifExists looks without building a window, so the check itself can't create the one it is
        // looking for.
        QCOMPARE(m_list.ifExists() != nullptr && m_list.ifExists()->isVisible(), openFirst);
    }

    void aWriterWritesTheListAsItIsNow_data() {
        // "same" and "append" are commands to the test; other values become the list itself
        // through setPointList.
        QTest::addColumn<QString>("second"); // the list at the second save; "same": unchanged
        QTest::addColumn<QByteArray>("bytes");
        QTest::addRow("the same list again")
            << u"same"_qs << QByteArray("\r\nX,Y\r\n1455.,300.\r\n2010.,975.\r\n\r\n");
        QTest::addRow("a point appended")
            << u"append"_qs << QByteArray("\r\nX,Y\r\n1455.,300.\r\n2010.,975.\r\n7.,8.\r\n\r\n");
        QTest::addRow("a shorter list")
            << u"X,Y\r\n5.,6.\r\n"_qs << QByteArray("\r\nX,Y\r\n5.,6.\r\n\r\n");
        QTest::addRow("an empty list") << QString() << QByteArray("\r\n\r\n");
        // Each fullwidth letter takes three bytes in UTF-8, while the comma and the line breaks
        // stay single ASCII bytes.
        QTest::addRow("Japanese text")
            << u"Ｘ,Ｙ\r\n"_qs << QByteArray("\r\n\xef\xbc\xb8,\xef\xbc\xb9\r\n\r\n");
    }

    // The writer keeps the bytes of the list it last wrote: a second save writes the list as it
    // is then, whole, whether it changed or not (the first file was changed meanwhile).
    void aWriterWritesTheListAsItIsNow() {
        QFETCH(QString, second);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("points.csv"));
        workspace().appendPoint(QStringLiteral("1455."), QStringLiteral("300."));
        workspace().appendPoint(QStringLiteral("2010."), QStringLiteral("975."));
        // One writer has to serve both saves, since the bytes it keeps from the first are what the
        // second is tested against.
        dialogs::PointsFileWriter writer;
        // write returns an error text, so an empty string means success.
        QCOMPARE(writer.write(path, workspace().pointList()), QString());
        // Replaces the saved file behind the writer's back. A writer that skipped an unchanged
        // list, or wrote just the new tail, would leave z bytes in the "same" and "append" rows.
        QVERIFY(writeFile(path, QByteArray(4096, 'z')));
        if (second == u"append") {
            workspace().appendPoint(QStringLiteral("7."), QStringLiteral("8."));
        } else if (second != u"same") {
            workspace().setPointList(second);
        }
        QCOMPARE(writer.write(path, workspace().pointList()), QString());
        QCOMPARE(fileBytes(path), bytes);
    }

    // No to the overwrite question goes back to the save dialog, where the user picks another
    // name or cancels; the file that was there keeps its bytes.
    void overwriteNeedsYes_data() {
        QTest::addColumn<bool>("cancelAfterNo");
        QTest::addRow("No, then another name") << false;
        QTest::addRow("No, then Cancel") << true;
    }

    void overwriteNeedsYes() {
        QFETCH(bool, cancelAfterNo);
        QTemporaryDir dir;
        const QString earlier = dir.filePath(QStringLiteral("earlier.csv"));
        const QString other = dir.filePath(QStringLiteral("other.csv"));
        const QByteArray old("\r\nX,Y\r\n1.,2.\r\n\r\n");
        QVERIFY(writeFile(earlier, old));
        openList();
        workspace().appendPoint(QStringLiteral("1455."), QStringLiteral("300."));
        answerSave(earlier);
        m_services->files->overwriteAnswers.push_back(false);
        // Second in the queue after the earlier name, so it is used once the overwrite question
        // has been answered No.
        answerSave(cancelAfterNo ? std::optional<QString>() : std::optional<QString>(other));

        QCOMPARE(dialogs::savePointList(workspace(), services()), !cancelAfterNo);
        QCOMPARE(m_services->files->overwriteQuestions, QStringList{earlier});
        // The return to the dialog after No happens within a single request to the file service;
        // savePointList doesn't issue a second one.
        QCOMPARE(m_services->files->saveRequests.size(), 1);
        QCOMPARE(fileBytes(earlier), old);
        if (cancelAfterNo) {
            // Cancelling after No ends like cancelling at once: the message about the missing name
            // appears and the save returns false.
            QCOMPARE(m_services->messages->shown.size(), 1);
            QCOMPARE(m_services->messages->shown.first().text,
                     QStringLiteral("名前が入力されていません"));
            QVERIFY(!QFile::exists(other));
        } else {
            QVERIFY(m_services->messages->shown.isEmpty());
            QCOMPARE(fileBytes(other), QByteArray("\r\nX,Y\r\n1455.,300.\r\n\r\n"));
        }
    }

    void noNameSavesNothing_data() {
        // Qt Test stores column values by meta-type, so this column relies on the
        // Q_DECLARE_METATYPE at the top.
        QTest::addColumn<std::optional<QString>>("answer");
        QTest::addRow("cancelled") << std::optional<QString>();
        QTest::addRow("empty name") << std::optional<QString>(QString());
    }

    // A cancelled dialog and an accepted empty name are different answers, but both must lead to
    // the same single message, shown without an icon.
    void noNameSavesNothing() {
        QFETCH(std::optional<QString>, answer);
        answerSave(answer);
        dialogs::savePointList(workspace(), services());
        QCOMPARE(m_services->messages->shown.size(), 1);
        const testing::ShownMessage shown = m_services->messages->shown.first();
        QCOMPARE(shown.text, QStringLiteral("名前が入力されていません"));
        QCOMPARE(shown.icon, platform::MsgIcon::None);
        QCOMPARE(shown.caption, QStringLiteral("Quorvane"));
    }

    void failedSaveIsReportedAndLosesNothing_data() {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::addColumn<QString>("reason"); // the second line, the system's own error text
        // The expected text is taken from the running system, so the check holds whatever language
        // the C library reports errors in.
        QTest::addRow("read-only folder") << true << QString::fromLocal8Bit(std::strerror(EACCES));
        QTest::addRow("folder is a file")
            << false << QString::fromLocal8Bit(std::strerror(ENOTDIR));
    }

    void failedSaveIsReportedAndLosesNothing() {
        QFETCH(bool, readOnlyFolder);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("target"));
        QString path;
        const QByteArray old("old contents\r\n");
        if (readOnlyFolder) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("target")));
            path = folder + QStringLiteral("/points.csv");
            QVERIFY(writeFile(path, old));
            // Read and execute rights stay, so the old file can still be read and the folder
            // entered. The file itself remains writable; what the folder refuses is a new entry,
            // so this row expects a save that has to create a file beside the target before
            // replacing it.
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            // Some users, such as root, aren't held back by folder permissions. The probe detects
            // that, and the rights are restored before the skip because QSKIP leaves the function
            // and the temporary folder must still be removable.
            if (writeFile(folder + QStringLiteral("/probe"), "x")) {
                QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner);
                QSKIP("folder permissions do not stop this user from writing");
            }
        } else {
            // Here "target" is an ordinary file, so a path that runs through it as a folder fails
            // with ENOTDIR.
            QVERIFY(writeFile(folder, old));
            path = folder + QStringLiteral("/points.csv");
        }

        dialogs::PointListWindow &list = openList();
        appendPoints(list, 1, 2);
        answerSave(path);
        dialogs::savePointList(workspace(), services());

        QCOMPARE(m_services->messages->shown.size(), 1);
        const testing::ShownMessage shown = m_services->messages->shown.first();
        // Comparing the first line alone shows whether the message or the system's reason differs
        // when the check of the whole text would fail.
        QCOMPARE(shown.text.section(u'\n', 0, 0), QStringLiteral("ファイルを保存できませんでした"));
        QCOMPARE(shown.text, QStringLiteral("ファイルを保存できませんでした\n") + reason);
        QCOMPARE(shown.icon, platform::MsgIcon::Critical);
        QCOMPARE(shown.caption, QStringLiteral("Quorvane"));
        // In the read-only row this is the save target itself; in the other row it is the file
        // standing in the folder's place. Either one must keep its bytes.
        QCOMPARE(fileBytes(readOnlyFolder ? path : folder), old);
        QCOMPARE(pointText(list), pointLines(1, 2));
        QVERIFY(list.isVisible());
        if (readOnlyFolder) {
            // Write access has to come back before the temporary folder is cleaned up. The listing
            // then shows that the failed save left no partial file next to points.csv.
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
            QCOMPARE(QDir(folder).entryList(QDir::Files),
                     QStringList{QStringLiteral("points.csv")});
        }
    }

    // The function reports through its return value: an error text on failure, empty on success.
    // Both outcomes are tried, so a function that gave the same answer for each path would fail
    // one of the two checks.
    void writePointsFileReportsTheError() {
        QTemporaryDir dir;
        const QString blocker = dir.filePath(QStringLiteral("file"));
        QVERIFY(writeFile(blocker, "x"));
        QVERIFY(!dialogs::writePointsFile(blocker + QStringLiteral("/points.csv"),
                                          workspace().pointList())
                     .isEmpty());
        QVERIFY(dialogs::writePointsFile(dir.filePath(QStringLiteral("ok.csv")),
                                         workspace().pointList())
                    .isEmpty());
    }

private:
    // The lambda reads m_owner, the workspace and the services when a window is built, not when
    // the test object is constructed, so it picks up what the fixture has set up by then. The
    // owner's window becomes the parent of the list window.
    testing::HeldWindow<dialogs::PointListWindow> m_list{
        [this] {
            return new dialogs::PointListWindow(workspace(), services(), &m_owner->window());
        },
        testing::HeldWindow<dialogs::PointListWindow>::Keep};
};

// Supplies main with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(TestPointListWindow)
#include "tst_pointlistwindow.moc"
