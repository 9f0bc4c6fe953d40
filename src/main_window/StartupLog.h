// SPDX-License-Identifier: GPL-3.0-or-later
// The logging category "quorvane.startup": one line when the first picture is painted, with
// the monotonic clock's time in nanoseconds, so a benchmark outside can tell when the picture
// named at launch showed. Off unless QT_LOGGING_RULES turns on "quorvane.startup.info".
#pragma once

#include <QLoggingCategory>

Q_DECLARE_LOGGING_CATEGORY(startupLog)

// Logs the line above; the caller says it once, on its first painted picture.
void logPictureShown();
