// Renders a metafile into an image of its natural size: the entry the picture loader uses.
#pragma once

#include "platform/wmf/WmfDocument.h"

#include <QImage>
#include <QString>

namespace platform::wmf {

// A white Format_RGB32 image with the drawing, or a null image and a reason in `error`
// (English, for logs and tests) and `kind`.
QImage renderWmf(const QByteArray &bytes, QString *error = nullptr, WmfError *kind = nullptr);

} // namespace platform::wmf
