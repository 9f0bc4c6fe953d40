// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/CalibrationRefusal.h"

namespace model {

// The switch has no default label, so a compiler can warn when a new enumerator has no case.
QString refusalMessage(CalibrationRefusal reason) {
    switch (reason) {
    case CalibrationRefusal::MissingInput:
        return QStringLiteral("座標及びスケールが未入力です");
    case CalibrationRefusal::BadDifference:
        return QStringLiteral("X軸座標左右の差、Y軸座標上下の差が不正です");
    case CalibrationRefusal::LogOfZero:
        return QStringLiteral("対数で０は受け付けません");
    case CalibrationRefusal::NotANumber:
        return QStringLiteral("数値として読めない入力があります");
    // Overflow leaves the switch instead of returning, so its text also answers a value outside
    // the enumeration.
    case CalibrationRefusal::Overflow:
        break;
    }
    return QStringLiteral("桁数オーバー、再設定入力してください");
}

QString calibrationTitle() {
    return QStringLiteral("ＸＹ座標入力");
}

} // namespace model
