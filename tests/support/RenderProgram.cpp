// SPDX-License-Identifier: GPL-3.0-or-later
// Built into every suite above the model: the suites start the render process built beside
// them, named by the build, rather than looking beside the suite's own executable.
#include "picture/RenderClient.h"

#include <QString>

namespace {

[[maybe_unused]] const bool renderProgramSet = [] {
    picture::RenderClient::setProgram(QStringLiteral(QUORVANE_RENDER_PROGRAM));
    return true;
}();

} // namespace
