// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/FakeServices.h"

#include <memory>

namespace testing {

// Makes the five doubles, keeps a plain, non-owning pointer to each for the test to script and
// inspect, then moves them into services.
FakeServices::FakeServices() {
    auto m = std::make_unique<RecordingMessageBox>();
    auto f = std::make_unique<ScriptedFileDialogs>();
    auto c = std::make_unique<ScriptedColorDialog>();
    auto b = std::make_unique<FakeClipboard>();
    auto h = std::make_unique<RecordingHelp>();
    // Read before the moves below, since a moved-from unique_ptr gives null from get().
    messages = m.get();
    files = f.get();
    colors = c.get();
    clipboard = b.get();
    help = h.get();
    platform::Services &s = services;
    s.setMessageBox(std::move(m));
    s.setFileDialogs(std::move(f));
    s.setColorDialog(std::move(c));
    s.setClipboard(std::move(b));
    s.setHelp(std::move(h));
}

} // namespace testing
