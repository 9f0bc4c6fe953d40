// SPDX-License-Identifier: GPL-3.0-or-later
// Numbers of the Enhanced Metafile format that the header parser and the player share: record
// types, stock objects, modes, and the limits that keep hostile files in check.
#pragma once

#include <QtGlobal>

namespace picture::emf {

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

// Raster operations of the blit records that the player distinguishes.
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

constexpr quint32 kStockObjectFlag = 0x80000000;

// Limits against hostile files: beyond them playback stops, a part is left out, or the file
// is refused.
constexpr int kMaxSide = 16384;                      // pixels per side of the picture
constexpr qint64 kMaxImageBytes = qint64(1) << 30;   // the picture at 100 %, 32 bits a pixel
constexpr quint32 kMaxObjects = 65536;               // object table slots
constexpr int kMaxSaveDepth = 1024;                  // SAVEDC states kept; deeper ones counted
constexpr qint64 kMaxDibBytes = qint64(128) << 20;   // one decoded bitmap of a record
constexpr int kMaxPatternSide = 1024;                // a pattern brush's bitmap
constexpr int kMaxClipRects = 8192;                  // rectangles of a clip region
constexpr qint64 kMaxClipRectRows = qint64(1) << 27; // rectangles times the canvas height
constexpr qint64 kMaxRegionDataRects = 1 << 20;      // rectangles one region record may hold
constexpr double kMaxCoordinate = 1.0e7;             // device pixels, where drawing is clamped
constexpr qsizetype kMaxFeaturePoints = 1 << 20;     // vertices and centres kept for snapping
constexpr double kMaxMarkerSide = 20;                // picture pixels of a "small closed shape"

} // namespace picture::emf
