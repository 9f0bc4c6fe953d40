// SPDX-License-Identifier: GPL-3.0-or-later
// The player's text records: strings placed by reference point, alignment and per-character
// advances, in fonts made from the metafile's logical fonts.
#include "picture/metafile/DrawnShapes.h"
#include "picture/metafile/Reader.h"
#include "picture/metafile/Text.h"
#include "picture/wmf/WmfConstants.h"
#include "picture/wmf/WmfPlayer.h"
#include "picture/wmf/WmfPlayerSupport.h"
#include "picture/wmf/WmfRecord.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace picture::wmf {

// [MS-WMF] 2.3.3.20 META_TEXTOUT
void WmfPlayer::textOut(const WmfRecord &record) {
    metafile::Reader r(record.params);
    const qint16 count = r.readInt16();
    if (!r.ok() || count <= 0) {
        return;
    }
    const QByteArrayView bytes = r.readBytes(count);
    // The string is padded to a whole word: 5 bytes take up 6. Without the skip, y and x would be
    // read one byte early.
    if (count % 2 != 0) {
        r.skip(1);
    }
    const qint16 y = r.readInt16();
    const qint16 x = r.readInt16();
    if (r.ok()) {
        drawText(QPointF(x, y), bytes, {}, 0, std::nullopt);
    }
}

// [MS-WMF] 2.3.3.5 META_EXTTEXTOUT
void WmfPlayer::extTextOut(const WmfRecord &record) {
    metafile::Reader r(record.params);
    const qint16 y = r.readInt16();
    const qint16 x = r.readInt16();
    const qint16 count = r.readInt16();
    const quint16 options = r.readUInt16();
    // A count of zero is allowed here, unlike in textOut, because the record may be there only to
    // fill its opaque rectangle.
    if (!r.ok() || count < 0) {
        return;
    }
    std::optional<QRectF> rect;
    // The rectangle is stored only when one of these two options is set; reading it otherwise
    // would swallow the start of the string.
    if (options & (ExtTextOutOpaque | ExtTextOutClipped)) {
        const metafile::RectL box = r.readRectS();
        if (!r.ok()) {
            return;
        }
        rect = QRectF(QPointF(box.left, box.top), QPointF(box.right, box.bottom));
    }
    const QByteArrayView bytes = r.readBytes(count);
    if (!r.ok()) {
        return;
    }
    // The text has been read in full by now, so a missing padding byte does not lose it; it only
    // means that no advances are read.
    if (count % 2 != 0) {
        r.skip(1);
    }
    std::vector<qint16> dx;
    // The advances are optional and taken only when there is one for every byte: 5 characters need
    // 10 more bytes. Otherwise dx stays empty and drawText measures the string with the font.
    if (r.ok() && r.remaining() >= qsizetype(count) * 2) {
        dx.reserve(size_t(count));
        for (int i = 0; i < count; ++i) {
            dx.push_back(r.readInt16());
        }
    }
    drawText(QPointF(x, y), bytes, dx, options, rect);
}
QString WmfPlayer::admittedFaceName(const QString &faceName) {
    // Names already admitted keep working after the limit is reached; only new ones are turned
    // away.
    if (m_faceNames.contains(faceName)) {
        return faceName;
    }
    // Each new family costs the system's font matching a good while; a file naming thousands
    // gets the default family for the ones past the limit.
    if (m_faceNames.size() >= kMaxFaceNames) {
        return QString();
    }
    m_faceNames.insert(faceName);
    return faceName;
}

std::optional<QFont> WmfPlayer::outputFont() {
    const metafile::Font &logical = m_dc.font;
    const QPointF s = scale();
    // A height of zero means a default of 12 output pixels, whatever the scale.
    const double pixels = logical.height == 0 ? 12.0 : std::abs(logical.height * s.y());
    // Written as a negated range so that NaN, for which every comparison is false, is refused as
    // well.
    if (!(pixels >= 0.5 && pixels <= kMaxMetafileTextPixels)) {
        return std::nullopt;
    }
    metafile::FontRequest request;
    request.faceName = admittedFaceName(logical.faceName);
    request.charset = logical.charset;
    request.pitchAndFamily = logical.pitchAndFamily;
    request.pixels = pixels;
    // The sign of a logical height tells what it measures: positive for the whole cell, negative
    // for the characters alone. A height of -20 at a vertical scale of 0.5 asks for 10 pixels of
    // character height.
    request.cellHeight = logical.height > 0;
    request.widthPixels = logical.width != 0 ? std::abs(logical.width * s.x()) : 0.0;
    request.weight = logical.weight == 0 ? 400 : std::clamp(logical.weight, 100, 900);
    request.italic = logical.italic;
    request.underline = logical.underline;
    request.strikeOut = logical.strikeOut;
    const QString key = metafile::fontKey(request);
    // The font cost is charged only the first time a key turns up. If the budget cannot cover it,
    // spend has also raised m_stop.
    if (!m_fontsMade.contains(key)) {
        if (!spend(kFontCost)) {
            return std::nullopt;
        }
        m_fontsMade.insert(key);
    }
    return metafile::makeFont(request);
}

