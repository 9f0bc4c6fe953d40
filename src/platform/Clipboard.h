// SPDX-License-Identifier: GPL-3.0-or-later
// The clipboard's picture for a paste, behind an interface so tests can put one there: which of
// the offered types is taken and its data. Qt's clipboard answers on the GUI thread; on X11 the
// program reads through a connection of its own on a worker (XcbClipboard.h), so a clipboard
// owner that answers slowly or never holds up no window.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

namespace platform {

// What a paste found on the clipboard.
struct PastedData {
    enum class Kind {
        Nothing,  // no picture offered, or no clipboard owner: the paste does nothing
        Svg,      // bytes hold an SVG drawing
        Raster,   // bytes hold an encoded raster picture (PNG, JPEG, ...), told by content
        Bitmap,   // bitmap holds a picture the platform decoded
        NoAnswer, // the owner did not hand its data over in time
        TooLarge, // the data passes the clipboard's byte limit
        Broken,   // the transfer failed: the owner refused the type, the connection broke
    };
    Kind kind = Kind::Nothing;
    QByteArray bytes;
    QImage bitmap;
};

// The types a paste takes as bytes, most wanted first: the SVG drawing, then the encoded
// raster types of picture::pastedRasterMimeTypes(). A bitmap comes only after all of them.
QStringList pastedByteTypes();
// The first of pastedByteTypes() that offered holds; empty for none.
QString preferredPastedType(const QStringList &offered);

class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    // Whether read() runs on a worker thread, where it may wait for the clipboard's owner;
    // otherwise it is called on the GUI thread and answers from what the platform holds.
    virtual bool readsOnWorker() const = 0;
    // The clipboard's picture in the most wanted type it offers (preferredPastedType), else
    // its bitmap. A read waiting for the owner is abandoned once stop is true (Nothing).
    virtual PastedData read(const std::atomic_bool &stop) const = 0;
};

// Through QClipboard, on the GUI thread.
class QtClipboardService final : public ClipboardService {
public:
    bool readsOnWorker() const override { return false; }
    PastedData read(const std::atomic_bool &stop) const override;
};

// The reader for the platform the program runs on: a connection of its own to x11Display (as
// DISPLAY names it) under the xcb platform, where it is built; Qt's clipboard elsewhere.
std::unique_ptr<ClipboardService> systemClipboardService(const QByteArray &x11Display);

// The message for a paste whose owner did not answer within its limit.
QString pasteNotAnsweredText();

} // namespace platform
