// SPDX-License-Identifier: GPL-3.0-or-later
// The colour dialog, behind an interface so tests can answer it. Colours are 32-bit values
// written 0x00BBGGRR, as the program stores them.
#pragma once

#include <QColor>
#include <cstdint>
#include <optional>

namespace platform {

enum ColorDialogFlag : int { kColorInitialGiven = 1 };

inline QColor colorFromRgbValue(std::uint32_t value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

inline std::uint32_t rgbValueFromColor(const QColor &color) {
    return std::uint32_t(color.red()) | (std::uint32_t(color.green()) << 8) |
           (std::uint32_t(color.blue()) << 16);
}

class ColorDialogService {
public:
    virtual ~ColorDialogService() = default;
    // The chosen colour, or nullopt when the user cancelled or the dialog failed.
    virtual std::optional<std::uint32_t> pickColor(std::uint32_t initial, int flags) = 0;
};

class QtColorDialogService final : public ColorDialogService {
public:
    std::optional<std::uint32_t> pickColor(std::uint32_t initial, int flags) override;
};

} // namespace platform
