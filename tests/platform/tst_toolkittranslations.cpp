// SPDX-License-Identifier: GPL-3.0-or-later
// The common dialogs speak the program's language: their buttons and titles come out in
// Japanese whatever the process's locale (the suites run under LC_ALL=C); a locale the toolkit
// has no translation for is refused.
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

    // The program installs the translations without naming a locale, under LC_ALL=C here.
    void japaneseWhateverTheLocale() {
        QCOMPARE(QLocale::system().name(), QStringLiteral("C"));
        QVERIFY(platform::installToolkitTranslations(*qApp));
        QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"),
                 QStringLiteral("キャンセル"));
        QVERIFY(QCoreApplication::translate("QPlatformTheme", "&Yes").startsWith(u"はい"));
        QCOMPARE(QCoreApplication::translate("QFileDialog", "Open"), QStringLiteral("開く"));
    }

    void localeWithoutTranslationIsRefused() {
        QVERIFY(!platform::installToolkitTranslations(*qApp, QLocale::c()));
    }
};

QTEST_MAIN(TestToolkitTranslations)
#include "tst_toolkittranslations.moc"
