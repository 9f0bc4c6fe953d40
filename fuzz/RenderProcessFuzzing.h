// SPDX-License-Identifier: GPL-3.0-or-later
// The body of the targets that send every input through the render process, as the program
// does, so the process's limits are what is tested: one render process kept for the run, each
// input a picture load (and, for a drawing, a zoomed re-render; for a PDF of several pages,
// its first and last pages and a thumbnail). Each load must give a document or a refusal with
// one of the two messages within the client's time limits (a hang is a libFuzzer timeout);
// after an input that ended the process, the next picture must be served by a new one.
// The fuzzer sees only this side's coverage: these targets start from the corpora of the
// in-process targets of the same kinds.
//
// Environment: QUORVANE_FUZZ_RENDER_PROGRAM, the render program to start (default: the one
// built beside the target); QUORVANE_FUZZ_KEEP, a folder where inputs that ended the process
// ("ended-") or took longer than QUORVANE_FUZZ_SLOW_MS (default 3000: "slow-") are kept, a
// few of each, for a look at why.
#pragma once

#include "PictureFuzzing.h"
#include "picture/PdfDocument.h"
#include "picture/RenderClient.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <map>

namespace fuzzing {

// A picture every render process draws, to see a new one serve after an input ended the last.
inline const QByteArray &servedPicture() {
    static const QByteArray svg("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4\" "
                                "height=\"4\"><rect width=\"2\" height=\"4\"/></svg>");
    return svg;
}

// Keeps input under prefix in the keep folder, up to a few files per prefix.
inline void keepInput(const QByteArray &bytes, const char *prefix) {
    static const QString folder = QFile::decodeName(qgetenv("QUORVANE_FUZZ_KEEP"));
    static std::map<QByteArray, int> kept;
    constexpr int kMaxKept = 25;
    int &count = kept[prefix];
    if (folder.isEmpty() || count >= kMaxKept) {
        return;
    }
    ++count;
    QDir().mkpath(folder);
    const QByteArray hash = QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex();
    QFile file(QDir(folder).filePath(QLatin1String(prefix) + QLatin1String(hash)));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(bytes);
    }
}

// A drawing's middle drawn again at 8x, as the loupe asks the process for it.
inline void drawMagnified(const picture::PictureDocument &document) {
    QImage loupe(64, 64, QImage::Format_RGB32);
    QPainter painter(&loupe);
    const QSizeF middle = QSizeF(document.size()) / 2;
    document.draw(painter, QRectF(0, 0, 64, 64),
                  QRectF(middle.width() - 4, middle.height() - 4, 8, 8));
}

// One load and what the window would ask next of what it gave.
inline void loadAsTheWindowDoes(const QByteArray &bytes) {
    const picture::PictureLoadResult result = picture::loadPictureBytes(bytes);
    checkResult(result);
    if (result.ok() && result.document->isVector()) {
        drawMagnified(*result.document);
    }
    if (result.needsPageChoice()) {
        const int pages = result.pages->pageCount();
        if (pages < 2) {
            std::abort();
        }
        result.pages->thumbnail(0, QSize(96, 96));
        for (const int index : {0, pages - 1}) {
            const picture::PictureLoadResult page = picture::loadPdfPage(*result.pages, index);
            checkResult(page);
            if (page.ok()) {
                drawMagnified(*page.document);
            }
        }
    }
}

// ofKind: the loader's own test of the kind; inputs of other kinds are left out of the corpus.
inline int fuzzThroughRenderProcess(const uint8_t *data, size_t size, const char *name,
                                    bool (*ofKind)(QByteArrayView)) {
    application(name);
    static const bool program = [] {
        const QByteArray path = qgetenv("QUORVANE_FUZZ_RENDER_PROGRAM");
        if (!path.isEmpty()) {
            picture::RenderClient::setProgram(QFile::decodeName(path));
        }
        return true;
    }();
    Q_UNUSED(program)
    static const qint64 slowMs = qEnvironmentVariableIsSet("QUORVANE_FUZZ_SLOW_MS")
                                     ? qEnvironmentVariableIntValue("QUORVANE_FUZZ_SLOW_MS")
                                     : 3000;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!ofKind(bytes)) {
        return -1;
    }
    picture::RenderClient &client = picture::RenderClient::shared();
    const qint64 before = client.processId();
    QElapsedTimer timer;
    timer.start();
    loadAsTheWindowDoes(bytes);
    if (timer.elapsed() > slowMs) {
        keepInput(bytes, "slow-");
    }
    // The process this input met (none yet for the first) is gone: a crash, a limit or the
    // client's time limit ended it. The next picture must be served all the same.
    if (before != 0 && client.processId() != before) {
        keepInput(bytes, "ended-");
        const picture::PictureLoadResult served = picture::loadPictureBytes(servedPicture());
        if (!served.ok() || served.image.size() != QSize(4, 4) || client.processId() == 0 ||
            client.processId() == before) {
            std::fputs("the render process did not serve again after an input ended it\n", stderr);
            std::abort();
        }
    }
    return 0;
}

} // namespace fuzzing
