// Fuzzes the metafile player: parsing, sizing and playback into a small image.
#include "FuzzApplication.h"
#include "platform/wmf/WmfDocument.h"

#include <QImage>
#include <QPainter>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzing::application("fuzz_wmf");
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
