// The 101 text slots where the dialogs park their fields while closed, and the two main-window
// lifecycle steps that give the slots and the coordinate state their start values.
#pragma once

#include <QString>
#include <array>

namespace mdlset {

// Slot map: 0-3 format dialog, 10-13 / 15-18 / 20-23 calibration rows (value, position,
// exponent), 100 the kept copy of the point list. Every other slot stays "0".
class SettingSlots {
public:
    static constexpr int Count = 101;

    QString &operator[](int i);
    const QString &operator[](int i) const;

    void fill(const QString &text);

private:
    std::array<QString, Count> m_slots;
};

// The number a slot text stands for where a dialog reads it back into a scroll bar or a check
// box: a 16-bit integer, 0 when the text is not one.
int slotInteger(const QString &text);

// The one instance of the process, created on first use.
SettingSlots &settingSlots();

// Main window creation: all 101 slots become "0" and the coordinate state gets its defaults.
void onMainWindowCreated();
// Main window load: both slopes become 1 and slot 100 receives the point list header.
void onMainWindowLoaded();

} // namespace mdlset
