// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows Japanese face names the captions ask for land on an installed Japanese face
// that has glyphs for the captions, so no caption shows empty boxes.
#include "platform/JapaneseFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontInfo>
#include <QRawFont>
#include <QTest>

namespace {

// Captions of the program: half-width katakana, kanji, hiragana and full-width forms.
QStringList captions() {
    return {QStringLiteral("ﾌｧｲﾙ(&F)"), QStringLiteral("座標"), QStringLiteral("ＸＹ座標入力"),
            QStringLiteral("対数で０は受け付けません"),
            QStringLiteral("すべてのピクチャーファイル(*.*)")};
}

// The first code point of text the font has no glyph for, or 0 when it has them all.
char32_t firstMissing(const QFont &font, const QString &text) {
    // QRawFont answers for a single physical face, so a glyph that text drawing would borrow from
    // some other face does not count here.
    const QRawFont raw = QRawFont::fromFont(font, QFontDatabase::Japanese);
    // Whole code points rather than UTF-16 units, so a character stored as a surrogate pair is
    // looked up once.
    const QList<uint> codePoints = text.toUcs4();
    for (const uint codePoint : codePoints) {
        // An invalid raw font counts as having no glyphs: the text's first character is then
        // reported.
        if (!raw.isValid() || !raw.supportsCharacter(codePoint)) {
            return codePoint;
        }
    }
    return 0;
}

bool isMinchoName(const QString &family) {
    // Accepts the romanized and the Japanese spelling, since a family may be listed under either.
    return family.contains(QStringLiteral("Mincho"), Qt::CaseInsensitive) ||
           family.contains(QStringLiteral("Serif"), Qt::CaseInsensitive) ||
           family.contains(QStringLiteral("明朝"));
}

} // namespace

class TestJapaneseFonts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // A skip inside initTestCase skips every test of the class.
        if (QFontDatabase::families(QFontDatabase::Japanese).isEmpty()) {
            QSKIP("no Japanese face is installed on this machine");
        }
        // Done once, before any test builds a font by its Windows name.
        platform::installJapaneseFontSubstitutes();
    }

    void uiFamilyIsAnInstalledJapaneseGothic() {
        const QString family = platform::japaneseUiFontFamily();
        QVERIFY(!family.isEmpty());
        QVERIFY2(QFontDatabase::families(QFontDatabase::Japanese).contains(family),
                 qPrintable(family));
        QVERIFY2(!isMinchoName(family), qPrintable(family));
    }

    void captionFaceResolvesToTheUiFamily() {
        // QFontInfo reports the face the font resolved to, whereas QFont::family() would only
        // repeat the name asked for.
        const QFontInfo info(QFont(QStringLiteral("ＭＳ Ｐゴシック")));
        QCOMPARE(info.family(), platform::japaneseUiFontFamily());
        const QFontInfo english(QFont(QStringLiteral("MS PGothic")));
        QCOMPARE(english.family(), platform::japaneseUiFontFamily());
    }

    void windowsFacesHaveTheCaptionGlyphs_data() {
        QTest::addColumn<QString>("windowsName");
        // The full-width Japanese spelling and the ASCII one are different strings to the font
        // lookup, so both have rows.
        QTest::addRow("MS P Gothic, Japanese name") << QStringLiteral("ＭＳ Ｐゴシック");
        QTest::addRow("MS P Gothic") << QStringLiteral("MS PGothic");
        QTest::addRow("MS Gothic, Japanese name") << QStringLiteral("ＭＳ ゴシック");
        QTest::addRow("MS Gothic") << QStringLiteral("MS Gothic");
        QTest::addRow("MS P Mincho, Japanese name") << QStringLiteral("ＭＳ Ｐ明朝");
        QTest::addRow("MS Mincho, Japanese name") << QStringLiteral("ＭＳ 明朝");
    }

    void windowsFacesHaveTheCaptionGlyphs() {
        QFETCH(QString, windowsName);
        const QFont font(windowsName);
        const QString resolved = QFontInfo(font).family();
        QVERIFY2(QFontDatabase::families(QFontDatabase::Japanese).contains(resolved),
                 qPrintable(resolved));
        const QStringList texts = captions();
        for (const QString &caption : texts) {
            const char32_t missing = firstMissing(font, caption);
            // The code point is padded to four hex digits: 0x26, the ampersand, prints as U+0026.
            QVERIFY2(missing == 0, qPrintable(QStringLiteral("%1 has no glyph for U+%2 of %3")
                                                  .arg(resolved)
                                                  .arg(uint(missing), 4, 16, QLatin1Char('0'))
                                                  .arg(caption)));
        }
    }

    void minchoNamesPreferAMinchoFace() {
        const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
        bool minchoInstalled = false;
        for (const QString &family : japanese) {
            minchoInstalled = minchoInstalled || isMinchoName(family);
        }
        // Without such a face the Mincho names have to land on some other Japanese face, and the
        // glyph test already covers that.
        if (!minchoInstalled) {
            QSKIP("no Japanese Mincho face is installed on this machine");
        }
        const QString proportional = QFontInfo(QFont(QStringLiteral("ＭＳ Ｐ明朝"))).family();
        QVERIFY2(isMinchoName(proportional), qPrintable(proportional));
        const QString fixed = QFontInfo(QFont(QStringLiteral("ＭＳ 明朝"))).family();
        QVERIFY2(isMinchoName(fixed), qPrintable(fixed));
        // The check in the other direction: substitutes that sent every Windows name to a Mincho
        // face would pass the two checks before this one.
        const QString gothic = QFontInfo(QFont(QStringLiteral("ＭＳ ゴシック"))).family();
        QVERIFY2(!isMinchoName(gothic), qPrintable(gothic));
    }
};

QTEST_MAIN(TestJapaneseFonts)
#include "tst_japanesefonts.moc"
