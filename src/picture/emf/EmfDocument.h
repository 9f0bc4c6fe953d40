// SPDX-License-Identifier: GPL-3.0-or-later
// An Enhanced Metafile as a picture document: checked at load, rendered at its natural size
// (its frame at 96 dpi), played again at any scale for zoom and loupe, with what it draws kept
// for snapping.
#pragma once

#include "picture/PictureDocument.h"
#include "picture/PictureRefusal.h"
#include "picture/metafile/MetafileDocument.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QTransform>
#include <atomic>

namespace picture::emf {

// True when the bytes begin like an enhanced metafile; cheap, for sniffing.
bool looksLikeEmf(QByteArrayView bytes);

// The document, or null and the reason in `refusal` (none there when it was not refused).
// With `stop`, playback ends, refused, once it is set.
PictureDocumentPtr loadEmfDocument(const QByteArray &bytes,
                                   std::optional<PictureRefusal> *refusal = nullptr,
                                   const std::atomic_bool *stop = nullptr);

class EmfDocument final : public metafile::MetafileDocument {
public:
    void draw(QPainter &painter, const QRectF &target, const QRectF &source) const override;

    // True when the load's playback stopped at the work budget or a broken record, so the
    // picture holds what was drawn up to there.
    bool incomplete() const { return m_incomplete; }

private:
    friend PictureDocumentPtr loadEmfDocument(const QByteArray &bytes,
                                              std::optional<PictureRefusal> *refusal,
                                              const std::atomic_bool *stop);
    EmfDocument() = default;
    bool playPart(QPainter &painter, double scaleX, double scaleY, const QRect &pixels,
                  const std::atomic_bool *stop) const override;

    QByteArray m_bytes; // the file up to the size its header gives
    qsizetype m_firstRecord = 0;
    QTransform m_referenceToPicture;
    QPointF m_referencePixelsPerMm;
    qsizetype m_recordLimit = -1;
    bool m_incomplete = false;
};

} // namespace picture::emf
