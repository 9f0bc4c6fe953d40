// The help-contents command with and without a help file.
#include "dialogs/HelpContents.h"
#include "support/FakeServices.h"

#include <QTest>
#include <QWidget>
#include <memory>

class TestHelp : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing::FakeServices> m_services;

private slots:
    void init() { m_services = std::make_unique<testing::FakeServices>(); }
    void cleanup() { m_services.reset(); }

    void noHelpFileIsSaidWithTheMainWindowsCaption_data() {
        QTest::addColumn<QString>("caption");
        QTest::addRow("program title") << QStringLiteral("Quorvane");
        QTest::addRow("other caption") << QStringLiteral("graph.bmp - Quorvane");
    }

    void noHelpFileIsSaidWithTheMainWindowsCaption() {
        QFETCH(QString, caption);
        QWidget mainWindow;
        mainWindow.setWindowTitle(caption);
        dialogs::showHelpContents(&mainWindow, m_services->services);
        QCOMPARE(m_services->messages->shown.size(), 1);
        const testing::ShownMessage shown = m_services->messages->shown.first();
        QCOMPARE(
            shown.text,
            QStringLiteral(
                "ﾍﾙﾌﾟの目次を表示できません。 このﾌﾟﾛｼﾞｪｸﾄに関連付けられたﾍﾙﾌﾟが存在しません。"));
        QCOMPARE(shown.icon, platform::MsgIcon::Information);
        QCOMPARE(shown.caption, caption);
        QVERIFY(m_services->help->requests.isEmpty());
    }

    void aHelpFileIsOpened_data() {
        QTest::addColumn<QString>("error");
        QTest::addRow("opens") << QString();
        QTest::addRow("fails") << QStringLiteral("no viewer for quorvane.hlp");
    }

    void aHelpFileIsOpened() {
        QFETCH(QString, error);
        m_services->help->answer = error;
        QWidget mainWindow;
        dialogs::showHelpContents(&mainWindow, m_services->services,
                                  QStringLiteral("quorvane.hlp"));
        QCOMPARE(m_services->help->requests, QStringList{QStringLiteral("quorvane.hlp")});
        if (error.isEmpty()) {
            QVERIFY(m_services->messages->shown.isEmpty());
        } else {
            QCOMPARE(m_services->messages->shown.size(), 1);
            QCOMPARE(m_services->messages->shown.first().text, error);
            QCOMPARE(m_services->messages->shown.first().icon, platform::MsgIcon::None);
        }
    }
};

QTEST_MAIN(TestHelp)
#include "tst_help.moc"
