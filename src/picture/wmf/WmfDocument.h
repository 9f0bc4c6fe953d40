// SPDX-License-Identifier: GPL-3.0-or-later
// One Windows Metafile, checked and ready to play: its header, its natural size in pixels at
// 96 dpi, and playback of its records onto a QPainter.
#pragma once

#include "picture/PictureDocument.h"
#include "picture/PictureRefusal.h"
#include "picture/wmf/WmfFrame.h"

#include <QByteArray>
#include <QSize>
#include <atomic>
#include <optional>

class QPainter;

namespace picture::wmf {

class WmfDocument {
public:
    // True when the bytes begin like a metafile (placeable or plain); cheap, for sniffing.
    static bool looksLikeMetafile(const QByteArray &bytes);

    // The document, or none and why in `refusal` (none there when it was not refused).
    static std::optional<WmfDocument> parse(const QByteArray &bytes,
                                            std::optional<PictureRefusal> *refusal = nullptr);

    // Placeable files: the bounding box at their units per inch, shown at 96 dpi. Plain files:
    // their first window extent taken as pixels or, without one, the bounds of their drawing;
    // scaled down so that the longer side is at most kPlainWmfLongestSide.
    QSize naturalSize() const { return m_naturalSize; }
    bool isPlaceable() const { return m_placeable; }

    // Plays onto an output of naturalSize() pixels, or scaled onto `target` pixels. False when
    // playback stopped because the work budget ran out; what was drawn until then stays.
    bool play(QPainter &painter) const;
    bool play(QPainter &painter, const QSize &target) const;
    // Plays at naturalSize() and notes what is drawn, in picture pixels, into `features`; also
    // false when `stop` was set on the way.
    bool play(QPainter &painter, VectorFeatures &features,
              const std::atomic_bool *stop = nullptr) const;
    // Plays the part `source` (picture pixels at naturalSize()) into `target` (the painter's
    // coordinates) at the scale target/source, drawing nothing outside `target`; with `stop`,
    // playback ends at its next piece of work once it is set.
    enum class Playback { Whole, OutOfWork, Stopped };
    Playback playPart(QPainter &painter, const QRectF &target, const QRectF &source,
                      const std::atomic_bool *stop = nullptr) const;

private:
    WmfDocument() = default;
    WmfFrame frameFor(const QSize &target) const;
    WmfFrame frameFor(double scaleX, double scaleY) const;
    QByteArrayView records() const;

    QByteArray m_bytes;
    qsizetype m_firstRecord = 0;
    bool m_placeable = false;
    QSize m_naturalSize;
    WmfFrame m_frame; // for naturalSize()
};

} // namespace picture::wmf
