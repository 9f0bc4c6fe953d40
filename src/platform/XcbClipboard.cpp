// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/XcbClipboard.h"

#include "picture/ImageAllocationLimit.h"
#include "picture/SvgDocument.h"

#include <QBuffer>
#include <QImageReader>
#include <QList>
#include <QStringList>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <poll.h>
#include <xcb/xcb.h>
// xcb_poll_for_reply, for waiting on a reply with a limit.
#include <xcb/xcbext.h>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;
using Kind = PastedData::Kind;

// What xcb hands out (replies, events) is freed with free().
struct XcbFree {
    void operator()(void *memory) const { std::free(memory); }
};
template <typename T> using XcbPtr = std::unique_ptr<T, XcbFree>;

// The longest slice of a wait, so that a stop is seen soon.
constexpr int kStopCheckMs = 50;
// The owner's list of types: 16,384 atoms, of which the first 1,024 are looked at, far more
// than any program offers.
constexpr qint64 kMaxTargetsBytes = qint64(64) << 10;
constexpr int kMaxTargetsNamed = 1024;

int eventType(const xcb_generic_event_t &event) {
    return event.response_type & 0x7f;
}

// One paste's connection to the X server, with the window the owner puts its answers on.
class Paste {
public:
    Paste(const QByteArray &display, const std::atomic_bool &stop, int answerMs)
        : m_display(display), m_stop(stop), m_answer(answerMs) {}
    ~Paste() {
        // Closing the connection destroys the window and whatever the owner put on it.
        if (m_connection != nullptr) {
            xcb_disconnect(m_connection);
        }
    }
    Paste(const Paste &) = delete;
    Paste &operator=(const Paste &) = delete;

    PastedData read(qint64 maxBytes);

private:
    bool open();
    // Asks the X server for the time of this moment, which ConvertSelection wants.
    bool takeTimestamp();
    // The owner's data of type target, at most maxBytes; an empty array with *refused set
    // when the owner has none of that type; nullopt when it did not come (see m_failure).
    std::optional<QByteArray> convert(xcb_atom_t target, qint64 maxBytes, bool *refused);
    std::optional<QByteArray> readProperty(qint64 maxBytes);
    std::optional<QByteArray> readIncrements(qint64 announced, qint64 maxBytes);
    // The names of the types offered, as atoms; nullopt when they did not come.
    std::optional<QStringList> names(const QList<xcb_atom_t> &atoms);

    void startWaiting() { m_deadline = Clock::now() + m_answer; }
    // Whether the wait may go on: not past the limit, not stopped, the connection whole; if
    // not, m_failure says which.
    bool waitGoesOn();
    // Waits until the connection has something to read; false when the wait ended first
    // (the limit, stop, a broken connection), with m_failure saying which.
    bool waitReadable();
    XcbPtr<xcb_generic_event_t> nextEvent();
    // The reply to a request; null when the wait ended first, or when the server answered
    // with an error (then *refused, when given, is true).
    template <typename Reply> XcbPtr<Reply> reply(unsigned int sequence, bool *refused = nullptr);
    bool fail(Kind why) {
        m_failure = why;
        return false;
    }

    QByteArray m_display;
    const std::atomic_bool &m_stop;
    std::chrono::milliseconds m_answer;
    Clock::time_point m_deadline;
    Kind m_failure = Kind::Broken;
    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window = XCB_NONE;
    xcb_atom_t m_clipboard = XCB_NONE;
    xcb_atom_t m_targets = XCB_NONE;
    xcb_atom_t m_incr = XCB_NONE;
    xcb_atom_t m_property = XCB_NONE;
    xcb_timestamp_t m_time = XCB_CURRENT_TIME;
};

bool Paste::waitGoesOn() {
    if (xcb_connection_has_error(m_connection) != 0) {
        return fail(Kind::Broken);
    }
    if (m_stop.load()) {
        return fail(Kind::Nothing);
    }
    if (Clock::now() >= m_deadline) {
        return fail(Kind::NoAnswer);
    }
    return true;
}

