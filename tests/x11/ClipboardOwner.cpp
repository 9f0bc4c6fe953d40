// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipboardOwner.h"

#include <QHash>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <poll.h>
#include <xcb/xcb.h>

namespace testing {

namespace {

// Claims the CLIPBOARD selection of an X display for an unmapped window and serves it from a
// thread. The constructor runs start(), which connects, interns the atoms, takes the selection and
// hands the connection to the thread; run() then answers each request by the script's Answer. An
// incremental answer is driven by the requestor, whose deletion of the property calls for the next
// piece. The loop and the owner's caller share m_stop, m_pieces and, under m_mutex, m_asked.
// Replies and events come from malloc, so XcbPtr releases them with free().
struct XcbFree {
    void operator()(void *memory) const { std::free(memory); }
};
template <typename T> using XcbPtr = std::unique_ptr<T, XcbFree>;

// Waits for the server's reply. The 0 has the atom created if it does not exist yet, so XCB_NONE
// means that the request failed.
xcb_atom_t intern(xcb_connection_t *connection, const QByteArray &name) {
    const XcbPtr<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.constData()),
        nullptr));
    return reply ? reply->atom : XCB_NONE;
}

// Makes a round trip to the server. The name in the reply has no terminating zero, so its length
// goes with it; without a reply the name is empty.
QString atomName(xcb_connection_t *connection, xcb_atom_t atom) {
    const XcbPtr<xcb_get_atom_name_reply_t> reply(
        xcb_get_atom_name_reply(connection, xcb_get_atom_name(connection, atom), nullptr));
    if (!reply) {
        return QString();
    }
    return QString::fromLatin1(xcb_get_atom_name_name(reply.get()),
                               xcb_get_atom_name_name_length(reply.get()));
}

// Tells the requestor how its request ended: property names where the data lies, and XCB_NONE
// means refused. The other fields are copied from the request so the requestor can match the two.
// The event is only queued here; run() flushes it.
void notify(xcb_connection_t *connection, const xcb_selection_request_event_t &request,
            xcb_atom_t property) {
    xcb_selection_notify_event_t event{};
    event.response_type = XCB_SELECTION_NOTIFY;
    event.time = request.time;
    event.requestor = request.requestor;
    event.selection = request.selection;
    event.target = request.target;
    event.property = property;
    xcb_send_event(connection, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char *>(&event));
}

} // namespace

// Owns the xcb connection. xcb_connect returns an object even when it fails, so that one is
// disconnected too. Closing the connection makes the server destroy the window and drop its
// selection.
struct ClipboardOwner::Connection {
    xcb_connection_t *xcb = nullptr;
    xcb_window_t window = XCB_NONE;
    xcb_atom_t clipboard = XCB_NONE;
    xcb_atom_t targets = XCB_NONE;
    xcb_atom_t incr = XCB_NONE;
    QHash<xcb_atom_t, int> types; // atom -> index into the script's types
    ~Connection() {
        if (xcb != nullptr) {
            xcb_disconnect(xcb);
        }
    }
};

ClipboardOwner::ClipboardOwner(QByteArray display, Script script)
    : m_display(std::move(display)), m_script(std::move(script)) {
    start();
}

// An idle run() sees the flag after at most one 20 ms poll. The join has to come before the
// members go, since the thread uses them.
ClipboardOwner::~ClipboardOwner() {
    m_stop = true;
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

// Uses a connection of its own, closed on return. A display it cannot connect to counts as having
// no owner.
bool ClipboardOwner::anyOwner(const QByteArray &display) {
    Connection connection;
    connection.xcb = xcb_connect(display.constData(), nullptr);
    if (xcb_connection_has_error(connection.xcb) != 0) {
        return false;
    }
    const XcbPtr<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        connection.xcb,
        xcb_get_selection_owner(connection.xcb, intern(connection.xcb, "CLIPBOARD")), nullptr));
    return owner && owner->owner != XCB_NONE;
}

bool ClipboardOwner::start() {
    auto connection = std::make_unique<Connection>();
    connection->xcb = xcb_connect(m_display.constData(), nullptr);
    if (xcb_connection_has_error(connection->xcb) != 0) {
        m_error =
            QStringLiteral("the owner could not connect to ") + QString::fromLatin1(m_display);
        return false;
    }
    xcb_connection_t *xcb = connection->xcb;
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(xcb)).data;
    connection->window = xcb_generate_id(xcb);
    xcb_create_window(xcb, XCB_COPY_FROM_PARENT, connection->window, screen->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0, nullptr);
    connection->clipboard = intern(xcb, "CLIPBOARD");
    connection->targets = intern(xcb, "TARGETS");
    connection->incr = intern(xcb, "INCR");
    for (int i = 0; i < m_script.types.size(); ++i) {
        connection->types.insert(intern(xcb, m_script.types.at(i).name), i);
    }
    xcb_set_selection_owner(xcb, connection->window, connection->clipboard, XCB_CURRENT_TIME);
    // Setting the owner has no reply, so the selection is read back: only our own window there
    // proves the claim.
    const XcbPtr<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        xcb, xcb_get_selection_owner(xcb, connection->clipboard), nullptr));
    if (!owner || owner->owner != connection->window) {
        m_error = QStringLiteral("the owner did not get the clipboard");
        return false;
    }
    // The connection passes to the thread, which disconnects once run() returns and so gives up
    // the clipboard. From here m_thread is joinable, which is what started() reports.
    m_thread = std::thread([this, taken = connection.release()] {
        const std::unique_ptr<Connection> owned(taken);
        run(taken);
    });
    return true;
}

