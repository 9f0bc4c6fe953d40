// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing numbers both metafile kinds share with the Windows graphics interface they
// record (raster operations, map modes, pen, brush and text styles), and their meaning in
// Qt's terms: colours, pens, brushes, raster operations, arcs, bounded coordinates.
#pragma once

#include <QBrush>
#include <QColor>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRectF>
#include <QtGlobal>
#include <array>
#include <optional>

namespace picture::metafile {

// Raster operations of the blit records that the core distinguishes.
enum RasterOperation : quint32 {
    Blackness = 0x00000042,
    NotSrcErase = 0x001100A6,
    NotSrcCopy = 0x00330008,
    DstInvert = 0x00550009,
    PatInvert = 0x005A0049,
    SrcInvert = 0x00660046,
    SrcAnd = 0x008800C6,
    NoOperation = 0x00AA0029,
    MergePaint = 0x00BB0226,
    SrcCopy = 0x00CC0020,
    SrcPaint = 0x00EE0086,
    PatCopy = 0x00F00021,
    Whiteness = 0x00FF0062,
};

// True for the raster operations that draw without the source bitmap.
bool drawsWithoutSource(quint32 rasterOp);

enum MapMode : quint32 {
    MapText = 1,
    MapLoMetric = 2,
    MapHiMetric = 3,
    MapLoEnglish = 4,
    MapHiEnglish = 5,
    MapTwips = 6,
    MapIsotropic = 7,
    MapAnisotropic = 8,
};

// Binary raster operations of SETROP2 that the core distinguishes.
enum BinaryRasterOperation : quint32 {
    Rop2Black = 1,
    Rop2Not = 6,
    Rop2XorPen = 7,
    Rop2MaskPen = 9,
    Rop2Nop = 11,
    Rop2CopyPen = 13,
    Rop2MergePen = 15,
    Rop2White = 16,
};

enum PenStyle : quint32 {
    PenNull = 5,
    PenUserStyle = 7,
    PenStyleMask = 0x000F,
    PenCapMask = 0x0F00,
    PenJoinMask = 0xF000,
    PenGeometric = 0x00010000,
};

enum BrushStyle : quint32 {
    BrushSolid = 0,
    BrushNull = 1,
    BrushHatched = 2,
    BrushPattern = 3,
    BrushDibPattern = 5,
};

enum BackgroundMode : quint32 { BackgroundTransparent = 1, BackgroundOpaque = 2 };

enum PolyFillMode : quint32 { PolyFillAlternate = 1, PolyFillWinding = 2 };

// Bits of SETTEXTALIGN: the horizontal and vertical choices are fields, not single flags.
enum TextAlign : quint32 {
    TextAlignUpdateCp = 0x0001,
    TextAlignRight = 0x0002,
    TextAlignCenter = 0x0006,
    TextAlignHorizontalMask = 0x0006,
    TextAlignBottom = 0x0008,
    TextAlignBaseline = 0x0018,
    TextAlignVerticalMask = 0x0018,
};

enum ExtTextOutOption : quint32 {
    ExtTextOutOpaque = 0x0002,
    ExtTextOutClipped = 0x0004,
    ExtTextOutGlyphIndex = 0x0010,
    ExtTextOutPdy = 0x2000,
};

// The colour of a COLORREF.
QColor colorRef(quint32 value);

// The entry of a table indexed by a Windows number, or fallback for a number it does not list.
template <typename T, std::size_t N>
T pick(const std::array<T, N> &table, unsigned index, T fallback) {
    return index < N ? table[index] : fallback;
}

// Qt's hatch pattern for a Windows hatch number.
Qt::BrushStyle hatchStyle(quint32 hatch);

// Gives `pen` the line style, end cap and join of a PS_* style (styles past the known ones,
// such as the inside-frame pen, draw solid).
void applyPenStyle(QPen &pen, quint32 style);

// Applies binary raster operation `rop2` to the pen and brush about to be drawn with; the
// composition to draw in, or none when nothing is drawn.
std::optional<QPainter::CompositionMode> rop2Composition(quint32 rop2, QPen &pen, QBrush &brush);

bool isFiniteRect(const QRectF &rect);
// Clamps an output coordinate into the range Qt rasterises; NaN and infinities become 0.
double clampCoordinate(double value);
// The nearest integer to value within [low, high]; NaN becomes the one nearest to 0.
int boundedInt(double value, int low, int high);

// The arc, chord or pie of the ellipse inscribed in `rect`, from the ray through `start` to the
// ray through `end`, counter-clockwise (clockwise when asked) as seen with y pointing down;
// equal ends make the whole ellipse. With `from`, an arc begins with a line from there.
enum class ArcKind { Arc, Chord, Pie };
QPainterPath arcPath(const QRectF &rect, const QPointF &start, const QPointF &end, ArcKind kind,
                     bool clockwise = false, std::optional<QPointF> from = std::nullopt);

// The shapes of the box records: a rectangle, the ellipse in it, or the rectangle with its
// corners rounded by the radii given.
enum class BoxShape { Rectangle, Ellipse, RoundRect };
QPainterPath boxPath(BoxShape shape, const QRectF &box, double xRadius, double yRadius);

} // namespace picture::metafile
