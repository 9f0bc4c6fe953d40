// SPDX-License-Identifier: GPL-3.0-or-later
// Why a picture was not loaded, as every loader reports it, and the one message the user is
// shown for each reason.
#pragma once

#include <QString>
#include <optional>

namespace picture {

enum class PictureRefusal {
    NotThisKind, // the bytes are not a picture of the kind asked for
    Malformed,   // the kind is recognised but its content is inconsistent or cut short
    Empty,       // nothing to draw, or no size to show it at
    TooLarge,    // the picture passes the size limits of PictureLimits.h
    TooComplex,  // drawing it needs more work than one load may do
};

// The message shown for a refused picture: too large for TooLarge, unreadable otherwise.
QString refusalMessage(PictureRefusal refusal);
// The same for a load result's refusal; empty when there is none.
QString refusalMessage(std::optional<PictureRefusal> refusal);

// A short English name of the refusal, for logs and test output.
const char *refusalName(PictureRefusal refusal);

// A loader's refusal with its own short English reason, for the log and for tests.
struct PictureRefused {
    PictureRefusal refusal = PictureRefusal::Malformed;
    QString reason;
};

// Past the size limits, with the reason "too large".
PictureRefused refusedAsTooLarge();

QString pictureLoadErrorText();     // "ピクチャを読み込めません"
QString pictureTooLargeErrorText(); // "ピクチャが大きすぎて読み込めません"

} // namespace picture
