// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/PictureRefusal.h"

namespace picture {

// Turns refusal reasons into the text a user sees and the short English names used in logs. Only
// TooLarge has a message of its own; the other reasons share the general load error. The overload
// for an optional refusal forwards here, and gives an empty string when there is none. The
// switches have no default, so a compiler can warn when a new reason is not handled.
QString refusalMessage(PictureRefusal refusal) {
    switch (refusal) {
    case PictureRefusal::TooLarge:
        return pictureTooLargeErrorText();
    case PictureRefusal::NotThisKind:
    case PictureRefusal::Malformed:
    case PictureRefusal::Empty:
    case PictureRefusal::TooComplex:
        break;
    }
    return pictureLoadErrorText();
}

QString refusalMessage(std::optional<PictureRefusal> refusal) {
    return refusal ? refusalMessage(*refusal) : QString();
}

const char *refusalName(PictureRefusal refusal) {
    switch (refusal) {
    case PictureRefusal::NotThisKind:
        return "not this kind";
    case PictureRefusal::Malformed:
        return "malformed";
    case PictureRefusal::Empty:
        return "empty";
    case PictureRefusal::TooLarge:
        return "too large";
    case PictureRefusal::TooComplex:
        return "too complex";
    }
    // Reached only by a value outside the enumerators.
    return "unknown";
}

PictureRefused refusedAsTooLarge() {
    return PictureRefused{PictureRefusal::TooLarge, QStringLiteral("too large")};
}

QString pictureLoadErrorText() {
    return QStringLiteral("ピクチャを読み込めません");
}

QString pictureTooLargeErrorText() {
    return QStringLiteral("ピクチャが大きすぎて読み込めません");
}

} // namespace picture
