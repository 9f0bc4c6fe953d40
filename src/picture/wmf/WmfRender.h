// SPDX-License-Identifier: GPL-3.0-or-later
// Renders a metafile into an image of its natural size, or loads it as a picture document:
// the entries the picture loader uses.
#pragma once

#include "picture/PictureDocument.h"
#include "picture/wmf/WmfDocument.h"

#include <QImage>
#include <QString>

namespace picture::wmf {

// A white Format_RGB32 image with the drawing, or a null image and a reason in `error`
// (English, for logs and tests) and `refusal`.
QImage renderWmf(const QByteArray &bytes, QString *error = nullptr,
                 std::optional<PictureRefusal> *refusal = nullptr);

// The metafile as a document that draws itself again at any scale and lists what it draws,
// from one playback at its natural size; none, and the reason in `error`, when it is refused.
// With `stop`, playback ends, refused, once it is set.
PictureDocumentPtr loadWmfDocument(const QByteArray &bytes,
                                   std::optional<PictureRefusal> *refusal = nullptr,
                                   const std::atomic_bool *stop = nullptr);

} // namespace picture::wmf
