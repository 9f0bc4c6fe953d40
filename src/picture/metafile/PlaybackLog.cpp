// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/metafile/PlaybackLog.h"

#include "picture/PictureLog.h"

namespace picture::metafile {

// Reports one finished playback: skipped records as a debug message, a spent work budget as an
// information message, and nothing at all when neither happened.
void logPlayback(const char *kind, qsizetype recordsPlayed, qsizetype recordsSkipped,
                 const WorkBudget &budget) {
    if (recordsSkipped > 0) {
        qCDebug(pictureLog, "%s: %lld of %lld records skipped", kind, qlonglong(recordsSkipped),
                qlonglong(recordsPlayed));
    }
    if (budget.exhausted()) {
        qCInfo(pictureLog, "%s: work budget spent after %lld records", kind,
               qlonglong(recordsPlayed));
    }
}

} // namespace picture::metafile
