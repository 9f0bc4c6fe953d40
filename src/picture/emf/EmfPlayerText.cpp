// SPDX-License-Identifier: GPL-3.0-or-later
// The player's text records: strings placed by reference point, alignment and per-character
// advances, in fonts made from the file's logical fonts; turned text drawn as outlines.
#include "picture/emf/EmfConstants.h"
#include "picture/emf/EmfPlayer.h"
#include "picture/emf/EmfPlayerSupport.h"
#include "picture/emf/EmfRecord.h"
#include "picture/metafile/DrawnShapes.h"
#include "picture/metafile/Reader.h"
#include "picture/metafile/Text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QtMath>
#include <cmath>

namespace picture::emf {

std::optional<QFont> EmfPlayer::outputFont(double pixels, double widthPixels) {
    const metafile::Font &logical = m_dc.font;
    if (!(pixels >= 0.5 && pixels <= kMaxMetafileTextPixels)) {
        return std::nullopt;
    }
    metafile::FontRequest request;
    request.faceName = logical.faceName;
    request.charset = logical.charset;
    request.pitchAndFamily = logical.pitchAndFamily;
    request.pixels = pixels;
    request.cellHeight = logical.height > 0;
    request.widthPixels = widthPixels;
    request.weight = logical.weight == 0 ? 400 : std::clamp(logical.weight, 100, 900);
    request.italic = logical.italic;
    request.underline = logical.underline;
    request.strikeOut = logical.strikeOut;
    const QString key = metafile::fontKey(request);
    if (const auto found = m_fonts.find(key); found != m_fonts.end()) {
        return found->second;
    }
    // Resolving a new font is the slow part of text; it is paid for, and the cache is capped.
    if (m_fonts.size() >= kMaxFonts || !m_budget.spend(EmfCost::kFontSetUp)) {
        return std::nullopt;
    }
    const QFont font = metafile::makeFont(request);
    m_fonts.emplace(key, font);
    return font;
}

// [MS-EMF] 2.3.5 EMR_EXTTEXTOUTA, EMR_EXTTEXTOUTW
void EmfPlayer::extTextOut(const EmfRecord &record) {
    const bool wide = record.type == EmrExtTextOutW;
    metafile::Reader r(record.params());
    r.readRectL();  // bounds
    r.readUInt32(); // graphics mode: text follows the whole mapping either way
    r.readFloat();
    r.readFloat();
    const QPoint reference = r.readPointL();
    const quint32 chars = r.readUInt32();
    const quint32 offString = r.readUInt32();
    const quint32 options = r.readUInt32();
    const metafile::RectL box = r.readRectL();
    const quint32 offDx = r.readUInt32();
    if (!r.ok() || !transformUsable() || chars > kMaxTextChars) {
        return;
    }
    if (!m_budget.spend(EmfCost::kTextRun + qint64(chars) * EmfCost::kCharacter)) {
        return;
    }
    const QRectF logicalBox =
        QRectF(QPointF(box.left, box.top), QPointF(box.right, box.bottom)).normalized();
    const bool hasBox = !logicalBox.isEmpty();
    if ((options & ExtTextOutOpaque) && hasBox) {
        const QPainterPath area = mapPath([&] {
            QPainterPath p;
            p.addRect(logicalBox);
            return p;
        }());
        if (admit(area.boundingRect())) {
            m_painter.fillPath(area, m_dc.bkColor);
        }
    }
    if (chars == 0 || (options & ExtTextOutGlyphIndex)) {
        return; // glyph numbers mean nothing without the font they index
    }
    const metafile::Font &logical = m_dc.font;
    QString text;
    if (wide) {
        const QByteArrayView bytes = record.part(offString, chars * 2);
        if (bytes.isEmpty()) {
            return;
        }
        metafile::Reader s(bytes);
        text.reserve(qsizetype(chars));
        for (quint32 i = 0; i < chars; ++i) {
            const char16_t unit = s.readUInt16();
            // Symbol fonts write their characters in the private use area F020..F0FF.
            if (logical.charset == metafile::kSymbolCharset && unit >= 0xF020 && unit <= 0xF0FF) {
                const char byte = char(unit & 0xFF);
                text.append(metafile::decodeText(QByteArrayView(&byte, 1), logical.charset,
                                                 logical.faceName));
            } else {
                text.append(QChar(unit));
            }
        }
    } else {
        const QByteArrayView bytes = record.part(offString, chars);
        if (bytes.isEmpty()) {
            return;
        }
        text = metafile::decodeText(bytes, logical.charset, logical.faceName);
    }
    // Advances per character, when the record gives them (one per code unit or byte).
    std::vector<double> dx;
    const quint32 dxEntries = (options & ExtTextOutPdy) ? chars * 2 : chars;
    if (offDx != 0) {
        const QByteArrayView dxBytes = record.part(offDx, dxEntries * 4);
        if (!dxBytes.isEmpty()) {
            metafile::Reader d(dxBytes);
            for (quint32 i = 0; i < chars; ++i) {
                dx.push_back(d.readInt32());
                if (options & ExtTextOutPdy) {
                    d.readInt32();
                }
            }
        }
    }
    // Text follows the mapping's direction and scale but is never mirrored by it.
    const double scaleX = lengthOf(QPointF(1, 0));
    const double scaleY = lengthOf(QPointF(0, 1));
    const double pixels =
        logical.height == 0 ? 12 * scaleY : std::abs(double(logical.height)) * scaleY;
    // A logical width makes the font condensed or widened to that average character width.
    const double widthPixels = logical.width != 0 ? std::abs(double(logical.width)) * scaleX : 0.0;
    const std::optional<QFont> font = outputFont(pixels, widthPixels);
    if (!font) {
        return;
    }
    const QPointF xAxis = m_transform.map(QPointF(1, 0)) - m_transform.map(QPointF(0, 0));
    const double angle =
        qRadiansToDegrees(std::atan2(xAxis.y(), xAxis.x())) - logical.escapement / 10.0;
    if (!std::isfinite(angle)) {
        return;
    }
    const QFontMetricsF metrics(*font);
    // Characters placed by the file's advances, or the whole run by the font's.
    std::vector<double> offsets;
    double width = 0;
    QStringList pieces;
    if (dx.size() == size_t(text.size())) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            pieces.append(text.mid(i, 1));
            offsets.push_back(width);
            width +=
                std::clamp(dx[size_t(i)] * scaleX, -kMaxMetafileCoordinate, kMaxMetafileCoordinate);
        }
    } else {
        pieces.append(text);
        offsets.push_back(0);
        width = metrics.horizontalAdvance(text);
    }
    const bool updateCp = m_dc.textAlign & TextAlignUpdateCp;
    const QPointF ref = map(updateCp ? m_dc.currentPosition : QPointF(reference));
    const metafile::TextPlacement placed = metafile::placeText(m_dc.textAlign, width, metrics);
    const double x0 = placed.x0;
    const double baseline = placed.baseline;
    if (updateCp && scaleX > 0) {
        m_dc.currentPosition.rx() += placed.advance / scaleX;
    }
    QTransform placement;
    placement.translate(ref.x(), ref.y());
    placement.rotate(angle);
    const QRectF textBox(x0, baseline - metrics.ascent(), std::max(std::abs(width), 1.0),
                         metrics.height());
    const QRectF textBounds = placement.mapRect(textBox);
    if (!admit(textBounds)) {
        return;
    }
    m_shapeNotes.text(placement.map(QPolygonF(textBox)), m_dc.textColor, recordIndex());
    // Large glyphs are drawn as outlines, far slower per pixel than fills.
    if (font->pixelSize() > EmfCost::kLargeGlyphPixels) {
        const QRectF visible = textBounds.intersected(QRectF(m_setup.canvas));
        if (!m_budget.spend(qint64(visible.width() * visible.height()) *
                            EmfCost::kLargeGlyphPixelCost)) {
            return;
        }
    }
    m_painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    const bool clipped = (options & ExtTextOutClipped) && hasBox;
    if (clipped) {
        // The text's own clip is set up once more on top of the current one, and the
        // current one again after it.
        const qint64 cost = 2 * clipSetUpCost() + 5 * qint64(m_setup.canvas.height()) * 8;
        if (!m_budget.spend(cost)) {
            return;
        }
        m_painter.setClipPath(mapPath([&] {
                                  QPainterPath p;
                                  p.addRect(logicalBox);
                                  return p;
                              }()),
                              Qt::IntersectClip);
    }
    m_painter.setBackgroundMode(Qt::TransparentMode);
    const qint64 replay = clipSetUpCost();
    if (placement.type() <= QTransform::TxTranslate) {
        // Upright text is placed by offsets alone. Qt may replay the clip for every piece.
        const QPointF shift(placement.dx(), placement.dy());
        if (m_dc.bkOpaque) {
            m_painter.fillRect(textBox.translated(shift), m_dc.bkColor);
        }
        m_painter.setFont(*font);
        m_painter.setPen(m_dc.textColor);
        for (qsizetype i = 0; i < pieces.size() && m_budget.spend(replay); ++i) {
            m_painter.drawText(QPointF(x0 + offsets[size_t(i)], baseline) + shift, pieces[i]);
        }
    } else {
        // Turned text is filled as outlines: under a turned painter Qt would set the whole
        // clip up again for every piece.
        QPainterPath outline;
        for (qsizetype i = 0; i < pieces.size(); ++i) {
            outline.addText(QPointF(x0 + offsets[size_t(i)], baseline), *font, pieces[i]);
        }
        if (!m_budget.spend(qint64(outline.elementCount()) * EmfCost::kPoint)) {
            return;
        }
        if (m_dc.bkOpaque) {
            QPainterPath background;
            background.addRect(textBox);
            m_painter.fillPath(placement.map(background), m_dc.bkColor);
        }
        m_painter.fillPath(placement.map(outline), m_dc.textColor);
    }
    if (clipped) {
        applyClip();
    }
}

} // namespace picture::emf
