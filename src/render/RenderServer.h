// SPDX-License-Identifier: GPL-3.0-or-later
// The render process's loop: reads the program's requests from its socket one at a time,
// opens and draws the pictures it is sent, and answers each with its numbers and, beside them,
// a shared buffer holding the pixels.
#pragma once

namespace render {

// Serves the requests on socket until the program closes it; the process's exit status.
int serve(int socket);

} // namespace render
