// SPDX-License-Identifier: GPL-3.0-or-later
// A corpus chart of the metafile benchmarks: its bytes, and the loop that plays it again for an
// 800 x 600 view of its middle at the zoom the benchmark's argument gives.
#pragma once

#include "picture/PictureDocument.h"
#include "support/BenchInputs.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace bench {

// The file's bytes, empty when the corpus does not hold it.
inline QByteArray corpusFile(const QString &relativePath) {
    QFile file(QDir(corpusDir()).filePath(relativePath));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Draws the part of document an 800 x 600 view at st.range(0) x shows, once an iteration;
// skipped with `why` when there is no document.
inline void drawCorpusPart(benchmark::State &st, const picture::PictureDocumentPtr &document,
                           const char *why) {
    if (!document) {
        st.SkipWithError(why);
        return;
    }
    const int scale = int(st.range(0));
    QImage view(800, 600, QImage::Format_RGB32);
    const QRectF source(QPointF(document->size().width() / 3.0, document->size().height() / 3.0),
                        QSizeF(800.0 / scale, 600.0 / scale));
    for (auto _ : st) {
        QPainter painter(&view);
        document->draw(painter, QRectF(0, 0, 800, 600), source);
    }
}

} // namespace bench
