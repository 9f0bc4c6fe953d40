// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit's own texts (the buttons and titles of the common dialogs and message boxes) in
// the program's language: the interface is Japanese under every locale, so the file dialog and
// the Yes/No questions show "キャンセル", "開く" and "はい" under LANG=C or de_DE as well.
#pragma once

#include <QLocale>

class QCoreApplication;

namespace platform {

// Loads Qt's translation for the locale (Japanese unless told) and installs it in the
// application; false when the toolkit has none for it (the texts then stay in English).
bool installToolkitTranslations(QCoreApplication &application,
                                const QLocale &locale = QLocale(QLocale::Japanese, QLocale::Japan));

} // namespace platform
