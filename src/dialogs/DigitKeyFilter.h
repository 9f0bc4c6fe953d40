// SPDX-License-Identifier: GPL-3.0-or-later
// The key filter of the calibration value fields: only the digits 0 to 9, "-", "." and backspace
// may be typed, whether the character comes as a key press or as text committed by an input
// method. Pasting is not a typed character and passes unfiltered; the calibration's number rule
// decides what the text means.
#pragma once

#include <QObject>
#include <QString>

namespace dialogs {

class DigitKeyFilter final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether ch may be typed into a value field.
    static bool isAllowed(QChar ch);
    // text without the characters that may not be typed.
    static QString allowedPart(const QString &text);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace dialogs
