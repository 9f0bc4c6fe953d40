// SPDX-License-Identifier: GPL-3.0-or-later
// SVG drawings as picture documents: opened and drawn in the render process (by Qt SVG, from a
// copy without external references) at 96 dpi at 100 % and again at any zoom, so lines stay
// sharp.
#pragma once

#include "picture/PictureDocument.h"
#include "picture/PictureRefusal.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <atomic>
#include <optional>

class QMimeData;

namespace picture {

// The clipboard format of an SVG image.
inline QString svgMimeType() {
    return QStringLiteral("image/svg+xml");
}

// True when the bytes begin like an SVG drawing (XML whose first element is <svg>) or like a
// compressed one (gzip); cheap, for telling kinds apart by content.
bool looksLikeSvg(QByteArrayView bytes);

// The drawing, or null and the refusal with its reason in refused (TooLarge when it passes the
// size limits). Its natural size comes from the width and height of its <svg> element in px,
// pt, pc, mm, cm or in (a bare number is px), or from its viewBox where they are missing or
// relative; references to other files are left out, never followed. A stopped load is refused.
PictureDocumentPtr loadSvgDocument(const QByteArray &bytes,
                                   std::optional<PictureRefused> *refused = nullptr,
                                   const std::atomic_bool *stop = nullptr);

// The SVG image on the clipboard (svgMimeType()) as a drawing, taken as it is; null and no
// refusal when the clipboard holds none, null with a refusal when it is unreadable.
PictureDocumentPtr loadSvgFromMimeData(const QMimeData &data,
                                       std::optional<PictureRefused> *refused = nullptr);

} // namespace picture
