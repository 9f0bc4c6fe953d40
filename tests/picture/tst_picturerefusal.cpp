// SPDX-License-Identifier: GPL-3.0-or-later
// A refused picture: the message the user is shown for each reason, and the picture logging
// category, quiet unless its rules turn it on.
#include "picture/PictureLoader.h"
#include "picture/PictureLog.h"
#include "picture/PictureRefusal.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTest>

using picture::PictureRefusal;

// Checks what a refusal turns into: a text for the user and, when logging is on, a line in the
// picture category. The loading tests pass bad bytes to picture::loadPictureBytes and look at the
// returned refusal and at what was logged. Filter rules and the message handler belong to the
// whole process, so a test that changes either has to put it back for the tests after it.
Q_DECLARE_METATYPE(PictureRefusal)

namespace {

// Global because a Qt message handler is a plain function pointer and cannot capture a local list.
QStringList g_pictureMessages;

void notePictureMessage(QtMsgType, const QMessageLogContext &context, const QString &text) {
    // Messages of other categories are dropped while this handler is installed. qstrcmp also copes
    // with a null category.
    if (qstrcmp(context.category, "quorvane.picture") == 0) {
        g_pictureMessages.append(text);
    }
}

} // namespace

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
        // Only too large has its own text; too complex shares the general one.
        QTest::addRow("too complex") << PictureRefusal::TooComplex << unreadable;
    }

    void messageFollowsTheRefusal() {
        QFETCH(PictureRefusal, refusal);
        QFETCH(QString, message);
        QCOMPARE(picture::refusalMessage(refusal), message);
        // The overload taking an optional must give the same text as the plain one.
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
        // Quiet means below warning level: warnings pass without any rule.
        QVERIFY(picture::pictureLog().isWarningEnabled());
        QLoggingCategory::setFilterRules(QStringLiteral("quorvane.picture.debug=true"));
        QVERIFY(picture::pictureLog().isDebugEnabled());
        // Each call replaces the earlier rules, so an empty string brings the defaults back.
        QLoggingCategory::setFilterRules(QString());
        QVERIFY(!picture::pictureLog().isDebugEnabled());
    }

    void refusedLoadIsLoggedWithItsReason_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<PictureRefusal>("refusal");
        QTest::addColumn<QString>("logged");
        QTest::addRow("no bytes") << QByteArray() << PictureRefusal::Empty
                                  << QStringLiteral("refused: empty - no bytes");
        QTest::addRow("unknown kind") << QByteArray("plain words") << PictureRefusal::NotThisKind
                                      << QStringLiteral("refused: not this kind - no known kind");
        // With a height of 10 the area is tiny, so it is the length of one side that gets this
        // refused.
        QTest::addRow("svg past the limit")
            << QByteArray("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16385\" "
                          "height=\"10\"/>")
            << PictureRefusal::TooLarge << QStringLiteral("refused: too large - too large");
        // These eight bytes are the PNG signature alone: enough to be known as a PNG, so the
        // reason is malformed and not an unknown kind. The text after the dash is left open.
        QTest::addRow("png cut short")
            << QByteArray("\x89PNG\r\n\x1a\n", 8) << PictureRefusal::Malformed
            << QStringLiteral("refused: malformed - ");
    }

    void refusedLoadIsLoggedWithItsReason() {
        QFETCH(QByteArray, bytes);
        QFETCH(PictureRefusal, refusal);
        QFETCH(QString, logged);
        QLoggingCategory::setFilterRules(QStringLiteral("quorvane.picture.info=true"));
        // Must come before the load. The test fails if no matching message arrives, and the
        // pattern is tied only to the start, so further detail may follow.
        QTest::ignoreMessage(
            QtInfoMsg, QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(logged)));
        const picture::PictureLoadResult result = picture::loadPictureBytes(bytes);
        QLoggingCategory::setFilterRules(QString());
        QCOMPARE(result.refusal, std::optional<PictureRefusal>(refusal));
    }

    void refusedLoadIsQuietByDefault() {
        g_pictureMessages.clear();
        const QtMessageHandler previous = qInstallMessageHandler(notePictureMessage);
        const picture::PictureLoadResult result = picture::loadPictureBytes("plain words");
        // Restored before the checks, because a failing check returns from the function at once
        // and would leave the handler in place.
        qInstallMessageHandler(previous);
        // Shows that there was a refusal to log, so the empty list below means silence.
        QVERIFY(result.refusal.has_value());
        QCOMPARE(g_pictureMessages, QStringList());
    }
};

// Runs on a core application, so no display is needed.
QTEST_GUILESS_MAIN(PictureRefusalTest)
#include "tst_picturerefusal.moc"
