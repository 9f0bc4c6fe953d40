/*
 * Keeps the process-wide text slots and resets them together with the coordinate state.
 * onMainWindowCreated must run before onMainWindowLoaded: its fill would overwrite the header in
 * slot 100, and its reset would put both slopes back to 0.
 */
#include "model/SettingSlots.h"

#include "model/CoordinateState.h"

namespace mdlset {

QString &SettingSlots::operator[](int i) {
    Q_ASSERT(i >= 0 && i < Count);
    return m_slots[static_cast<std::size_t>(i)];
}

const QString &SettingSlots::operator[](int i) const {
    Q_ASSERT(i >= 0 && i < Count);
    return m_slots[static_cast<std::size_t>(i)];
}

void SettingSlots::fill(const QString &text) {
    m_slots.fill(text);
}

int slotInteger(const QString &text) {
    bool ok = false;
    // toShort fails outside -32768 to 32767, so "40000" gives 0.
    const short value = text.trimmed().toShort(&ok);
    return ok ? value : 0;
}

SettingSlots &settingSlots() {
    static SettingSlots instance;
    return instance;
}

void onMainWindowCreated() {
    settingSlots().fill(QStringLiteral("0"));
    coordinateState() = CoordinateState{};
}

void onMainWindowLoaded() {
    CoordinateState &state = coordinateState();
    state.XSlope = 1;
    state.YSlope = 1;
    settingSlots()[100] = QStringLiteral("X,Y\r\n");
}

} // namespace mdlset
