// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: what it shows, where it sits, and the keys that close it.
#include "dialogs/AboutDialog.h"
#include "dialogs/DialogTestSupport.h"
#include "platform/CommandLine.h"
#include "support/FakeServices.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using testing::child;

// Each test gets a fresh, exposed owner window and makes the About box on first use through
// m_about.get(), then reads its child widgets by object name. The content and placement tests
// inspect the box without showing it, the Tab test calls show(), and the key test calls
// showModal(). When the box finishes, m_about lets go of it; cleanup() unloads one that is still
// held.
class TestAboutDialog : public QObject, protected testing::DialogTestFixture {
    Q_OBJECT

private slots:
    void init() {
        startDialogTest();
        m_owner->window().show();
        QVERIFY(QTest::qWaitForWindowExposed(&m_owner->window()));
    }

    void cleanup() { endDialogTest(); }

private:
    // Kept out of the slots sections, because Qt Test runs private slots as tests. endDialogTest()
    // calls this and then flushes deletions, so the box is gone before m_owner takes down the
    // window that is its parent. With no box held, unload() does nothing.
    void endWindows() override { m_about.unload(); }

    // Made for one showing and thrown away when it closes, as the main window does.
    testing::HeldWindow<dialogs::AboutDialog> m_about{
        [this] { return new dialogs::AboutDialog(&m_owner->window()); },
        testing::HeldWindow<dialogs::AboutDialog>::Discard};

private slots:

    void showsTitleVersionAndIcon() {
        dialogs::AboutDialog &about = m_about.get();
        QCOMPARE(about.windowTitle(), QStringLiteral("ﾊﾞｰｼﾞｮﾝ情報 Quorvane"));
        QCOMPARE(child<QLabel>(about, QStringLiteral("titleLabel"))->text(),
                 QStringLiteral("Quorvane"));
        QCOMPARE(child<QLabel>(about, QStringLiteral("versionLabel"))->text(),
                 QStringLiteral("Version 1.2.0"));
        // --version prints the same version: one text for both.
        QCOMPARE(platform::versionText(), QStringLiteral("Quorvane 1.2.0"));
        QLabel *icon = child<QLabel>(about, QStringLiteral("iconLabel"));
        QCOMPARE(icon->pixmap().size(), QSize(32, 32));
        QCOMPARE(icon->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
        QCOMPARE(icon->geometry(), QRect(16, 16, 36, 36));
        QWidget *line = child<QWidget>(about, QStringLiteral("separatorLine"));
        QCOMPARE(line->width(), 204);
        QCOMPARE(line->height(), 2);
        QCOMPARE(line->palette().color(QPalette::Window), QColor(Qt::white));
        QPushButton *ok = child<QPushButton>(about, QStringLiteral("okButton"));
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QVERIFY(ok->isDefault());
    }

    void sitsCentredOnTheMainWindow() {
        dialogs::AboutDialog &about = m_about.get();
        QCOMPARE(about.parentWidget(), &m_owner->window());
        QCOMPARE(about.size(), QSize(290, 116));
        // Both centres are whole pixels, so one rounding step is allowed, but along one axis only:
        // an offset of (1, 0) adds up to 1 and passes, (1, 1) adds up to 2 and fails.
        const QPoint offset =
            about.geometry().center() - m_owner->window().frameGeometry().center();
        QVERIFY2(offset.manhattanLength() <= 1,
                 qPrintable(QStringLiteral("off by %1,%2").arg(offset.x()).arg(offset.y())));
    }

    void tabOrderStartsAtOK() {
        dialogs::AboutDialog &about = m_about.get();
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        QPushButton *ok = child<QPushButton>(about, QStringLiteral("okButton"));
        // Window activation arrives asynchronously, so the focus is polled for before Tab moves it
        // on.
        QTRY_COMPARE(QApplication::focusWidget(), ok);
        QTest::keyClick(ok, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(about, QStringLiteral("iconLabel")));
    }

    void keysCloseTheModalBox_data() {
        QTest::addColumn<int>("key");
        QTest::addRow("Enter") << int(Qt::Key_Return);
        QTest::addRow("keypad Enter") << int(Qt::Key_Enter);
        QTest::addRow("Esc") << int(Qt::Key_Escape);
        QTest::addRow("space on OK") << int(Qt::Key_Space);
    }

    void keysCloseTheModalBox() {
        QFETCH(int, key);
        bool wasModal = false;
        bool stillOpen = false;
        // The box runs its own event loop; the key arrives once it is up.
        QTimer::singleShot(0, this, [&] {
            dialogs::AboutDialog *about = m_about.ifExists();
            if (!about) {
                return;
            }
            wasModal = about->isModal() && QApplication::activeModalWidget() == about;
            QWidget *target = about->focusWidget() ? about->focusWidget() : about;
            QTest::keyClick(target, Qt::Key(key));
            stillOpen = about->isVisible();
            // A box the key left open would keep showModal() waiting, so it is hidden here and the
            // failure is left to the stillOpen check below.
            if (stillOpen) {
                about->hide();
            }
        });
        m_about.get().showModal();
        QVERIFY(wasModal);
        QVERIFY(!stillOpen);
        // unload() clears the held pointer as soon as the finished signal arrives, ahead of the
        // deferred deletion, so this holds without flushing deletes.
        QVERIFY(!m_about.exists());
    }
};

QTEST_MAIN(TestAboutDialog)
#include "tst_aboutdialog.moc"
