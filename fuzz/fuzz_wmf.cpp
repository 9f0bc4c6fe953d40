// Fuzzes the metafile player: parsing, sizing and playback into a small image.
#include "platform/wmf/WmfDocument.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <cstdint>

namespace {

QGuiApplication *application() {
    static int argc = 1;
    static char name[] = "fuzz_wmf";
    static char *argv[] = {name, nullptr};
    // Fonts and the raster engine need a GUI application; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(argc, argv);
    return &app;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    application();
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto document = platform::wmf::WmfDocument::parse(bytes);
    if (!document) {
        return 0;
    }
    const QSize natural = document->naturalSize();
    QImage image(natural.boundedTo(QSize(192, 192)), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    document->play(painter, image.size());
    return 0;
}
