// SPDX-License-Identifier: GPL-3.0-or-later
// The render process's loop: reads the program's requests from its socket one at a time,
// opens and draws the pictures it is sent, and answers each with its numbers and, beside them,
// a shared buffer holding the pixels.
#pragma once

#include "picture/RenderTransport.h"

namespace render {

// Serves the requests on socket until the program closes it; the process's exit status.
int serve(int socket);

// The same server for a build without the render process: each call serves one request in
// the program's own process, the pixels in memory of their own. The requests a test sends to
// end the process are answered by nothing there.
picture::InProcessServer serveInProcess();

} // namespace render