void WmfPlayer::drawText(QPointF logicalRef, QByteArrayView bytes, const std::vector<qint16> &dx,
                         quint16 options, const std::optional<QRectF> &logicalRect) {
    const QPointF s = scale();
    std::optional<QRectF> outputRect;
    if (logicalRect) {
        outputRect = toOutputRect(logicalRect->left(), logicalRect->top(), logicalRect->right(),
                                  logicalRect->bottom());
        // The rectangle is filled before the text is looked at, so it appears even when the string
        // is empty or no font can be made.
        if ((options & ExtTextOutOpaque) && admit(*outputRect)) {
            m_painter->fillRect(*outputRect, m_dc.bkColor);
        }
    }
    // This pays for decoding and measuring, and so comes before both; admit charges for the
    // painted area separately below.
    if (bytes.isEmpty() || !spend(kTextRunCost + bytes.size() * kTextByteCost)) {
        return;
    }
    const std::optional<QFont> font = outputFont();
    if (!font) {
        return;
    }
    const metafile::Font &logical = m_dc.font;
    const QFontMetricsF metrics(*font);

    // With an advance per byte the text is placed character by character, as it was laid out.
    QStringList pieces;
    std::vector<double> advances;
    double width = 0;
    const bool placed = !dx.empty() && qsizetype(dx.size()) >= bytes.size();
    if (placed) {
        size_t byteIndex = 0;
        for (const QByteArrayView character : metafile::splitCharacters(bytes, logical.charset)) {
            double advance = 0;
            for (qsizetype i = 0; i < character.size(); ++i) {
                // Advances are stored per byte, so a two-byte character with advances 8 and 4
                // moves on by 12. This relies on the split characters together being no longer
                // than bytes.
                advance += dx[byteIndex++];
            }
            pieces.append(metafile::decodeText(character, logical.charset, logical.faceName));
            advances.push_back(clampCoordinate(advance * std::abs(s.x())));
            width += advances.back();
        }
    } else {
        pieces.append(metafile::decodeText(bytes, logical.charset, logical.faceName));
        width = metrics.horizontalAdvance(pieces.front());
    }
    width = clampCoordinate(width);

    // With this alignment flag the text starts at the current position and the record's own
    // reference point is ignored.
    const bool updateCp = m_dc.textAlign & TextAlignUpdateCp;
    const QPointF ref = updateCp ? toOutput(m_dc.currentPosition.x(), m_dc.currentPosition.y())
                                 : toOutput(logicalRef.x(), logicalRef.y());
    const metafile::TextPlacement placement = metafile::placeText(m_dc.textAlign, width, metrics);
    const double x0 = placement.x0;
    const double baseline = placement.baseline;
    if (updateCp) {
        if (s.x() != 0) {
            // The position moves before admit is asked, so text off the canvas still shifts what
            // follows it. Dividing by the scale returns to logical units: 30 pixels at a scale of
            // 0.5 move it by 60.
            m_dc.currentPosition.rx() += placement.advance / s.x();
        }
    }

    QTransform transform;
    transform.translate(ref.x(), ref.y());
    // Escapement is in tenths of a degree counterclockwise, while Qt turns clockwise for positive
    // angles: 900 becomes -90. The text is laid out around the origin, so it turns about its
    // reference point.
    transform.rotate(-logical.escapement / 10.0);
    // The width is at least one pixel because admit refuses an empty box.
    const QRectF box(x0, baseline - metrics.ascent(), std::max(width, 1.0), metrics.height());
    if (!admit(transform.mapRect(box))) {
        return;
    }
    m_shapeNotes.text(transform.map(QPolygonF(box)), m_dc.textColor, recordIndex());
    m_painter->save();
    m_painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The clip is set before the transform because outputRect is in output pixels; set afterwards,
    // it would be shifted and turned with the text. Intersecting keeps the clip already in force.
    if (outputRect && (options & ExtTextOutClipped)) {
        m_painter->setClipRect(*outputRect, Qt::IntersectClip);
    }
    m_painter->setTransform(transform, true);
    if (m_dc.bkOpaque) {
        m_painter->fillRect(box, m_dc.bkColor);
    }
    // The background was filled above where wanted; Qt must not fill it again per glyph run.
    m_painter->setBackgroundMode(Qt::TransparentMode);
    m_painter->setFont(*font);
    m_painter->setPen(m_dc.textColor);
    if (placed) {
        double x = x0;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            m_painter->drawText(QPointF(clampCoordinate(x), baseline), pieces[i]);
            x += advances[size_t(i)];
        }
    } else {
        m_painter->drawText(QPointF(x0, baseline), pieces.front());
    }
    m_painter->restore();
}

} // namespace picture::wmf