QStringList ClipboardOwner::asked() const {
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_asked;
}

void ClipboardOwner::run(Connection *connection) {
    xcb_connection_t *xcb = connection->xcb;
    // The transfer in increments under way: to whom, which type, how far.
    struct Transfer {
        xcb_window_t requestor = XCB_NONE;
        xcb_atom_t property = XCB_NONE;
        xcb_atom_t type = XCB_NONE;
        QByteArray bytes;
        qsizetype sent = 0;
        bool active = false;
    } transfer;

    while (!m_stop.load()) {
        // Events in xcb's queue are taken before sleeping: the wait for a reply in atomName() may
        // have read them off the socket already, where poll() would not see them.
        XcbPtr<xcb_generic_event_t> event(xcb_poll_for_event(xcb));
        if (!event) {
            if (xcb_connection_has_error(xcb) != 0) {
                return;
            }
            pollfd socket{xcb_get_file_descriptor(xcb), POLLIN, 0};
            ::poll(&socket, 1, 20);
            continue;
        }
        const int type = event->response_type & 0x7f;
        if (type == XCB_SELECTION_REQUEST) {
            const auto &request = *reinterpret_cast<xcb_selection_request_event_t *>(event.get());
            {
                // The name is looked up before the lock is taken, so asked() does not wait for the
                // server. It is noted before any answer goes out, so a reader that has its answer
                // finds its request listed.
                const QString name = request.target == connection->targets
                                         ? QStringLiteral("TARGETS")
                                         : atomName(xcb, request.target);
                const std::lock_guard<std::mutex> lock(m_mutex);
                m_asked.append(name);
            }
            if (m_script.answer == Answer::Never) {
                continue;
            }
            if (request.target == connection->targets) {
                QList<xcb_atom_t> atoms{connection->targets};
                for (auto it = connection->types.cbegin(); it != connection->types.cend(); ++it) {
                    atoms.append(it.key());
                }
                xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                                    XCB_ATOM_ATOM, 32, uint32_t(atoms.size()), atoms.constData());
                notify(xcb, request, request.property);
            } else if (!connection->types.contains(request.target) ||
                       m_script.answer == Answer::Refusing) {
                // The list of types was answered above even for Refusing, so a refusal meets only
                // requests for data.
                notify(xcb, request, XCB_NONE);
            } else if (m_script.answer == Answer::AtOnce) {
                const QByteArray &bytes =
                    m_script.types.at(connection->types.value(request.target)).bytes;
                xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                                    request.target, 8, uint32_t(bytes.size()), bytes.constData());
                notify(xcb, request, request.property);
            } else {
                transfer.requestor = request.requestor;
                transfer.property = request.property;
                transfer.type = request.target;
                transfer.bytes = m_script.types.at(connection->types.value(request.target)).bytes;
                transfer.sent = 0;
                transfer.active = true;
                // The requestor's deletions of the property ask for each next piece.
                const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
                // Must come before the announcement: the requestor starts the transfer by deleting
                // the announced property, and without the mask that deletion would pass unseen.
                xcb_change_window_attributes(xcb, request.requestor, XCB_CW_EVENT_MASK, &events);
                const uint32_t announced = uint32_t(
                    m_script.announcedBytes < 0 ? transfer.bytes.size() : m_script.announcedBytes);
                xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, request.requestor, request.property,
                                    connection->incr, 32, 1, &announced);
                notify(xcb, request, request.property);
            }
            xcb_flush(xcb);
        } else if (type == XCB_PROPERTY_NOTIFY && transfer.active) {
            const auto &change = *reinterpret_cast<xcb_property_notify_event_t *>(event.get());
            // Our own writes raise events for this property too, with another state. Answering
            // those would overwrite a piece the requestor has not taken yet.
            if (change.window != transfer.requestor || change.atom != transfer.property ||
                change.state != XCB_PROPERTY_DELETE) {
                continue;
            }
            // For 10000 bytes in pieces of 4096 the sizes are 4096, 4096, 1808 and 0, so
            // piecesSent() ends at 4.
            const qsizetype piece =
                std::min<qsizetype>(m_script.pieceBytes, transfer.bytes.size() - transfer.sent);
            // The last piece is an empty one.
            xcb_change_property(xcb, XCB_PROP_MODE_REPLACE, transfer.requestor, transfer.property,
                                transfer.type, 8, uint32_t(piece),
                                transfer.bytes.constData() + transfer.sent);
            transfer.sent += piece;
            transfer.active = piece > 0;
            ++m_pieces;
            xcb_flush(xcb);
        }
    }
}

} // namespace testing
