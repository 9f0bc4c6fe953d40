// SPDX-License-Identifier: GPL-3.0-or-later
// The number patterns of the readout ("0." + n zeros, optionally "E+##") and our formatter for
// them.
#pragma once

#include <QString>
#include <QStringView>
#include <cstdint>

namespace model {

// Formats value with a pattern "0." followed by n zeros (n from 0 to 255), optionally followed
// by "E+##". The value is taken at 15 significant decimal digits and rounded half away from
// zero; the decimal separator is always ".". Returns false, leaving out untouched, for an
// infinite or NaN value and for any other pattern.
bool formatNumber(double value, QStringView pattern, QString &out);

// "0." followed by decimals zeros; with exponentFlag 1 followed by "E+##"; empty for any flag
// other than 0 and 1.
QString buildFormatPattern(std::uint8_t exponentFlag, std::uint8_t decimals);

} // namespace model
