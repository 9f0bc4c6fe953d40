// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/PictureLog.h"

namespace picture {

// Warnings and above by default: what is logged here is for whoever looks into a picture.
Q_LOGGING_CATEGORY(pictureLog, "quorvane.picture", QtWarningMsg)

} // namespace picture
