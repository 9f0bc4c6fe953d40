// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/SvgDocument.h"

#include "picture/RemoteDocuments.h"
#include "picture/RenderClient.h"
#include "picture/SvgSanitizer.h"

#include <QMimeData>
#include <QStringDecoder>

namespace picture {

namespace {

// Only this much of the front is decoded and searched, so a large file costs no more to test than
// a small one.
constexpr qsizetype kSniffBytes = 64 * 1024;

void setRefused(std::optional<PictureRefused> *out, std::optional<PictureRefused> refused) {
    if (out) {
        *out = std::move(refused);
    }
}

} // namespace

bool looksLikeSvg(QByteArrayView bytes) {
    // Passes on the two magic bytes alone: nothing is inflated here, so true does not prove that a
    // drawing is inside.
    if (isGzip(bytes)) {
        return true;
    }
    const QByteArrayView head = bytes.first(std::min(bytes.size(), kSniffBytes));
    // A byte order mark lets UTF-16 text be recognised too. Where Qt cannot decode the encoding
    // found, UTF-8 still reads ASCII tag names.
    auto decoder = QStringDecoder::decoderForHtml(head);
    if (!decoder.isValid()) {
        decoder = QStringDecoder(QStringDecoder::Utf8);
    }
    const QString text = decoder(head);
    const QStringView start = QStringView(text).trimmed();
    if (!start.startsWith(QLatin1Char('<'))) {
        return false;
    }
    // The second test catches a root written with a namespace prefix, such as <s:svg>.
    return text.contains(QLatin1String("<svg")) || text.contains(QLatin1String(":svg"));
}

PictureDocumentPtr loadSvgDocument(const QByteArray &bytes, std::optional<PictureRefused> *refused,
                                   const std::atomic_bool *stop) {
    return openRemoteDrawing(RenderClient::shared(), protocol::OpenKind::Svg, bytes, 0, stop,
                             refused);
}

PictureDocumentPtr loadSvgFromMimeData(const QMimeData &data,
                                       std::optional<PictureRefused> *refused) {
    // Cleared first, so a clipboard without an SVG does not leave the refusal of an earlier call
    // behind.
    setRefused(refused, std::nullopt);
    if (!data.hasFormat(svgMimeType())) {
        return nullptr;
    }
    return loadSvgDocument(data.data(svgMimeType()), refused);
}

} // namespace picture
