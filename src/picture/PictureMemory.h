// SPDX-License-Identifier: GPL-3.0-or-later
// The memory a raster picture held in this process costs once it is shown, and the reduced
// copies the view draws it from below 100 %: one rule for the load, which refuses a picture
// that would not fit, and for the view, which never makes a copy the load did not count.
#pragma once

#include "picture/PictureLimits.h"

#include <QImage>
#include <QSize>
#include <QtGlobal>
#include <atomic>

namespace picture {

// A reduced copy of level n is the picture halved n times a side, each of its pixels the mean
// of the 2^n by 2^n block it covers. Level 0 is the picture itself.
qint64 reducedCopyBytes(const QSize &size, int level);

// Every picture may have the copy of this level (a quarter a side): the load counts it, so
// the view can always draw a small picture without scaling the whole one each time.
constexpr int kCountedReductionLevel = 2;

// The level that suits a draw at `scale` device pixels per picture pixel: the smallest copy
// still at least as large as what is drawn, so drawing it never halves it again (which would
// drop thin lines). 0 at 50 % and above, where the picture itself is drawn smoothly.
int reductionLevelFor(double scale);

// The level the view draws from at `scale`: the one that suits it, or a smaller one where its
// copy would not fit beside heldBytes (the picture and what is kept with it) within
// kMaxPictureMemoryBytes; never smaller than the counted level needs.
int affordableReductionLevel(const QSize &size, double scale, qint64 heldBytes);

// What a raster picture of this size costs at its peak: the larger of its decode
// (decodePeakBytes: the decoded picture, any copy into a layout that paints and the decoder's
// own buffers) and the shown picture with its counted reduced copy, plus encodedBytes, the
// file's or clipboard's bytes, held while it decodes and kept for the project afterwards.
// -1 when the size is not a picture's.
qint64 rasterPictureCost(const QSize &size, qint64 decodePeakBytes, qint64 encodedBytes);

// The picture reduced to the copy of that level; null for level 0, for a picture that is not
// of four bytes a pixel, or when there is no memory for it. Made off the window's thread, it
// gives up (null) once stop turns true.
QImage reducedCopy(const QImage &picture, int level, const std::atomic_bool *stop = nullptr);

} // namespace picture
