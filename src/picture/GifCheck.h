// SPDX-License-Identifier: GPL-3.0-or-later
// Walks a GIF's blocks to the end of its first frame's data: Qt shows a frame cut short as a
// partly empty picture.
#pragma once

#include <QByteArrayView>

namespace picture {

bool isGifFirstFrameComplete(QByteArrayView bytes);

} // namespace picture
