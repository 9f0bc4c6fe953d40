// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a picture file into a document, behind an interface so a test can hold a load back
// or stand in for it. Loads run on a worker thread, so an implementation must be thread-safe.
#pragma once

#include "picture/PictureLoader.h"

#include <QString>
#include <atomic>

namespace picture {

class PictureFileService {
public:
    virtual ~PictureFileService() = default;
    // The file's picture, or the reason it was refused. stop turns true when the result is no
    // longer wanted; a load may then end early with any result.
    virtual PictureLoadResult load(const QString &path, const std::atomic_bool &stop) const = 0;
    // The same beside a picture shown that holds heldBytes: a raster picture that does not fit
    // beside it comes back with needsRoom, undecoded. By default the same as load.
    virtual PictureLoadResult loadBeside(const QString &path, const std::atomic_bool &stop,
                                         qint64 heldBytes) const {
        Q_UNUSED(heldBytes);
        return load(path, stop);
    }
};

// The program's own loader.
class LoaderPictureFileService final : public PictureFileService {
public:
    PictureLoadResult load(const QString &path, const std::atomic_bool &stop) const override;
    PictureLoadResult loadBeside(const QString &path, const std::atomic_bool &stop,
                                 qint64 heldBytes) const override;
};

} // namespace picture
