// SPDX-License-Identifier: GPL-3.0-or-later
// The limits both metafile kinds are held to against hostile files, in one place: beyond them
// playback stops, a part is left out, or the file is refused. The work budget counts in units
// of one solidly painted pixel (some 0.8 ns on the raster engine).
#pragma once

#include <QtGlobal>

namespace picture::metafile {

constexpr int kMaxSide = 16384;                    // pixels per side of the picture at 100 %
constexpr qint64 kMaxImageBytes = qint64(1) << 30; // the picture at 100 %, 32 bits a pixel
constexpr int kMaxSaveDepth = 1024;                // SAVEDC states kept; deeper ones counted
// Object table slots: WMF indexes them from 0, EMF names them from 1; either way 65,535.
constexpr int kMaxObjectSlots = 65535;
constexpr qint64 kMaxDibBytes = qint64(128) << 20; // one decoded bitmap of a record
// A region (a clip or a region record's) with more rectangles is not used.
constexpr int kMaxRegionRects = 10000;
// Device coordinates are clamped to this, so that Qt never sees values it cannot rasterise.
constexpr double kMaxCoordinate = 1.0e7;
// What a file's drawing is noted as, for snapping: closed shapes at most this many pixels a
// side count as markers; at most this many vertices and as many markers are kept.
constexpr double kMaxMarkerSide = 20;
constexpr qsizetype kMaxFeaturePoints = qsizetype(1) << 20;
// Fonts taller than this many output pixels are not drawn.
constexpr double kMaxTextPixels = 16384;

// The work one playback may do: about two seconds of the slowest kind of drawing (XOR fills
// of the largest picture); a file needing more is drawn up to there.
constexpr qint64 kWorkBudget = qint64(1000) * 1000 * 1000;
// Reading and dispatching one record.
constexpr qint64 kRecordCost = 40;

} // namespace picture::metafile