bool Paste::waitReadable() {
    for (;;) {
        if (!waitGoesOn()) {
            return false;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(m_deadline - Clock::now());
        pollfd socket{xcb_get_file_descriptor(m_connection), POLLIN, 0};
        const int ready =
            ::poll(&socket, 1, int(std::clamp<qint64>(left.count(), 1, kStopCheckMs)));
        if (ready > 0) {
            return true;
        }
        if (ready < 0 && errno != EINTR) {
            return fail(Kind::Broken);
        }
    }
}

XcbPtr<xcb_generic_event_t> Paste::nextEvent() {
    xcb_flush(m_connection);
    // Any client may send events to any window: the limit holds however many come.
    while (waitGoesOn()) {
        if (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
            return XcbPtr<xcb_generic_event_t>(event);
        }
        if (!waitReadable()) {
            break;
        }
    }
    return nullptr;
}

// Never xcb's blocking wait for a reply, which a server grabbed by another client would hold
// up for good.
template <typename Reply> XcbPtr<Reply> Paste::reply(unsigned int sequence, bool *refused) {
    xcb_flush(m_connection);
    for (;;) {
        void *answer = nullptr;
        xcb_generic_error_t *error = nullptr;
        if (xcb_poll_for_reply(m_connection, sequence, &answer, &error) != 0) {
            if (refused != nullptr) {
                *refused = error != nullptr;
            }
            std::free(error);
            if (answer == nullptr) {
                fail(Kind::Broken);
            }
            return XcbPtr<Reply>(static_cast<Reply *>(answer));
        }
        if (!waitReadable()) {
            return nullptr;
        }
    }
}

bool Paste::open() {
    int screenNumber = 0;
    m_connection =
        xcb_connect(m_display.isEmpty() ? nullptr : m_display.constData(), &screenNumber);
    if (xcb_connection_has_error(m_connection) != 0) {
        return fail(Kind::Broken);
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < screenNumber && screens.rem > 0; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem <= 0) {
        return fail(Kind::Broken);
    }
    m_window = xcb_generate_id(m_connection);
    // Property changes tell when the owner has put the next piece of an incremental transfer.
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screens.data->root, 0, 0, 1, 1,
                      0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK,
                      &events);

    const char *const atomNames[] = {"CLIPBOARD", "TARGETS", "INCR", "QUORVANE_PASTE"};
    xcb_atom_t *const atoms[] = {&m_clipboard, &m_targets, &m_incr, &m_property};
    xcb_intern_atom_cookie_t cookies[std::size(atomNames)];
    for (std::size_t i = 0; i < std::size(atomNames); ++i) {
        cookies[i] =
            xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(atomNames[i])), atomNames[i]);
    }
    startWaiting();
    for (std::size_t i = 0; i < std::size(atomNames); ++i) {
        const auto interned = reply<xcb_intern_atom_reply_t>(cookies[i].sequence);
        if (!interned) {
            return false;
        }
        *atoms[i] = interned->atom;
    }
    return true;
}

bool Paste::takeTimestamp() {
    // A change of nothing on our own window: the server's notice of it carries its time.
    xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_window, m_property, XCB_ATOM_STRING,
                        8, 0, nullptr);
    startWaiting();
    for (;;) {
        const XcbPtr<xcb_generic_event_t> event = nextEvent();
        if (!event) {
            return false;
        }
        if (eventType(*event) == XCB_PROPERTY_NOTIFY) {
            const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event.get());
            if (notify->window == m_window && notify->atom == m_property) {
                m_time = notify->time;
                return true;
            }
        }
    }
}

std::optional<QByteArray> Paste::convert(xcb_atom_t target, qint64 maxBytes, bool *refused) {
    *refused = false;
    xcb_convert_selection(m_connection, m_window, m_clipboard, target, m_property, m_time);
    startWaiting();
    for (;;) {
        const XcbPtr<xcb_generic_event_t> event = nextEvent();
        if (!event) {
            return std::nullopt;
        }
        if (eventType(*event) != XCB_SELECTION_NOTIFY) {
            continue;
        }
        const auto *notify = reinterpret_cast<const xcb_selection_notify_event_t *>(event.get());
        if (notify->requestor != m_window || notify->selection != m_clipboard ||
            notify->target != target) {
            continue;
        }
        if (notify->property == XCB_NONE) {
            *refused = true;
            return QByteArray();
        }
        if (notify->property != m_property) {
            fail(Kind::Broken);
            return std::nullopt;
        }
        return readProperty(maxBytes);
    }
}

