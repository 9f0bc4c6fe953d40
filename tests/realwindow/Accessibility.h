// SPDX-License-Identifier: GPL-3.0-or-later
// A small screen-reader side of AT-SPI over Qt D-Bus: it finds the program under test on the
// accessibility bus and reads what a screen reader reads there — roles, names, descriptions,
// texts, whether an object is showing, and where it is on the screen.
#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QList>
#include <QMetaType>
#include <QRect>
#include <QString>
#include <functional>
#include <optional>

namespace realwindow {

// One accessible object: the bus name of its application and its object path.
struct AccessibleRef {
    QString service;
    QDBusObjectPath path;
};

// What the suite looks at of one accessible object.
struct AccessibleNode {
    AccessibleRef ref;
    QString role;
    QString name;
};

// The address of the accessibility bus that the session bus at sessionAddress announces, or
// empty with a reason.
QString accessibilityBusAddress(const QString &sessionAddress, QString *error);

class AccessibilityBus {
public:
    AccessibilityBus() = default;
    ~AccessibilityBus();
    AccessibilityBus(const AccessibilityBus &) = delete;
    AccessibilityBus &operator=(const AccessibilityBus &) = delete;

    // Connects to the accessibility bus that the session bus at sessionAddress announces.
    bool connect(const QString &sessionAddress, QString *error);

    // The application object of the process pid, once it has registered.
    std::optional<AccessibleRef> application(qint64 pid);

    QList<AccessibleRef> children(const AccessibleRef &object);
    QString role(const AccessibleRef &object);
    QString name(const AccessibleRef &object);
    QString description(const AccessibleRef &object);
    // The object's text through the Text interface; empty where it has none.
    QString text(const AccessibleRef &object);
    bool showing(const AccessibleRef &object);
    // The object's place on the screen, in screen pixels.
    QRect extents(const AccessibleRef &object);

    // The first object under root (root included), depth first, that matches.
    std::optional<AccessibleNode> find(const AccessibleRef &root,
                                       const std::function<bool(const AccessibleNode &)> &match);
    // Every object under root (root included) that matches.
    QList<AccessibleNode> findAll(const AccessibleRef &root,
                                  const std::function<bool(const AccessibleNode &)> &match);

private:
    QVariant property(const AccessibleRef &object, const QString &name);
    bool walk(const AccessibleRef &object, int depth,
              const std::function<bool(const AccessibleNode &)> &visit);

    QString m_connectionName;
};

} // namespace realwindow

Q_DECLARE_METATYPE(realwindow::AccessibleRef)
