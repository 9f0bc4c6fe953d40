// SPDX-License-Identifier: GPL-3.0-or-later
// Fuzzes the project reader: any bytes to a project or a refusal with its message. A project
// taken is written again and reads back the same, and its picture goes through the picture
// loader at its page, as opening it in the window does.
#include "FuzzApplication.h"
#include "PictureFuzzing.h"
#include "model/ProjectFormat.h"
#include "platform/ProjectFile.h"

#include <QByteArray>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <variant>

namespace {

// Unlike assert(), this still stops the run when NDEBUG is defined, and libFuzzer reports the
// abort as a crash with the input that led to it.
void check(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Compares the stored bytes, not the numbers: 0.0 and -0.0 differ here though == calls them equal,
// and a NaN matches an identical NaN though == never does.
bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool sameProject(const model::Project &a, const model::Project &b) {
    // Presence is compared first, so both pictures are dereferenced only when both exist; two
    // projects without one count as equal here.
    bool same = a.picture.has_value() == b.picture.has_value() &&
                (!a.picture || *a.picture == *b.picture) && a.pointList == b.pointList &&
                sameBits(a.zoom, b.zoom) && a.format.x == b.format.x && a.format.y == b.format.y &&
                sameBits(a.calibration.xSlope, b.calibration.xSlope) &&
                sameBits(a.calibration.xIntercept, b.calibration.xIntercept) &&
                sameBits(a.calibration.ySlope, b.calibration.ySlope) &&
                sameBits(a.calibration.yIntercept, b.calibration.yIntercept) &&
                a.calibration.xLog == b.calibration.xLog &&
                a.calibration.yLog == b.calibration.yLog;
    for (std::size_t i = 0; i < a.referenceRows.size(); ++i) {
        const model::ReferenceRow &r = a.referenceRows[i];
        const model::ReferenceRow &s = b.referenceRows[i];
        same = same && r.valueText == s.valueText && r.exponentText == s.exponentText &&
               r.exponentValue == s.exponentValue && r.positionText == s.positionText;
    }
    return same;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    fuzzing::application("fuzz_project");
    const QByteArray text(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::variant<model::Project, model::ProjectRefusal> read = model::readProject(text);
    if (const auto *refusal = std::get_if<model::ProjectRefusal>(&read)) {
        // A refusal is a valid outcome as long as it has a text to show.
        check(!model::projectRefusalText(*refusal).isEmpty());
        return 0;
    }
    const model::Project &project = std::get<model::Project>(read);
    // The finite test is needed beside the comparison, since infinity is also greater than 0.
    check(std::isfinite(project.zoom) && project.zoom > 0);
    check(project.format.x.decimals >= 0 && project.format.x.decimals <= 255);
    check(project.format.y.decimals >= 0 && project.format.y.decimals <= 255);
    // The second reading is compared with the first project, not with the input bytes, so input
    // laid out differently from the writer's output still passes.
    const auto again = model::readProject(model::writeProject(project));
    // Must precede the std::get below, which would throw if the written text were refused.
    check(std::holds_alternative<model::Project>(again));
    check(sameProject(std::get<model::Project>(again), project));
    if (project.picture) {
        // A refused picture passes too: checkResult aborts only on an inconsistent result.
        fuzzing::checkResult(platform::loadProjectPicture(*project.picture));
    }
    return 0;
}
