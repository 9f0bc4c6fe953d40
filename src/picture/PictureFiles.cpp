// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/PictureFiles.h"

namespace picture {

PictureLoadResult LoaderPictureFileService::load(const QString &path,
                                                 const std::atomic_bool &stop) const {
    // heldBytes keeps its default of 0, which skips the loader's own needsRoom tests.
    return loadPictureFile(path, &stop);
}

PictureLoadResult LoaderPictureFileService::loadBeside(const QString &path,
                                                       const std::atomic_bool &stop,
                                                       qint64 heldBytes) const {
    // With 200 MiB held, a raster costing over 920 MiB but within the 1120 MiB limit returns
    // needsRoom.
    return loadPictureFile(path, &stop, heldBytes);
}

} // namespace picture
