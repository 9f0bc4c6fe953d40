// SPDX-License-Identifier: GPL-3.0-or-later
#include "XSession.h"

#include "Accessibility.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

namespace realwindow {

namespace {

// Applies to each wait on its own: the display number, the session bus address and the
// accessibility bus can each take up to 20 s.
constexpr int kStartTimeoutMs = 20000;
constexpr int kToolTimeoutMs = 20000;

} // namespace

XSession::~XSession() {
    stop();
}

// Every stage feeds the next through base: the server's number becomes DISPLAY for the bus daemon,
// whose address then goes to the accessibility launcher. On failure the helpers already started
// keep running until stop() or the destructor.
bool XSession::start(QString *error) {
    if (!m_runtime.isValid()) {
        *error = QStringLiteral("no temporary folder: ") + m_runtime.errorString();
        return false;
    }
    QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcessEnvironment base = QProcessEnvironment::systemEnvironment();
    // Inherited values would tie the helpers to the desktop the suite was launched from. DISPLAY
    // needs no removal, as it is overwritten once Xvfb has answered.
    for (const QString &name :
         {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("QT_SCALE_FACTOR"),
          QStringLiteral("QT_SCREEN_SCALE_FACTORS"), QStringLiteral("QT_FONT_DPI"),
          QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
          QStringLiteral("AT_SPI_BUS_ADDRESS"), QStringLiteral("SESSION_MANAGER"),
          QStringLiteral("XAUTHORITY"), QStringLiteral("QT_ACCESSIBILITY")}) {
        base.remove(name);
    }
    base.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());

    // -displayfd lets the server pick a display nobody uses and tell which one it took;
    // -noreset keeps it from resetting (pointer back to the middle) each time its last client
    // leaves, as every xdotool call and every stopped program does.
    if (!m_xvfb.start(QStringLiteral("Xvfb"),
                      {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                       QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-dpi"),
                       QStringLiteral("96"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
                       QStringLiteral("-noreset")},
                      base, error)) {
        return false;
    }
    // Descriptor 1 is standard output, so the number arrives as a line there; an empty result
    // means a timeout or an early exit.
    const QString number = m_xvfb.readLine(kStartTimeoutMs);
    if (number.isEmpty()) {
        *error = QStringLiteral("Xvfb told no display: ") + m_xvfb.errorOutput();
        return false;
    }
    m_display = QLatin1Char(':') + number;
    base.insert(QStringLiteral("DISPLAY"), m_display);

    // --nofork keeps the daemon in the process group that ChildProcess created, where stop() can
    // reach it.
    if (!m_bus.start(QStringLiteral("dbus-daemon"),
                     {QStringLiteral("--session"), QStringLiteral("--nofork"),
                      QStringLiteral("--print-address=1")},
                     base, error)) {
        return false;
    }
    m_sessionBus = m_bus.readLine(kStartTimeoutMs);
    if (m_sessionBus.isEmpty()) {
        *error = QStringLiteral("the session bus told no address: ") + m_bus.errorOutput();
        return false;
    }
    base.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_sessionBus);

    if (!m_accessibilityBus.start(QStringLiteral("/usr/libexec/at-spi-bus-launcher"),
                                  {QStringLiteral("--launch-immediately")}, base, error)) {
        return false;
    }
    // Taken only after both addresses are in base, since xdotool(), screenshot() and the program
    // under test all run with this copy.
    m_environment = base;

    // The accessibility bus is ready once the session bus can tell its address.
    const QDeadlineTimer deadline(kStartTimeoutMs);
    while (!deadline.hasExpired()) {
        // Failed tries leave their reason in error, and the last one ends up in the timeout
        // message.
        if (!accessibilityBusAddress(m_sessionBus, error).isEmpty()) {
            return true;
        }
        QThread::msleep(50);
    }
    *error = QStringLiteral("the accessibility bus did not come up: ") + *error + u' ' +
             m_accessibilityBus.errorOutput();
    return false;
}

// Reverse order of starting, so clients end before the servers they use. Repeated calls do
// nothing, because ChildProcess::stop() returns early once its group is cleared.
void XSession::stop() {
    m_accessibilityBus.stop();
    m_bus.stop();
    m_xvfb.stop();
}

bool XSession::xdotool(const QStringList &arguments, QString *error) const {
    return runTool(QStringLiteral("xdotool"), arguments, m_environment, kToolTimeoutMs, error)
        .has_value();
}

QImage XSession::screenshot(QString *error) const {
    // Each call overwrites the same file, which goes away with the runtime folder.
    const QString file = QDir(m_runtime.path()).filePath(QStringLiteral("screen.png"));
    if (!runTool(QStringLiteral("import"),
                 {QStringLiteral("-window"), QStringLiteral("root"), file}, m_environment,
                 kToolTimeoutMs, error)) {
        return {};
    }
    QImage image(file);
    if (image.isNull()) {
        *error = QStringLiteral("unreadable screenshot ") + file;
        return {};
    }
    // One fixed opaque format lets callers compare pixels with QColor::rgb() whatever depth the
    // PNG was written in.
    return image.convertToFormat(QImage::Format_RGB32);
}

} // namespace realwindow
