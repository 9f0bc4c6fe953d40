// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures decoded and drawn in the render process, as documents of this one: a vector
// picture (SVG, a PDF page) by its 100 % image and its features, received once, and its
// re-renders asked of the process; a raster picture (TIFF, WebP) by its decoded pixels.
#pragma once

#include "picture/PictureDocument.h"
#include "picture/PictureRefusal.h"
#include "picture/RenderClient.h"
#include "picture/RenderProtocol.h"

#include <QByteArray>
#include <QImage>
#include <atomic>
#include <optional>

namespace picture {

// The drawing of bytes of kind (page for a PDF page) opened in client's process; null and the
// refusal in refused when the process refuses it, fails or is stopped.
PictureDocumentPtr openRemoteDrawing(RenderClient &client, protocol::OpenKind kind,
                                     const QByteArray &bytes, int page,
                                     const std::atomic_bool *stop,
                                     std::optional<PictureRefused> *refused);

// A raster picture decoded in client's process with every check a file of its kind gets,
// within limitBytes; null and the refusal in refused otherwise, or null and needsRoom set when
// it does not fit beside heldBytes (the memory of the picture shown).
QImage decodeRemoteRaster(RenderClient &client, const QByteArray &bytes, qint64 limitBytes,
                          qint64 heldBytes, const std::atomic_bool *stop,
                          std::optional<PictureRefused> *refused, bool *needsRoom);

// What a load is refused with when the process did not answer: it was stopped, or it died,
// took too long or answered something malformed.
PictureRefused refusedForOutcome(RenderClient::Outcome outcome);

// The image an answer carries beside it, or null.
QImage imageOfReply(protocol::Reader &reader, const RenderClient::Reply &reply);

} // namespace picture
