// SPDX-License-Identifier: GPL-3.0-or-later
// Qt's raster engine spreads a large scaled drawing (a zoomed picture's stand-in) over Qt's
// global thread pool and waits for it. The pool makes its threads when first asked, so on a
// busy machine the first such drawing waited 10 to 25 ms for them to start. Starting them ahead
// of that, and keeping them, takes the wait off the first zoom.
#pragma once

namespace picture {

// Starts every thread of Qt's global pool and keeps them from expiring; does nothing once they
// are kept. Returns at once: the threads start on their own.
void makePaintThreadsReady();

} // namespace picture
