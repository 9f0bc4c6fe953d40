// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers of the Enhanced Metafile format that the header parser and the player share: record
// types, stock objects, modes, and the limits that keep hostile files in check.
#pragma once

#include "picture/PictureLimits.h"
#include "picture/metafile/Gdi.h"

#include <QtGlobal>

namespace picture::emf {

// The records speak the graphics interface's numbers, which the core holds.
using namespace picture::metafile;

enum RecordType : quint32 {
    EmrHeader = 1,
    EmrPolyBezier = 2,
    EmrPolygon = 3,
    EmrPolyline = 4,
    EmrPolyBezierTo = 5,
    EmrPolylineTo = 6,
    EmrPolyPolyline = 7,
    EmrPolyPolygon = 8,
    EmrSetWindowExtEx = 9,
    EmrSetWindowOrgEx = 10,
    EmrSetViewportExtEx = 11,
    EmrSetViewportOrgEx = 12,
    EmrEof = 14,
    EmrSetPixelV = 15,
    EmrSetMapMode = 17,
    EmrSetBkMode = 18,
    EmrSetPolyFillMode = 19,
    EmrSetRop2 = 20,
    EmrSetTextAlign = 22,
    EmrSetTextColor = 24,
    EmrSetBkColor = 25,
    EmrOffsetClipRgn = 26,
    EmrMoveToEx = 27,
    EmrSetMetaRgn = 28,
    EmrExcludeClipRect = 29,
    EmrIntersectClipRect = 30,
    EmrScaleViewportExtEx = 31,
    EmrScaleWindowExtEx = 32,
    EmrSaveDc = 33,
    EmrRestoreDc = 34,
    EmrSetWorldTransform = 35,
    EmrModifyWorldTransform = 36,
    EmrSelectObject = 37,
    EmrCreatePen = 38,
    EmrCreateBrushIndirect = 39,
    EmrDeleteObject = 40,
    EmrAngleArc = 41,
    EmrEllipse = 42,
    EmrRectangle = 43,
    EmrRoundRect = 44,
    EmrArc = 45,
    EmrChord = 46,
    EmrPie = 47,
    EmrSelectPalette = 48,
    EmrCreatePalette = 49,
    EmrLineTo = 54,
    EmrArcTo = 55,
    EmrSetArcDirection = 57,
    EmrBeginPath = 59,
    EmrEndPath = 60,
    EmrCloseFigure = 61,
    EmrFillPath = 62,
    EmrStrokeAndFillPath = 63,
    EmrStrokePath = 64,
    EmrFlattenPath = 65,
    EmrWidenPath = 66,
    EmrSelectClipPath = 67,
    EmrAbortPath = 68,
    EmrGdiComment = 70,
    EmrFillRgn = 71,
    EmrFrameRgn = 72,
    EmrInvertRgn = 73,
    EmrPaintRgn = 74,
    EmrExtSelectClipRgn = 75,
    EmrBitBlt = 76,
    EmrStretchBlt = 77,
    EmrSetDiBitsToDevice = 80,
    EmrStretchDiBits = 81,
    EmrExtCreateFontIndirectW = 82,
    EmrExtTextOutA = 83,
    EmrExtTextOutW = 84,
    EmrPolyBezier16 = 85,
    EmrPolygon16 = 86,
    EmrPolyline16 = 87,
    EmrPolyBezierTo16 = 88,
    EmrPolylineTo16 = 89,
    EmrPolyPolyline16 = 90,
    EmrPolyPolygon16 = 91,
    EmrCreateMonoBrush = 93,
    EmrCreateDibPatternBrushPt = 94,
    EmrExtCreatePen = 95,
    EmrAlphaBlend = 114,
};

constexpr quint32 kStockObjectFlag = 0x80000000;

// What the kinds of work cost on the work budget, in units of one solidly painted pixel, from
// timings of the slow cases on this kind of machine (a rectangle through a region operation, a
// text run's layout and drawing, a new font's resolution by the font database).
namespace EmfCost {
constexpr qint64 kRegionRect = 400;
constexpr qint64 kTextRun = 20000;
constexpr qint64 kCharacter = 2000;
constexpr qint64 kFontSetUp = 400000;
constexpr qint64 kPoint = 20;
// A fill costs the raster engine, on every row, about the square of the edges it crosses there
// (some 0.9 ns each), so a shape of many tall edges costs far more than its area: per edge row
// times the edges a row crosses on average, this much.
constexpr qint64 kFillEdgeRow = 1;
// Glyphs above this size are drawn as outlines: each pixel of their box costs this much more.
constexpr int kLargeGlyphPixels = 48;
constexpr qint64 kLargeGlyphPixelCost = 32;
// Hatches and styled pens with an opaque background go through Qt's slow path.
constexpr qint64 kOpaqueBackgroundPixelCost = 24;
} // namespace EmfCost

// Limits against hostile files: beyond them playback stops, a part is left out, or the file
// is refused.
constexpr int kMaxPatternSide = 1024; // a pattern brush's bitmap

} // namespace picture::emf