std::optional<QByteArray> Paste::readProperty(qint64 maxBytes) {
    // Its type and size first, with at most the four bytes of an incremental transfer's size.
    startWaiting();
    const auto head = reply<xcb_get_property_reply_t>(
        xcb_get_property(m_connection, 0, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1)
            .sequence);
    if (!head) {
        return std::nullopt;
    }
    const qint64 headBytes = xcb_get_property_value_length(head.get());
    if (head->type == m_incr) {
        if (head->format != 32 || headBytes < 4) {
            fail(Kind::Broken);
            return std::nullopt;
        }
        quint32 announced = 0;
        std::memcpy(&announced, xcb_get_property_value(head.get()), sizeof announced);
        return readIncrements(announced, maxBytes);
    }
    const qint64 size = headBytes + head->bytes_after;
    if (size > maxBytes) {
        fail(Kind::TooLarge);
        return std::nullopt;
    }
    const auto whole = reply<xcb_get_property_reply_t>(
        xcb_get_property(m_connection, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                         uint32_t((size + 3) / 4))
            .sequence);
    if (!whole) {
        return std::nullopt;
    }
    return QByteArray(static_cast<const char *>(xcb_get_property_value(whole.get())),
                      xcb_get_property_value_length(whole.get()));
}

std::optional<QByteArray> Paste::readIncrements(qint64 announced, qint64 maxBytes) {
    // The size an owner announces is at least what it sends.
    if (announced > maxBytes) {
        fail(Kind::TooLarge);
        return std::nullopt;
    }
    // Deleting the announcement asks for the first piece; deleting each piece, for the next.
    xcb_delete_property(m_connection, m_window, m_property);
    QByteArray bytes;
    for (;;) {
        startWaiting();
        const XcbPtr<xcb_generic_event_t> event = nextEvent();
        if (!event) {
            return std::nullopt;
        }
        if (eventType(*event) != XCB_PROPERTY_NOTIFY) {
            continue;
        }
        const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event.get());
        if (notify->window != m_window || notify->atom != m_property ||
            notify->state != XCB_PROPERTY_NEW_VALUE) {
            continue;
        }
        // At most what is left under the limit, and one unit more to see a piece past it.
        const qint64 allowed = maxBytes - bytes.size();
        const auto piece = reply<xcb_get_property_reply_t>(
            xcb_get_property(m_connection, 1, m_window, m_property, XCB_GET_PROPERTY_TYPE_ANY, 0,
                             uint32_t(allowed / 4 + 1))
                .sequence);
        if (!piece) {
            return std::nullopt;
        }
        const int length = xcb_get_property_value_length(piece.get());
        if (length == 0 && piece->bytes_after == 0) {
            return bytes;
        }
        if (length > allowed || piece->bytes_after != 0) {
            fail(Kind::TooLarge);
            return std::nullopt;
        }
        bytes.append(static_cast<const char *>(xcb_get_property_value(piece.get())), length);
    }
}

std::optional<QStringList> Paste::names(const QList<xcb_atom_t> &atoms) {
    QList<xcb_get_atom_name_cookie_t> cookies;
    for (const xcb_atom_t atom : atoms) {
        cookies.append(xcb_get_atom_name(m_connection, atom));
    }
    startWaiting();
    QStringList names;
    for (const xcb_get_atom_name_cookie_t &cookie : cookies) {
        bool unknown = false;
        const auto named = reply<xcb_get_atom_name_reply_t>(cookie.sequence, &unknown);
        if (!named && !unknown) {
            return std::nullopt;
        }
        // An atom the server does not know names nothing wanted.
        names.append(named ? QString::fromLatin1(xcb_get_atom_name_name(named.get()),
                                                 xcb_get_atom_name_name_length(named.get()))
                           : QString());
    }
    return names;
}

