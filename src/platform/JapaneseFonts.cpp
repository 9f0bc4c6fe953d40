// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/JapaneseFonts.h"

#include <QFont>
#include <QFontDatabase>
#include <QStringList>
#include <cstdio>

namespace platform {

namespace {

// Proportional Gothic faces, then fixed-pitch ones: "ＭＳ Ｐゴシック" is proportional, so a
// proportional stand-in keeps caption widths closest to what the layouts were made for.
QStringList gothicPreference() {
    return {QStringLiteral("IPAPGothic"),         QStringLiteral("IPAexGothic"),
            QStringLiteral("Noto Sans CJK JP"),   QStringLiteral("Source Han Sans JP"),
            QStringLiteral("VL PGothic"),         QStringLiteral("TakaoPGothic"),
            QStringLiteral("Yu Gothic"),          QStringLiteral("Meiryo"),
            QStringLiteral("IPAGothic"),          QStringLiteral("VL Gothic"),
            QStringLiteral("TakaoGothic"),        QStringLiteral("Noto Sans Mono CJK JP"),
            QStringLiteral("Droid Sans Japanese")};
}

// Fixed-pitch Gothic faces first, for "ＭＳ ゴシック", which is fixed-pitch.
QStringList fixedGothicPreference() {
    return {QStringLiteral("IPAGothic"),   QStringLiteral("Noto Sans Mono CJK JP"),
            QStringLiteral("VL Gothic"),   QStringLiteral("TakaoGothic"),
            QStringLiteral("IPAexGothic"), QStringLiteral("Source Han Code JP")};
}

QStringList minchoPreference() {
    return {QStringLiteral("IPAPMincho"),        QStringLiteral("IPAexMincho"),
            QStringLiteral("Noto Serif CJK JP"), QStringLiteral("Source Han Serif JP"),
            QStringLiteral("TakaoPMincho"),      QStringLiteral("Yu Mincho"),
            QStringLiteral("IPAMincho"),         QStringLiteral("TakaoMincho")};
}

QStringList fixedMinchoPreference() {
    return {QStringLiteral("IPAMincho"), QStringLiteral("TakaoMincho"),
            QStringLiteral("IPAexMincho")};
}

// The installed spelling of family, compared without case as the font database does; empty
// when it is not installed.
QString installedSpelling(const QString &family, const QStringList &installed) {
    for (const QString &name : installed) {
        if (name.compare(family, Qt::CaseInsensitive) == 0) {
            return name;
        }
    }
    return {};
}

// The installed faces of preferred, in its order, each once.
QStringList installedOf(const QStringList &preferred, const QStringList &installed) {
    QStringList result;
    for (const QString &family : preferred) {
        const QString name = installedSpelling(family, installed);
        if (!name.isEmpty() && !result.contains(name)) {
            result.append(name);
        }
    }
    return result;
}

// Faces the font database says cover Japanese but that no list above names, so that a
// machine with some other Japanese face still gets it rather than empty boxes.
QStringList otherJapaneseFaces(const QStringList &known) {
    QStringList result;
    const QStringList japanese = QFontDatabase::families(QFontDatabase::Japanese);
    for (const QString &name : japanese) {
        if (!QFontDatabase::isPrivateFamily(name) && installedSpelling(name, known).isEmpty()) {
            result.append(name);
        }
    }
    return result;
}

// Every caption would be empty boxes: the one hint the user gets. The package is the one the
// program's own Debian package depends on (cmake/Packaging.cmake).
void sayNoJapaneseFace() {
#ifdef Q_OS_WIN
    const char *line = "quorvane: no Japanese font is installed, so every caption shows as empty "
                       "boxes; add the Japanese Supplemental Fonts in Settings > Optional "
                       "features\n";
#else
    const char *line = "quorvane: no Japanese font is installed, so every caption shows as empty "
                       "boxes; install the package fonts-ipafont-gothic (or fonts-noto-cjk)\n";
#endif
    std::fputs(line, stderr);
}

QStringList appended(QStringList first, const QStringList &then) {
    for (const QString &name : then) {
        if (!first.contains(name)) {
            first.append(name);
        }
    }
    return first;
}

} // namespace

void installJapaneseFontSubstitutes() {
    const QStringList installed = QFontDatabase::families();
    const QStringList gothic = installedOf(gothicPreference(), installed);
    const QStringList fixedGothic = installedOf(fixedGothicPreference(), installed);
    const QStringList mincho = installedOf(minchoPreference(), installed);
    const QStringList fixedMincho = installedOf(fixedMinchoPreference(), installed);
    const QStringList others =
        otherJapaneseFaces(appended(appended(gothicPreference(), fixedGothicPreference()),
                                    appended(minchoPreference(), fixedMinchoPreference())));

    // A Mincho caption drawn in a Gothic face still reads; drawn in boxes it does not.
    const QStringList proportionalGothic = appended(appended(gothic, fixedGothic), others);
    const QStringList fixedPitchGothic = appended(appended(fixedGothic, gothic), others);
    const QStringList proportionalMincho =
        appended(appended(mincho, fixedMincho), proportionalGothic);
    const QStringList fixedPitchMincho = appended(appended(fixedMincho, mincho), fixedPitchGothic);
    if (proportionalMincho.isEmpty() && fixedPitchMincho.isEmpty() &&
        QFontDatabase::families(QFontDatabase::Japanese).isEmpty()) {
        sayNoJapaneseFace();
        return;
    }

    // Each face under both of its names: the Japanese one the captions use and the English
    // one other programs' documents use.
    const struct {
        QString japaneseName;
        QString englishName;
        const QStringList &standIns;
    } faces[] = {
        {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"), proportionalGothic},
        {QStringLiteral("ＭＳ ゴシック"), QStringLiteral("MS Gothic"), fixedPitchGothic},
        {QStringLiteral("ＭＳ Ｐ明朝"), QStringLiteral("MS PMincho"), proportionalMincho},
        {QStringLiteral("ＭＳ 明朝"), QStringLiteral("MS Mincho"), fixedPitchMincho},
    };
    for (const auto &face : faces) {
        const QString japanese = installedSpelling(face.japaneseName, installed);
        const QString english = installedSpelling(face.englishName, installed);
        if (!japanese.isEmpty() && !english.isEmpty()) {
            continue;
        }
        // Where the real face is installed under one name (Windows), it is the best match
        // for the other name too.
        QStringList standIns = face.standIns;
        if (!japanese.isEmpty() || !english.isEmpty()) {
            standIns.prepend(japanese.isEmpty() ? english : japanese);
        }
        if (standIns.isEmpty()) {
            continue;
        }
        if (japanese.isEmpty()) {
            QFont::insertSubstitutions(face.japaneseName, standIns);
        }
        if (english.isEmpty()) {
            QFont::insertSubstitutions(face.englishName, standIns);
        }
    }
}

QString japaneseUiFontFamily() {
    const QStringList installed = QFontDatabase::families();
    // Where the face the captions name is installed (Windows), nothing matches them better.
    QString windowsFace = installedSpelling(QStringLiteral("MS PGothic"), installed);
    if (!windowsFace.isEmpty()) {
        return windowsFace;
    }
    const QStringList gothic =
        installedOf(appended(gothicPreference(), fixedGothicPreference()), installed);
    if (!gothic.isEmpty()) {
        return gothic.first();
    }
    const QStringList others =
        otherJapaneseFaces(appended(minchoPreference(), fixedMinchoPreference()));
    return others.isEmpty() ? QString() : others.first();
}

} // namespace platform
