// Fuzzes the whole picture entry: bytes of any kind to an image or a refusal.
#include "platform/PictureLoader.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>

namespace {

QGuiApplication *application() {
    static int argc = 1;
    static char name[] = "fuzz_picture";
    static char *argv[] = {name, nullptr};
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return &app;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    application();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const platform::PictureLoadResult result = platform::loadPictureBytes(bytes);
    if (result.ok() && result.image.isNull()) {
        std::abort();
    }
    return 0;
}