// Bytes of an image type Qt reads but the program takes from no bytes of its own (say
// image/x-portable-pixmap), decoded as Qt's clipboard would, within the picture limits. Only
// the reader of that type is asked, so no other image plugin is loaded for it.
PastedData decodedBitmap(QByteArray bytes, const QString &type) {
    const QList<QByteArray> formats = QImageReader::imageFormatsForMimeType(type.toLatin1());
    if (formats.isEmpty()) {
        return {Kind::Broken, {}, {}};
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, formats.constFirst());
    reader.setAutoDetectImageFormat(false);
    const QSize size = reader.size();
    if (size.isValid() && !picture::isDecodedSizeAllowed(size)) {
        return {Kind::TooLarge, {}, {}};
    }
    QImage bitmap;
    {
        const picture::ScopedImageAllocationLimit limit(picture::kMaxClipboardPictureBytes);
        bitmap = reader.read();
    }
    if (bitmap.isNull()) {
        return {Kind::Broken, {}, {}};
    }
    return {Kind::Bitmap, {}, std::move(bitmap)};
}

// The type a paste takes: the most wanted of the program's own, else the first type Qt's
// clipboard would have decoded into a bitmap; empty for none.
QString chosenType(const QStringList &offered, bool *decodedByQt) {
    *decodedByQt = false;
    if (QString type = preferredPastedType(offered); !type.isEmpty()) {
        return type;
    }
    for (const QByteArray &type : QImageReader::supportedMimeTypes()) {
        if (offered.contains(QString::fromLatin1(type))) {
            *decodedByQt = true;
            return QString::fromLatin1(type);
        }
    }
    return QString();
}

PastedData Paste::read(qint64 maxBytes) {
    if (!open()) {
        return {m_failure, {}, {}};
    }
    startWaiting();
    const auto owner = reply<xcb_get_selection_owner_reply_t>(
        xcb_get_selection_owner(m_connection, m_clipboard).sequence);
    if (!owner) {
        return {m_failure, {}, {}};
    }
    if (owner->owner == XCB_NONE) {
        return {};
    }
    if (!takeTimestamp()) {
        return {m_failure, {}, {}};
    }
    bool refused = false;
    const std::optional<QByteArray> targets = convert(m_targets, kMaxTargetsBytes, &refused);
    if (!targets) {
        return {m_failure, {}, {}};
    }
    // An owner that names no types offers nothing to take.
    QList<xcb_atom_t> atoms;
    for (qsizetype at = 0; at + 4 <= targets->size() && atoms.size() < kMaxTargetsNamed; at += 4) {
        xcb_atom_t atom = XCB_NONE;
        std::memcpy(&atom, targets->constData() + at, sizeof atom);
        atoms.append(atom);
    }
    const std::optional<QStringList> offered = names(atoms);
    if (!offered) {
        return {m_failure, {}, {}};
    }
    bool decodedByQt = false;
    const QString type = chosenType(*offered, &decodedByQt);
    if (type.isEmpty()) {
        return {};
    }
    std::optional<QByteArray> bytes = convert(atoms.at(offered->indexOf(type)), maxBytes, &refused);
    if (!bytes) {
        return {m_failure, {}, {}};
    }
    if (refused) {
        return {Kind::Broken, {}, {}};
    }
    // An owner that offers a type and hands over nothing for it has no picture after all.
    if (bytes->isEmpty()) {
        return {};
    }
    if (decodedByQt) {
        return decodedBitmap(std::move(*bytes), type);
    }
    return {type == picture::svgMimeType() ? Kind::Svg : Kind::Raster, std::move(*bytes), {}};
}

} // namespace

XcbClipboardService::XcbClipboardService(QByteArray display, int answerMs, qint64 maxBytes)
    : m_display(std::move(display)), m_answerMs(answerMs), m_maxBytes(maxBytes) {}

PastedData XcbClipboardService::read(const std::atomic_bool &stop) const {
    Paste paste(m_display, stop, m_answerMs);
    return paste.read(m_maxBytes);
}

} // namespace platform
