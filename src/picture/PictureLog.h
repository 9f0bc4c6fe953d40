// SPDX-License-Identifier: GPL-3.0-or-later
// The logging category of the picture code, "quorvane.picture": refused pictures, skipped
// records and spent work budgets. Its debug and info messages are off unless QT_LOGGING_RULES
// (or QLoggingCategory::setFilterRules) turns them on, e.g. "quorvane.picture=true".
#pragma once

#include <QLoggingCategory>

namespace picture {

Q_DECLARE_LOGGING_CATEGORY(pictureLog)

} // namespace picture
