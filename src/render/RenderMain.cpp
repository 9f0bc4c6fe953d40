// SPDX-License-Identifier: GPL-3.0-or-later
// quorvane-render: the process the program draws the pictures it cannot bound in. Started by
// the program with its end of a socket pair (--socket N); enters its sandbox, sets up Qt, its
// image readers and fonts, then serves requests until the program goes.
#include "picture/PictureLimits.h"
#include "picture/RenderProtocol.h"
#include "render/RenderSandbox.h"
#include "render/RenderServer.h"

#include <QByteArray>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImageReader>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The largest picture at 100 % in its shared buffer, Qt's and Poppler's own working memory
// beside it, and the libraries mapped: past this an allocation fails (a refusal, or the
// process ends and the program refuses the load).
constexpr quint64 kAddressSpaceBytes = quint64(picture::kMaxDecodedPictureBytes) * 3 / 2;
constexpr int kOpenFiles = 64;

} // namespace

int main(int argc, char **argv) {
    int socket = 3;
    std::vector<char *> args(argv, argv + argc);
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--socket") == 0) {
            bool ok = false;
            socket = QByteArray(argv[i + 1]).toInt(&ok);
            if (!ok || socket < 0) {
                return 2;
            }
        }
    }
    // Before Qt opens anything it keeps: every later step, Qt's own set-up included, runs
    // within the limits. A process that cannot enter it reads no picture.
    QString applied;
    if (!render::enterRenderSandbox(
            {kAddressSpaceBytes, picture::protocol::kProcessCpuSeconds, kOpenFiles}, {socket},
            &applied)) {
        std::fprintf(stderr, "quorvane-render: no sandbox: %s\n", qPrintable(applied));
        return 3;
    }
    // No window is ever shown: the offscreen platform gives fonts and painting without a
    // display connection.
    static char platform[] = "-platform";
    static char offscreen[] = "offscreen";
    args.push_back(platform);
    args.push_back(offscreen);
    int count = int(args.size());
    args.push_back(nullptr);
    QGuiApplication application(count, args.data());
    // Everything Qt loads on first use is loaded now, before the first byte of a picture.
    QImageReader::supportedImageFormats();
    QFontDatabase::families();
    return render::serve(socket);
}
