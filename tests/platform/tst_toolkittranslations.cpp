// SPDX-License-Identifier: GPL-3.0-or-later
// The common dialogs speak the user's language: with a Japanese locale their buttons and titles
// come out in Japanese, with the C locale they stay as the toolkit has them.
#include "platform/ToolkitTranslations.h"

#include <QApplication>
#include <QTest>

class TestToolkitTranslations : public QObject {
    Q_OBJECT
private slots:
    void japaneseLocaleTranslatesTheDialogs() {
        if (!platform::installToolkitTranslations(*qApp,
                                                  QLocale(QLocale::Japanese, QLocale::Japan))) {
            QSKIP("the toolkit's Japanese translation is not installed");
        }
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                 QStringLiteral("キャンセル"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Open"), QStringLiteral("開く"));
    }

    void localeWithoutTranslationIsRefused() {
        QVERIFY(!platform::installToolkitTranslations(*qApp, QLocale::c()));
    }
};

QTEST_MAIN(TestToolkitTranslations)
#include "tst_toolkittranslations.moc"
