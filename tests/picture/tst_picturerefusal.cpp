// SPDX-License-Identifier: GPL-3.0-or-later
// A refused picture: the message the user is shown for each reason, and the picture logging
// category, quiet unless its rules turn it on.
#include "picture/PictureLog.h"
#include "picture/PictureRefusal.h"

#include <QLoggingCategory>
#include <QTest>

using picture::PictureRefusal;

Q_DECLARE_METATYPE(PictureRefusal)

class PictureRefusalTest : public QObject {
    Q_OBJECT

private slots:
    void messageFollowsTheRefusal_data() {
        QTest::addColumn<PictureRefusal>("refusal");
        QTest::addColumn<QString>("message");
        const QString unreadable = QStringLiteral("ピクチャを読み込めません");
        const QString tooLarge = QStringLiteral("ピクチャが大きすぎて読み込めません");
        QTest::addRow("not this kind") << PictureRefusal::NotThisKind << unreadable;
        QTest::addRow("malformed") << PictureRefusal::Malformed << unreadable;
        QTest::addRow("empty") << PictureRefusal::Empty << unreadable;
        QTest::addRow("too large") << PictureRefusal::TooLarge << tooLarge;
        QTest::addRow("too complex") << PictureRefusal::TooComplex << unreadable;
    }

    void messageFollowsTheRefusal() {
        QFETCH(PictureRefusal, refusal);
        QFETCH(QString, message);
        QCOMPARE(picture::refusalMessage(refusal), message);
        QCOMPARE(picture::refusalMessage(std::optional<PictureRefusal>(refusal)), message);
    }

    void noRefusalHasNoMessage() {
        QVERIFY(picture::refusalMessage(std::optional<PictureRefusal>()).isEmpty());
    }

    void categoryIsQuietUntilItsRulesSayOtherwise() {
        QCOMPARE(QLatin1String(picture::pictureLog().categoryName()),
                 QLatin1String("quorvane.picture"));
        QVERIFY(!picture::pictureLog().isDebugEnabled());
        QVERIFY(!picture::pictureLog().isInfoEnabled());
        QVERIFY(picture::pictureLog().isWarningEnabled());
        QLoggingCategory::setFilterRules(QStringLiteral("quorvane.picture.debug=true"));
        QVERIFY(picture::pictureLog().isDebugEnabled());
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(!picture::pictureLog().isDebugEnabled());
    }
};

QTEST_GUILESS_MAIN(PictureRefusalTest)
#include "tst_picturerefusal.moc"
