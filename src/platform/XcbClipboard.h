// SPDX-License-Identifier: GPL-3.0-or-later
// The X11 clipboard read through a connection of its own, opened on the paste's worker thread
// for one paste and closed after it: the owner's list of types first, then the data of the most
// wanted one, each answer waited for at most answerMs, a transfer in increments ended at
// maxBytes, and stop abandoning any wait. A silent or slow owner so holds up no window.
#pragma once

#include "picture/PictureLimits.h"
#include "platform/Clipboard.h"

#include <QByteArray>

namespace platform {

// How long the clipboard's owner may take for each of its answers.
constexpr int kClipboardAnswerMs = 2000;

class XcbClipboardService final : public ClipboardService {
public:
    // display as DISPLAY names it; empty for the one DISPLAY names.
    explicit XcbClipboardService(QByteArray display, int answerMs = kClipboardAnswerMs,
                                 qint64 maxBytes = picture::kMaxClipboardPictureBytes);

    bool readsOnWorker() const override { return true; }
    // Nothing when no program owns the clipboard or it offers no picture, NoAnswer when the
    // owner let an answer wait past the limit, TooLarge past maxBytes.
    PastedData read(const std::atomic_bool &stop) const override;

private:
    QByteArray m_display;
    int m_answerMs;
    qint64 m_maxBytes;
};

} // namespace platform
