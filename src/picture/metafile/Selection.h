// SPDX-License-Identifier: GPL-3.0-or-later
// Selecting an object of the object table into the device context: a pen, brush or font
// replaces the one in use; what else an object may be is the record decoder's to handle.
#pragma once

#include <variant>

namespace picture::metafile {

// False when the object is none of the three.
template <typename Pen, typename Brush, typename Font, typename Object, typename Context>
bool selectDrawingObject(const Object &object, Context &dc) {
    if (const auto *pen = std::get_if<Pen>(&object)) {
        dc.pen = *pen;
    } else if (const auto *brush = std::get_if<Brush>(&object)) {
        dc.brush = *brush;
    } else if (const auto *font = std::get_if<Font>(&object)) {
        dc.font = *font;
    } else {
        return false;
    }
    return true;
}

} // namespace picture::metafile
