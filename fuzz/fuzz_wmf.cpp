// Fuzzes the metafile player as the picture loader uses it: parsing, sizing and playback at the
// file's real size (up to the player's limits), so work and memory bombs show as findings.
#include "FuzzApplication.h"
#include "platform/wmf/WmfRender.h"

#include <QImage>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    fuzzing::application("fuzz_wmf");
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QImage image = platform::wmf::renderWmf(bytes);
    Q_UNUSED(image)
    return 0;
}
