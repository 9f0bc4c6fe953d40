// SPDX-License-Identifier: GPL-3.0-or-later
// Inputs the benchmarks make for themselves: chart-like pictures (in memory and as JPEG files),
// Windows metafiles of any number of records, and the record count of a metafile.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>
#include <benchmark/benchmark.h>

class QWidget;

namespace bench {

// A white picture with a frame, a grid, tick marks and two curves with markers, as a scanned or
// exported chart looks; its JPEG compresses like one.
QImage drawChart(const QSize &size);

// drawChart saved as a JPEG of quality 90; returns false if the file could not be written.
bool writeChartJpeg(const QString &path, const QSize &size);

// A placeable metafile of exactly `records` records (the end-of-file record included) drawing a
// chart: a few pens and brushes, then grid lines, a long polyline-like curve of line segments
// and small markers.
QByteArray makeChartMetafile(int records);

// How many records a metafile holds, the end-of-file record included; 0 if it is not one.
int countMetafileRecords(const QByteArray &bytes);

// Moves the pointer over `surface` once per benchmark iteration, to a different place inside
// `visible` each time (a real QMouseEvent, then the event loop carries out the repaints it
// caused); returns the number of moves.
int walkPointer(benchmark::State &state, QWidget *surface, const QSize &visible);

// A temporary folder for the files a benchmark writes, made on first use and removed when the
// process ends.
QString scratchFilePath(const QString &name);

// The folder of the shared test corpus: QUORVANE_CORPUS_DIR from the environment, else the
// one the build was configured with.
QString corpusDir();

} // namespace bench
