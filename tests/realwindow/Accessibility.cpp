// SPDX-License-Identifier: GPL-3.0-or-later
#include "Accessibility.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDBusVariant>

namespace realwindow {

// Reads the controls that a running program exposes to assistive tools, over AT-SPI's D-Bus
// interfaces. AccessibilityBus::connect() asks the session bus for the address of the separate
// accessibility bus and opens a named connection to it; the other methods look that connection up
// by name, so it has to succeed before they are used. From there application() finds a program's
// root object by process id, and find() and findAll() search below it through walk(). Calls block,
// and most failures come back as an empty value. The stream operators turn D-Bus structures into
// the types used here.
QDBusArgument &operator<<(QDBusArgument &argument, const AccessibleRef &ref) {
    argument.beginStructure();
    argument << ref.service << ref.path;
    argument.endStructure();
    return argument;
}

// Has to read the fields in the order in which they are written above, service and then path,
// because D-Bus structures carry no field names.
const QDBusArgument &operator>>(const QDBusArgument &argument, AccessibleRef &ref) {
    argument.beginStructure();
    argument >> ref.service >> ref.path;
    argument.endStructure();
    return argument;
}

namespace {

const QString kAccessible = QStringLiteral("org.a11y.atspi.Accessible");
// Applies to each call by itself. walk() makes up to three calls for every object, so a program
// that has stopped answering can hold a search up for far longer than this.
constexpr int kCallTimeoutMs = 5000;
// Deeper than any window of the program nests its controls; stops a cycle from running away.
constexpr int kMaxDepth = 24;
// AT-SPI's state bit for an object that is on the screen.
constexpr uint kStateShowing = 25;

struct ScreenBox {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// Boxes are only read in this code, but qDBusRegisterMetaType() needs both operators to work out
// the type's D-Bus signature.
QDBusArgument &operator<<(QDBusArgument &argument, const ScreenBox &box) {
    argument.beginStructure();
    argument << box.x << box.y << box.width << box.height;
    argument.endStructure();
    return argument;
}

const QDBusArgument &operator>>(const QDBusArgument &argument, ScreenBox &box) {
    argument.beginStructure();
    argument >> box.x >> box.y >> box.width >> box.height;
    argument.endStructure();
    return argument;
}

} // namespace
} // namespace realwindow

// Has to stand at global scope and ahead of the first use of the type as a metatype, which is why
// the namespaces are closed above and opened again below.
Q_DECLARE_METATYPE(realwindow::ScreenBox)

namespace realwindow {

namespace {

// Never throws: an error or a timeout comes back as a message that is not a ReplyMessage, so it is
// up to the caller to check the reply before using its arguments.
QDBusMessage callOn(const QDBusConnection &bus, const AccessibleRef &object,
                    const QString &interface, const QString &method,
                    const QVariantList &arguments = {}) {
    QDBusMessage message =
        QDBusMessage::createMethodCall(object.service, object.path.path(), interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, kCallTimeoutMs);
}

} // namespace

QString accessibilityBusAddress(const QString &sessionAddress, QString *error) {
    // A plain message rather than a QDBusInterface, whose introspected meta object Qt keeps
    // past the connection's end.
    const QString name = QStringLiteral("realwindow-launcher");
    QString address;
    {
        // The inner block makes sure that this handle is gone before the connection is dropped by
        // name below.
        const QDBusConnection session = QDBusConnection::connectToBus(sessionAddress, name);
        const QDBusMessage reply =
            session.call(QDBusMessage::createMethodCall(
                             QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                             QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
                         QDBus::Block, kCallTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            address = reply.arguments().constFirst().toString();
        } else {
            *error = QStringLiteral("no accessibility bus address: ") + reply.errorMessage();
        }
    }
    // Frees the name on success and failure alike. connectToBus() hands back an existing
    // connection of the same name, so a leftover one would be reused even for another session
    // address.
    QDBusConnection::disconnectFromBus(name);
    return address;
}

AccessibilityBus::~AccessibilityBus() {
    // The name is set only once an address is known, but before the connection is tried, so a
    // failed attempt is cleaned up here too.
    if (!m_connectionName.isEmpty()) {
        QDBusConnection::disconnectFromBus(m_connectionName);
    }
}

bool AccessibilityBus::connect(const QString &sessionAddress, QString *error) {
    qDBusRegisterMetaType<AccessibleRef>();
    qDBusRegisterMetaType<QList<AccessibleRef>>();
    qDBusRegisterMetaType<ScreenBox>();
    const QString address = accessibilityBusAddress(sessionAddress, error);
    if (address.isEmpty()) {
        return false;
    }
    // The name is fixed and shared across the process, so only one such connection can be open at
    // a time.
    m_connectionName = QStringLiteral("realwindow-a11y");
    const QDBusConnection bus = QDBusConnection::connectToBus(address, m_connectionName);
    if (!bus.isConnected()) {
        *error = QStringLiteral("cannot reach the accessibility bus: ") + bus.lastError().message();
        return false;
    }
    return true;
}

// The children of the registry's root are the applications that have registered. Each is known by
// its bus name only, so the bus itself is asked which process owns that name. An empty result can
// also mean that the program has not registered yet.
std::optional<AccessibleRef> AccessibilityBus::application(qint64 pid) {
    const QDBusConnection bus(m_connectionName);
    const AccessibleRef registry{
        QStringLiteral("org.a11y.atspi.Registry"),
        QDBusObjectPath(QStringLiteral("/org/a11y/atspi/accessible/root"))};
    for (const AccessibleRef &app : children(registry)) {
        const QDBusReply<uint> owner = bus.interface()->servicePid(app.service);
        if (owner.isValid() && owner.value() == static_cast<uint>(pid)) {
            return app;
        }
    }
    return std::nullopt;
}

// A failed call gives an empty list, just like an object without children, so a control that
// vanishes during a search ends its branch quietly.
QList<AccessibleRef> AccessibilityBus::children(const AccessibleRef &object) {
    const QDBusMessage reply = callOn(QDBusConnection(m_connectionName), object, kAccessible,
                                      QStringLiteral("GetChildren"));
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return qdbus_cast<QList<AccessibleRef>>(reply.arguments().constFirst());
}

QString AccessibilityBus::role(const AccessibleRef &object) {
    const QDBusMessage reply = callOn(QDBusConnection(m_connectionName), object, kAccessible,
                                      QStringLiteral("GetRoleName"));
    return reply.arguments().isEmpty() ? QString() : reply.arguments().constFirst().toString();
}

// Properties.Get wraps its value in a D-Bus variant, which is taken off here. A failed call ends
// in an invalid QVariant, and name() and description() turn that into an empty string.
QVariant AccessibilityBus::property(const AccessibleRef &object, const QString &name) {
    const QDBusMessage reply = callOn(QDBusConnection(m_connectionName), object,
                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                      QStringLiteral("Get"), {kAccessible, name});
    if (reply.arguments().isEmpty()) {
        return {};
    }
    return qvariant_cast<QDBusVariant>(reply.arguments().constFirst()).variant();
}

QString AccessibilityBus::name(const AccessibleRef &object) {
    return property(object, QStringLiteral("Name")).toString();
}

QString AccessibilityBus::description(const AccessibleRef &object) {
    return property(object, QStringLiteral("Description")).toString();
}

// The range 0 to -1 asks for the whole text. Objects that do not offer the Text interface answer
// with an error and give an empty string.
QString AccessibilityBus::text(const AccessibleRef &object) {
    const QDBusMessage reply =
        callOn(QDBusConnection(m_connectionName), object, QStringLiteral("org.a11y.atspi.Text"),
               QStringLiteral("GetText"), {0, -1});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    return reply.arguments().constFirst().toString();
}

bool AccessibilityBus::showing(const AccessibleRef &object) {
    const QDBusMessage reply =
        callOn(QDBusConnection(m_connectionName), object, kAccessible, QStringLiteral("GetState"));
    if (reply.arguments().isEmpty()) {
        return false;
    }
    // The state set arrives as 32-bit words with states 0 to 31 in the first, so bit 25 is found
    // there and the later words are not needed.
    const QList<uint> states = qdbus_cast<QList<uint>>(reply.arguments().constFirst());
    return !states.isEmpty() && (states.constFirst() & (1u << kStateShowing)) != 0;
}

QRect AccessibilityBus::extents(const AccessibleRef &object) {
    // 0 asks for positions relative to the screen and not to the window. It has to be a uint
    // because the argument's C++ type decides the D-Bus type that is sent.
    constexpr uint screenCoordinates = 0;
    const QDBusMessage reply = callOn(QDBusConnection(m_connectionName), object,
                                      QStringLiteral("org.a11y.atspi.Component"),
                                      QStringLiteral("GetExtents"), {screenCoordinates});
    if (reply.arguments().isEmpty()) {
        return {};
    }
    const auto box = qdbus_cast<ScreenBox>(reply.arguments().constFirst());
    return {box.x, box.y, box.width, box.height};
}

// Visits an object before its children, in the order they are reported. False means that visit
// asked to stop, and it is passed up through every level so that the whole walk ends.
bool AccessibilityBus::walk(const AccessibleRef &object, int depth,
                            const std::function<bool(const AccessibleNode &)> &visit) {
    if (!visit(AccessibleNode{object, role(object), name(object)})) {
        return false;
    }
    // The root is depth 0, so objects at depth 24 are still visited but their children are not.
    // Returning true lets the walk go on with the siblings.
    if (depth >= kMaxDepth) {
        return true;
    }
    for (const AccessibleRef &child : children(object)) {
        if (!walk(child, depth + 1, visit)) {
            return false;
        }
    }
    return true;
}

std::optional<AccessibleNode>
AccessibilityBus::find(const AccessibleRef &root,
                       const std::function<bool(const AccessibleNode &)> &match) {
    // Returns the first match in walking order, a parent before its children. The node is copied
    // because it lives only as long as the visit.
    std::optional<AccessibleNode> found;
    walk(root, 0, [&](const AccessibleNode &node) {
        if (match(node)) {
            found = node;
            return false;
        }
        return true;
    });
    return found;
}

QList<AccessibleNode>
AccessibilityBus::findAll(const AccessibleRef &root,
                          const std::function<bool(const AccessibleNode &)> &match) {
    QList<AccessibleNode> found;
    walk(root, 0, [&](const AccessibleNode &node) {
        if (match(node)) {
            found.append(node);
        }
        // Goes on below a match as well, so matching objects nested in one another are all listed.
        return true;
    });
    return found;
}

} // namespace realwindow
