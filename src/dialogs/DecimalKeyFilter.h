// SPDX-License-Identifier: GPL-3.0-or-later
// The key filter of the calibration value fields: the decimal key of a locale that writes a
// comma (de_DE and others) types the "." the number rule reads. Every other character is kept
// as typed, so a text that is no number (a letter, "2.5e3") stays visible and the calibration
// refuses it with its message rather than joining the digits around a dropped character.
#pragma once

#include <QLocale>
#include <QObject>
#include <QString>

namespace dialogs {

class DecimalKeyFilter final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // text as the field receives it: the locale's decimal separator becomes ".".
    static QString withDecimalPoint(const QString &text, const QLocale &locale = QLocale());

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace dialogs
