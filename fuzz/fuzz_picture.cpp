// Fuzzes the whole picture entry: bytes of any kind to an image or a refusal.
#include "FuzzApplication.h"
#include "platform/PictureLoader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzing::application("fuzz_picture");
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const platform::PictureLoadResult result = platform::loadPictureBytes(bytes);
    if (result.ok() && result.image.isNull()) {
        std::abort();
    }
    return 0;
}
