// SPDX-License-Identifier: GPL-3.0-or-later
// Stands installed Japanese faces in for the Windows face names the captions ask for
// ("ＭＳ Ｐゴシック" and kin), so that no caption is drawn in a face without kana and kanji.
#pragma once

#include <QString>

namespace platform {

// Registers, for every Windows Japanese face name that is not installed itself, the
// installed Japanese faces to use instead, best first. Call once after the application
// object exists and before the first window is built. Where no Japanese face is installed at
// all, says so in one line on standard error, naming the package that brings one.
void installJapaneseFontSubstitutes();

// The installed Japanese Gothic face the interface should use, best first; empty when no
// Japanese face is installed at all.
QString japaneseUiFontFamily();

} // namespace platform
