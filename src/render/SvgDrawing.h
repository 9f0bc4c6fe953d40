// SPDX-License-Identifier: GPL-3.0-or-later
// SVG drawings through Qt SVG, in the render process: drawn from a copy without external
// references, at 96 dpi at 100 % and again at any zoom, so lines stay sharp.
#pragma once

#include "picture/PictureDocument.h"
#include "picture/PictureRefusal.h"
#include "render/VectorDrawing.h"

#include <QByteArray>
#include <optional>

namespace render {

// The drawing, or null and the refusal with its reason in refused (TooLarge when it passes the
// size limits). Its natural size comes from the width and height of its <svg> element in px,
// pt, pc, mm, cm or in (a bare number is px), or from its viewBox where they are missing or
// relative; references to other files are left out, never followed.
VectorDrawingPtr loadSvgDrawing(const QByteArray &bytes,
                                std::optional<picture::PictureRefused> *refused = nullptr);

// The same drawing as a document in this process, its 100 % image drawn.
picture::PictureDocumentPtr
loadSvgDocument(const QByteArray &bytes, std::optional<picture::PictureRefused> *refused = nullptr);

} // namespace render
