// The point list window and its comma-separated file: appended points, Apply, OK and Cancel,
// and the bytes the save command writes, also when it cannot.
#include "dialogs/DialogTestSupport.h"
#include "dialogs/PointListSave.h"
#include "dialogs/frmText.h"
#include "model/SettingSlots.h"
#include "support/FakeServices.h"

#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using testing::child;

// Lets a data column carry an optional string through QVariant, as noNameSavesNothing needs. The
// macro has to stand outside any namespace.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A file that cannot be opened gives a marker text, so a comparison tells a missing file from an
// empty one.
QByteArray fileBytes(const QString &path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray("<unreadable>");
    }
    return file.readAll();
}

// Replaces whatever the file held and succeeds only if all bytes were taken. The failed-save test
// also uses it to probe whether a folder can be written to.
bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace

// The tests work on the shared frmText instance and watch three places: the text box, the applied
// copy in setting slot 100, and the file that savePointList() writes. Apply and OK move the text
// into the slot, and Cancel brings the slot's text back. File dialogs and messages are fakes from
// the fixture: an answer is queued before the save, and requests and messages are read after it.
class TestPointList : public QObject, protected testing::DialogTestFixture {
    Q_OBJECT

private:
    frmText &openList() {
        frmText &list = frmText::instance().get();
        list.show();
        return list;
    }
    QPlainTextEdit *textBox(frmText &list) {
        return child<QPlainTextEdit>(list, QStringLiteral("Text1"));
    }
    QPushButton *button(frmText &list, const char *name) {
        return child<QPushButton>(list, QString::fromLatin1(name));
    }
    void click(frmText &list, const char *name) {
        QTest::mouseClick(button(list, name), Qt::LeftButton);
    }
    // Point i has X "i." and Y ten times that, so appendPoints(list, 4, 2) adds "4.,40." and
    // "5.,50.". pointLines() builds the same lines for the expected text.
    void appendPoints(frmText &list, int first, int count) {
        for (int i = first; i < first + count; ++i) {
            list.appendPoint(QString::number(i) + u'.', QString::number(i * 10) + u'.');
        }
    }
    // The list of points first .. first + count - 1 below the header, as appendPoints makes it.
    static QString pointLines(int first, int count) {
        QString text = QStringLiteral("X,Y\r\n");
        for (int i = first; i < first + count; ++i) {
            text += QString::number(i) + u'.' + u',' + QString::number(i * 10) + u'.' +
                    QStringLiteral("\r\n");
        }
        return text;
    }
    // Deferred deletes normally wait for the event loop. Sending them here makes sure an unloaded
    // window is gone, so the next openList() has to start from the kept copy and not from an old
    // text box.
    void reopen() {
        frmText::instance().unload();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Answers queue up, so this has to run before savePointList(). An empty optional stands for a
    // cancelled dialog.
    void answerSave(const std::optional<QString> &answer) {
        m_services->files->saveAnswers.push_back(answer);
    }

private slots:
    void init() {
        startDialogTest();
        m_owner->window().show();
    }

    void cleanup() { endDialogTest(); }

    void opensWithTheKeptCopy() {
        frmText &list = openList();
        QCOMPARE(list.windowTitle(), QStringLiteral("XY入力"));
        QCOMPARE(list.parentWidget(), &m_owner->window());
        QCOMPARE(list.size(), QSize(317, 263));
        // The text box separates lines with a bare line feed, while pointText() gives the same
        // list with CR LF, the form that is kept and saved.
        QCOMPARE(textBox(list)->toPlainText(), QStringLiteral("X,Y\n"));
        QCOMPARE(list.pointText(), QStringLiteral("X,Y\r\n"));
        QCOMPARE(textBox(list)->lineWrapMode(), QPlainTextEdit::NoWrap);
        QCOMPARE(textBox(list)->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
        QCOMPARE(textBox(list)->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }

    void appendedPointsEndTheList() {
        frmText &list = openList();
        // Applying first turns the button off, so the later check proves that the appended points
        // turned it on again.
        click(list, "cmdset");
        QVERIFY(!button(list, "cmdset")->isEnabled());
        list.appendPoint(QStringLiteral("1455."), QStringLiteral("300."));
        list.appendPoint(QStringLiteral("2010."), QStringLiteral("975."));
        QCOMPARE(list.pointText(), QStringLiteral("X,Y\r\n1455.,300.\r\n2010.,975.\r\n"));
        QVERIFY(button(list, "cmdset")->isEnabled());
        QVERIFY(textBox(list)->textCursor().atEnd());
    }

    void typingEnablesApplyAndKeepsTheCaretAtTheEnd() {
        frmText &list = openList();
        appendPoints(list, 1, 2);
        click(list, "cmdset");
        QPlainTextEdit *text = textBox(list);
        QTextCursor start = text->textCursor();
        // The caret is moved away from the end on purpose. The typed z must land at the start of
        // the list, before "X,Y", while the caret is at the end afterwards.
        start.movePosition(QTextCursor::Start);
        text->setTextCursor(start);
        QTest::keyClick(text, Qt::Key_Z);
        QVERIFY(button(list, "cmdset")->isEnabled());
        QVERIFY(text->textCursor().atEnd());
        QCOMPARE(list.pointText(), QStringLiteral("z") + pointLines(1, 2));
    }

    void applyThenCancelKeepsTheAppliedPoints() {
        frmText &list = openList();
        appendPoints(list, 1, 3);
        click(list, "cmdset");
        QCOMPARE(mdlset::settingSlots()[100], pointLines(1, 3));
        // Points 4 and 5 come after Apply, so Cancel drops them and leaves 1 to 3.
        appendPoints(list, 4, 2);
        click(list, "cmdcancel");
        QVERIFY(!list.isVisible());
        QCOMPARE(list.pointText(), pointLines(1, 3));

        // A hidden window could still hold the right text by itself; a new one shows that the
        // points came back from the kept copy.
        reopen();
        QCOMPARE(openList().pointText(), pointLines(1, 3));
    }

    void cancelWithoutApplyDropsThePoints() {
        frmText &list = openList();
        appendPoints(list, 1, 3);
        click(list, "cmdcancel");
        QVERIFY(!list.isVisible());
        QCOMPARE(list.pointText(), QStringLiteral("X,Y\r\n"));
    }

    // OK keeps the points collected since the last Apply: leaving with OK must not lose them.
    void okKeepsThePoints() {
        frmText &list = openList();
        appendPoints(list, 1, 3);
        click(list, "cmdOK");
        QVERIFY(!list.isVisible());
        // OK has to fill the slot as Apply does, although Apply was never clicked here.
        QCOMPARE(mdlset::settingSlots()[100], pointLines(1, 3));
        QCOMPARE(openList().pointText(), pointLines(1, 3));
        // And a later Cancel goes back to what OK kept.
        appendPoints(list, 4, 1);
        click(list, "cmdcancel");
        QCOMPARE(list.pointText(), pointLines(1, 3));

        reopen();
        QCOMPARE(openList().pointText(), pointLines(1, 3));
    }

    void escAndEnterBelongToTheTextBox() {
        frmText &list = openList();
        QPlainTextEdit *text = textBox(list);
        // Esc goes to the text box, the widget that has the focus when a user types, and must not
        // hide the window.
        QTest::keyClick(text, Qt::Key_Escape);
        QVERIFY(list.isVisible());
        QTest::keyClicks(text, QStringLiteral("1,2"));
        QTest::keyClick(text, Qt::Key_Return);
        QVERIFY(list.isVisible());
        // The keys land after the header, where the caret stands on opening, and Return adds a
        // line break. Typing alone leaves the slot at its header line.
        QCOMPARE(list.pointText(), QStringLiteral("X,Y\r\n1,2\r\n"));
        QCOMPARE(mdlset::settingSlots()[100], QStringLiteral("X,Y\r\n"));
    }

    // A no-break space (AltGr+Space on many keyboards, or pasted) is text like any other: the
    // kept copy and the saved file hold it as typed, not as a plain space.
    void typedTextIsKeptAndSavedAsTyped() {
        frmText &list = openList();
        QPlainTextEdit *text = textBox(list);
        const QString typed = QStringLiteral("1") + QChar(QChar::Nbsp) + QStringLiteral("2");
        for (const QChar ch : typed) {
            // The character travels as the event's text with no key code of its own, so the
            // no-break space reaches the text box unchanged.
            QTest::sendKeyEvent(QTest::Click, text, Qt::Key_unknown, QString(ch), Qt::NoModifier);
        }
        click(list, "cmdset");
        QCOMPARE(mdlset::settingSlots()[100], QStringLiteral("X,Y\r\n") + typed);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("points.csv"));
        answerSave(path);
        dialogs::savePointList();
        // The file has a line break before and after the list, and the no-break space is the UTF-8
        // pair C2 A0. The literal is split because a hex escape takes in all hex digits that
        // follow, and the 2 would become part of it.
        QCOMPARE(fileBytes(path), QByteArray("\r\nX,Y\r\n1\xc2\xa0"
                                             "2\r\n"));
    }

    void saveAsksWithTheSaveDialog() {
        QTemporaryDir dir;
        answerSave(dir.filePath(QStringLiteral("points.csv")));
        dialogs::savePointList();
        // One request means that the user was asked once. An answer with a name must not bring up
        // a message either.
        QCOMPARE(m_services->files->saveRequests.size(), 1);
        const platform::FileDialogRequest request = m_services->files->saveRequests.first();
        QCOMPARE(request.title, QStringLiteral("保存"));
        QCOMPARE(request.fileName, QString());
        QCOMPARE(request.filter,
                 QStringLiteral("データーファイル(*.csv)|*.csv|すべてのファイル(*.*)|*.*"));
        QCOMPARE(request.filterIndex, 1);
        QCOMPARE(request.flags, 12);
        QVERIFY(m_services->messages->shown.isEmpty());
    }

    void saveWritesTheWindowsText_data() {
        QTest::addColumn<bool>("openFirst");
        QTest::addColumn<bool>("existingFile");
        QTest::addColumn<QByteArray>("bytes");
        // Without any points the file still holds the header: a line break, "X,Y" with its own
        // line break, and a closing one.
        QTest::addRow("list never opened") << false << false << QByteArray("\r\nX,Y\r\n\r\n");
        QTest::addRow("two unapplied points")
            << true << false << QByteArray("\r\nX,Y\r\n1455.,300.\r\n2010.,975.\r\n\r\n");
        QTest::addRow("replaces an existing file")
            << true << true << QByteArray("\r\nX,Y\r\n1455.,300.\r\n2010.,975.\r\n\r\n");
    }

    void saveWritesTheWindowsText() {
        QFETCH(bool, openFirst);
        QFETCH(bool, existingFile);
        QFETCH(QByteArray, bytes);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("points.csv"));
        if (existingFile) {
            // The old content is far longer than the new text, so a save that failed to shorten
            // the file would leave a tail of z behind.
            QVERIFY(writeFile(path, QByteArray(4096, 'z')));
        }
        // When the list was never opened, the save has to get at the text by itself.
        if (openFirst) {
            frmText &list = openList();
            list.appendPoint(QStringLiteral("1455."), QStringLiteral("300."));
            list.appendPoint(QStringLiteral("2010."), QStringLiteral("975."));
        }
        answerSave(path);
        dialogs::savePointList();
        QVERIFY(m_services->messages->shown.isEmpty());
        QCOMPARE(fileBytes(path), bytes);
        // A list loaded only for the save stays hidden.
        QCOMPARE(frmText::instance().isVisible(), openFirst);
    }

    void noNameSavesNothing_data() {
        QTest::addColumn<std::optional<QString>>("answer");
        // A cancelled dialog and an accepted one with an empty name are different values but must
        // end in the same message.
        QTest::addRow("cancelled") << std::optional<QString>();
        QTest::addRow("empty name") << std::optional<QString>(QString());
    }

    void noNameSavesNothing() {
        QFETCH(std::optional<QString>, answer);
        answerSave(answer);
        dialogs::savePointList();
        QCOMPARE(m_services->messages->shown.size(), 1);
        const testing::ShownMessage shown = m_services->messages->shown.first();
        QCOMPARE(shown.text, QStringLiteral("名前が入力されていません"));
        QCOMPARE(shown.icon, platform::MsgIcon::None);
        QCOMPARE(shown.caption, QStringLiteral("Quorvane"));
    }

    void failedSaveIsReportedAndLosesNothing_data() {
        QTest::addColumn<bool>("readOnlyFolder");
        QTest::addRow("read-only folder") << true;
        QTest::addRow("folder is a file") << false;
    }

    void failedSaveIsReportedAndLosesNothing() {
        QFETCH(bool, readOnlyFolder);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("target"));
        QString path;
        const QByteArray old("old contents\r\n");
        if (readOnlyFolder) {
            QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("target")));
            path = folder + QStringLiteral("/points.csv");
            QVERIFY(writeFile(path, old));
            // On Unix this forbids new names in the folder but not writing into points.csv itself.
            // The failure expected below therefore depends on a save that first makes another file
            // beside the old one.
            QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            // Some users, such as root, are not bound by folder permissions. The probe finds that
            // out, and write access is given back before skipping so that the temporary folder can
            // be removed.
            if (writeFile(folder + QStringLiteral("/probe"), "x")) {
                QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                  QFileDevice::ExeOwner);
                QSKIP("folder permissions do not stop this user from writing");
            }
        } else {
            // Here a plain file stands where the folder should be, so no path below it can be
            // opened, whatever the user's rights.
            QVERIFY(writeFile(folder, old));
            path = folder + QStringLiteral("/points.csv");
        }

        frmText &list = openList();
        appendPoints(list, 1, 2);
        answerSave(path);
        dialogs::savePointList();

        QCOMPARE(m_services->messages->shown.size(), 1);
        const testing::ShownMessage shown = m_services->messages->shown.first();
        QCOMPARE(shown.text, QStringLiteral("ファイルを保存できませんでした"));
        QCOMPARE(shown.icon, platform::MsgIcon::Critical);
        QCOMPARE(shown.caption, QStringLiteral("Quorvane"));
        // The old bytes sit in points.csv in the first case and in the file posing as the folder
        // in the second.
        QCOMPARE(fileBytes(readOnlyFolder ? path : folder), old);
        QCOMPARE(list.pointText(), pointLines(1, 2));
        QVERIFY(list.isVisible());
        if (readOnlyFolder) {
            // Write access comes back before the temporary folder is removed. The listing then
            // shows that the failed save left no half-written file next to the old one.
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                              QFileDevice::ExeOwner);
            QCOMPARE(QDir(folder).entryList(QDir::Files),
                     QStringList{QStringLiteral("points.csv")});
        }
    }

    void writePointsFileReportsTheError() {
        QTemporaryDir dir;
        const QString blocker = dir.filePath(QStringLiteral("file"));
        QVERIFY(writeFile(blocker, "x"));
        // The function returns the error as text, and an empty string means success.
        QVERIFY(!dialogs::WritePointsFile(blocker + QStringLiteral("/points.csv")).isEmpty());
        QVERIFY(dialogs::WritePointsFile(dir.filePath(QStringLiteral("ok.csv"))).isEmpty());
    }
};

QTEST_MAIN(TestPointList)
#include "tst_pointlist.moc"
