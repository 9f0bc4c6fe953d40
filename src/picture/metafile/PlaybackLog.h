// SPDX-License-Identifier: GPL-3.0-or-later
// What the end of one metafile playback tells the picture log: records left unplayed for want
// of a handler, and a spent work budget.
#pragma once

#include "picture/metafile/WorkBudget.h"

#include <QtGlobal>

namespace picture::metafile {

// kind: how the log names the file's kind, e.g. "Windows metafile".
void logPlayback(const char *kind, qsizetype recordsPlayed, qsizetype recordsSkipped,
                 const WorkBudget &budget);

} // namespace picture::metafile
