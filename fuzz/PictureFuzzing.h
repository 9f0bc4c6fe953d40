// SPDX-License-Identifier: GPL-3.0-or-later
// The body every per-kind picture target shares: inputs of its kind through the whole loader,
// which must give a document of the image's size or a refusal with one of its messages.
#pragma once

#include "FuzzApplication.h"
#include "picture/PictureLimits.h"
#include "picture/PictureLoader.h"

#include <QByteArrayView>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace fuzzing {

// A document of the image's size, a refusal with one of the two messages, or a PDF whose page
// is still to be chosen; nothing else.
inline void checkResult(const picture::PictureLoadResult &result) {
    if (result.ok()) {
        if (result.document == nullptr || result.document->size() != result.image.size()) {
            std::abort();
        }
    } else if (result.needsPageChoice()) {
        if (result.document != nullptr) {
            std::abort();
        }
    } else if (result.document != nullptr ||
               (picture::refusalMessage(result.refusal) != picture::pictureLoadErrorText() &&
                picture::refusalMessage(result.refusal) != picture::pictureTooLargeErrorText())) {
        std::abort();
    }
}

// Inputs that start with none of the kind's signatures are left out of the corpus (-1), so
// each target spends its time inside its own kind's checks and decoder; no signatures: any kind.
inline int fuzzPictureKind(const uint8_t *data, size_t size, const char *name,
                           std::initializer_list<QByteArrayView> signatures) {
    application(name);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    bool ofKind = signatures.size() == 0;
    for (const QByteArrayView signature : signatures) {
        ofKind = ofKind || QByteArrayView(bytes).startsWith(signature);
    }
    if (!ofKind) {
        return -1;
    }
    const picture::PictureLoadResult result = picture::loadPictureBytes(bytes);
    checkResult(result);
    // A PDF of several pages waits for the user's choice: its first and last pages stand in.
    if (result.needsPageChoice()) {
        const int pages = result.pages->pageCount();
        if (pages < 2) {
            std::abort();
        }
        checkResult(picture::loadPdfPage(*result.pages, 0));
        checkResult(picture::loadPdfPage(*result.pages, pages - 1));
    }
    return 0;
}

// A raster kind the render process decodes (TIFF, WebP), run here as it runs there: the kind's
// check, then Qt's reader, within the limit of one picture. ofKind is the loader's own test.
inline int fuzzRasterInProcess(const uint8_t *data, size_t size, const char *name,
                               bool (*ofKind)(QByteArrayView)) {
    application(name);
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    if (!ofKind(bytes)) {
        return -1;
    }
    checkResult(picture::decodeEncodedRaster(bytes, picture::kMaxDecodedPictureBytes));
    return 0;
}

} // namespace fuzzing
