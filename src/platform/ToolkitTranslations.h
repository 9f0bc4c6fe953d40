// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit's own texts (the buttons and titles of the common dialogs and message boxes) in
// the user's language, so that a Japanese desktop shows "キャンセル" and "開く" there too.
#pragma once

#include <QLocale>

class QCoreApplication;

namespace platform {

// Loads Qt's translation for the locale and installs it in the application; false when the
// toolkit has none for it (the texts then stay in English).
bool installToolkitTranslations(QCoreApplication &application,
                                const QLocale &locale = QLocale::system());

} // namespace platform
