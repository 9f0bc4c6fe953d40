// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/StartupLog.h"

#include <QDeadlineTimer>

Q_LOGGING_CATEGORY(startupLog, "quorvane.startup", QtWarningMsg)

void logPictureShown() {
    // QDeadlineTimer's precise clock is CLOCK_MONOTONIC, the clock the benchmark launches by.
    qCInfo(startupLog, "picture shown %lld",
           static_cast<long long>(QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs()));
}
