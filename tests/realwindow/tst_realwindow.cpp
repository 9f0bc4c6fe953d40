// SPDX-License-Identifier: GPL-3.0-or-later
// Starts the built quorvane program as a user would, in a real X server (Xvfb) with a picture
// on its command line, and drives it with real X input (xdotool). What it checks is what a
// user sees or gets: the readout as a screen reader reads it from the accessibility bus, the
// crosshair on a screenshot, the calibration dialog's effect on the readout, and the bytes of
// a saved point list.
#include "Accessibility.h"
#include "ChildProcess.h"
#include "ClipboardOwner.h"
#include "XSession.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>

using namespace realwindow;

namespace {

constexpr int kWaitMs = 15000;

// The fixture: a white chart with blue axes, a green curve and a magenta frame one pixel
// wide, so that the picture can be found on a screenshot by its frame and the crosshair is
// the only dark thing on it.
constexpr int kPictureWidth = 440;
constexpr int kPictureHeight = 240;
const QColor kFrameColour(255, 0, 255);
const QColor kAxisColour(0, 0, 255);
const QColor kCurveColour(0, 160, 0);

// Far from every window of the program: the main window is moved to the top-left corner and
// the tool windows open in the screen's middle.
const QPoint kOffWindow(1200, 1000);

const QString kMainCaption = QStringLiteral("Quorvane");
const QString kCalibrationCaption = QStringLiteral("ＸＹ座標入力");
const QString kFormatCaption = QStringLiteral("ＸＹ表示書式設定");
const QString kPointListCaption = QStringLiteral("XY入力");
const QString kSaveCaption = QStringLiteral("保存");

// Draws with setPixel, since a painter needs a GUI application and this suite has none.
void drawLine(QImage &image, QPoint from, QPoint to, const QColor &colour) {
    const int steps = qMax(qAbs(to.x() - from.x()), qAbs(to.y() - from.y()));
    for (int i = 0; i <= steps; ++i) {
        const double t = steps == 0 ? 0 : double(i) / steps;
        image.setPixel(qRound(from.x() + t * (to.x() - from.x())),
                       qRound(from.y() + t * (to.y() - from.y())), colour.rgb());
    }
}

bool makeFixture(const QString &path) {
    QImage image(kPictureWidth, kPictureHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    const int right = kPictureWidth - 1;
    const int bottom = kPictureHeight - 1;
    drawLine(image, {0, 0}, {right, 0}, kFrameColour);
    drawLine(image, {0, bottom}, {right, bottom}, kFrameColour);
    drawLine(image, {0, 0}, {0, bottom}, kFrameColour);
    drawLine(image, {right, 0}, {right, bottom}, kFrameColour);
    drawLine(image, {40, 200}, {420, 200}, kAxisColour);
    drawLine(image, {40, 20}, {40, 200}, kAxisColour);
    for (const int x : {40, 420}) {
        drawLine(image, {x, 200}, {x, 205}, kAxisColour);
    }
    for (const int y : {20, 200}) {
        drawLine(image, {35, y}, {40, y}, kAxisColour);
    }
    const QPoint curve[] = {{40, 180}, {120, 150}, {200, 90}, {300, 60}, {420, 30}};
    for (std::size_t i = 0; i + 1 < std::size(curve); ++i) {
        drawLine(image, curve[i], curve[i + 1], kCurveColour);
    }
    return image.save(path, "BMP");
}

bool isDark(QRgb pixel) {
    return qRed(pixel) < 80 && qGreen(pixel) < 80 && qBlue(pixel) < 80;
}

// Waits until done() holds, for at most timeoutMs; the last try decides.
bool waitFor(const std::function<bool()> &done, int timeoutMs = kWaitMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        if (done()) {
            return true;
        }
        QThread::msleep(50);
    }
    return done();
}

QString picturePointText(QPoint p) {
    return QStringLiteral("(%1, %2)").arg(p.x()).arg(p.y());
}

} // namespace

class tst_realwindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void readoutFollowsThePointer();
    void crosshairSpansThePictureAtThePointer();
    void calibrationThroughTheDialogChangesTheReadout_data();
    void calibrationThroughTheDialogChangesTheReadout();
    void decimalsChosenInTheFormatDialogShowInTheReadout();
    void clickedPointsAreSavedToTheChosenFile();
    void quittingWithUnsavedPointsAsksFirst();
    void aLongReadoutStaysInItsPanelAndTheBarFitsAgain();
    void panelOneComesBackAfterEveryNote();
    void theToolkitSpeaksJapaneseUnderTheCLocale();
    void toolWindowsOpenBesideTheMainWindow();
    void viewKeysWorkFromThePointList();
    void shiftClickWhereTheReadoutFailsTakesItsOwnPlace();
    void pasteFromASilentOwnerLeavesTheWindowAnswering();
    void theShownWindowHasLoadedNoLibraryOfTheRenderProcess();

private:
    // Sets the decimals of both axes in the display format dialog, by clicks on the bars'
    // arrows, from what they are (from) to decimals.
    bool chooseDecimals(int from, int decimals, QString *error);
    // The status bar's place, and its panels' and its size grip's names and places, left to
    // right.
    std::optional<QRect> statusBarPlace();
    QList<std::pair<QString, QRect>> statusPanelPlaces();
    // The program under test, started afresh for every test with the fixture picture.
    bool startProgram(QString *error);
    bool focusMainWindow(QString *error);
    bool key(const QString &keys, QString *error);
    // Presses keys and waits for the window with caption to show; else *error is failure.
    bool keyShows(const QString &keys, const QString &caption, const char *failure, QString *error);
    bool typeText(const QString &text, QString *error);
    bool pointAtPicture(QPoint pixel, QString *error);
    bool pointAt(QPoint screen, QString *error);
    bool click(QString *error);
    bool clickAccessible(const QString &windowCaption, const QString &role, const QString &name,
                         QString *error);
    bool clickAt(const AccessibleNode &control, QString *error);
    // The shown window that holds a label reading text, such as a message box's question.
    std::optional<AccessibleRef> windowSaying(const QString &text);
    // Collects the point at pixel of the picture into the open point list.
    bool collectPoint(QPoint pixel, QString *error);

    // Whether the X server sends typed keys to the program's window with this caption.
    bool hasKeyboard(const QString &caption);

    std::optional<AccessibleRef> application();
    std::optional<AccessibleRef> shownWindow(const QString &caption);
    QStringList statusBarTexts();
    bool readoutShows(const QString &line);
    bool waitForReadout(const QString &line, QString *error);
    QStringList texts(const AccessibleRef &window, const QString &role);

    // The picture's top-left corner on the screenshot, by its frame.
    std::optional<QPoint> findPicture(const QImage &screen) const;
    // The dark pixels of the picture's area on a fresh screenshot.
    std::optional<QList<QPoint>> darkPicturePixels(QString *error);

    std::unique_ptr<XSession> m_session;
    std::unique_ptr<AccessibilityBus> m_accessibility;
    std::unique_ptr<QTemporaryDir> m_suiteFolder;
    std::unique_ptr<QTemporaryDir> m_testFolder;
    std::unique_ptr<ChildProcess> m_program;
    QString m_executable;
    QString m_picturePath;
    QString m_mainWindowId;
    QString m_locale = QStringLiteral("C.UTF-8"); // LANG and LC_ALL of the program
    QPoint m_pictureOrigin;
};

void tst_realwindow::initTestCase() {
    m_executable = QStringLiteral(QUORVANE_EXECUTABLE);
    QVERIFY2(QFile::exists(m_executable), qPrintable(m_executable));
    // Only a machine on which no X server can be had skips; every other tool is required.
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        QSKIP("Xvfb is not installed (scripts/ensure-packages.sh installs it)");
    }
    for (const QString &tool :
         {QStringLiteral("xdotool"), QStringLiteral("import"), QStringLiteral("dbus-daemon")}) {
        QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(), qPrintable(tool));
    }

    m_suiteFolder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_suiteFolder->isValid());
    m_picturePath = m_suiteFolder->filePath(QStringLiteral("chart.bmp"));
    QVERIFY(makeFixture(m_picturePath));

    QString error;
    m_session = std::make_unique<XSession>();
    QVERIFY2(m_session->start(&error), qPrintable(error));
    m_accessibility = std::make_unique<AccessibilityBus>();
    QVERIFY2(m_accessibility->connect(m_session->sessionBusAddress(), &error), qPrintable(error));
}

void tst_realwindow::init() {
    m_locale = QStringLiteral("C.UTF-8");
    m_testFolder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_testFolder->isValid());
    QString error;
    QVERIFY2(startProgram(&error), qPrintable(error));
}

void tst_realwindow::cleanup() {
    if (m_program && QTest::currentTestFailed()) {
        qWarning().noquote() << "program output:" << m_program->errorOutput();
    }
    m_program.reset();
    m_testFolder.reset();
}

void tst_realwindow::cleanupTestCase() {
    m_program.reset();
    m_accessibility.reset();
    m_session.reset();
}

// ---- the program and the input devices

bool tst_realwindow::startProgram(QString *error) {
    QProcessEnvironment environment = m_session->environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    // Qt otherwise waits for a screen reader to say it listens before it exposes anything.
    environment.insert(QStringLiteral("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"), QStringLiteral("1"));
    environment.insert(QStringLiteral("LANG"), m_locale);
    environment.insert(QStringLiteral("LC_ALL"), m_locale);
    // The single-instance lock lives in the runtime folder; each test's copy gets its own.
    const QString runtime = m_testFolder->filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    // So is the recovery copy's state folder: no test meets another's copy.
    environment.insert(QStringLiteral("XDG_STATE_HOME"),
                       m_testFolder->filePath(QStringLiteral("state")));

    // The pointer waits off the window, so the first move onto the picture is a real motion.
    if (!pointAt(kOffWindow, error)) {
        return false;
    }
    m_program = std::make_unique<ChildProcess>();
    if (!m_program->start(m_executable, {m_picturePath}, environment, error)) {
        return false;
    }
    const QString pid = QString::number(m_program->pid());
    const bool shown = waitFor([&] {
        const std::optional<QByteArray> ids = runTool(
            QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
             pid, QStringLiteral("--name"), QStringLiteral("^Quorvane$")},
            environment, kWaitMs, error);
        if (!ids || ids->trimmed().isEmpty()) {
            return false;
        }
        m_mainWindowId = QString::fromLatin1(ids->trimmed().split('\n').constFirst());
        return true;
    });
    if (!shown) {
        *error = QStringLiteral("no main window appeared: ") + m_program->errorOutput();
        return false;
    }
    // The user drags the main window to the top-left corner; the tool windows open beside it.
    if (!m_session->xdotool({QStringLiteral("windowmove"), QStringLiteral("--sync"), m_mainWindowId,
                             QStringLiteral("0"), QStringLiteral("0")},
                            error)) {
        return false;
    }
    std::optional<QPoint> origin;
    const bool found = waitFor([&] {
        QString screenError;
        const QImage screen = m_session->screenshot(&screenError);
        origin = screen.isNull() ? std::nullopt : findPicture(screen);
        return origin.has_value();
    });
    if (!found) {
        *error = QStringLiteral("the picture from the command line is not on the screen");
        return false;
    }
    m_pictureOrigin = *origin;
    if (!waitFor([&] { return application().has_value(); })) {
        *error = QStringLiteral("the program did not register on the accessibility bus");
        return false;
    }
    return focusMainWindow(error);
}

bool tst_realwindow::focusMainWindow(QString *error) {
    // Without a window manager nobody gives a window the keyboard on a click; this does what
    // a window manager does when the user clicks the main window's frame.
    return m_session->xdotool(
        {QStringLiteral("windowfocus"), QStringLiteral("--sync"), m_mainWindowId}, error);
}

bool tst_realwindow::key(const QString &keys, QString *error) {
    return m_session->xdotool(QStringList{QStringLiteral("key")} +
                                  keys.split(QLatin1Char(' '), Qt::SkipEmptyParts),
                              error);
}

bool tst_realwindow::keyShows(const QString &keys, const QString &caption, const char *failure,
                              QString *error) {
    if (!key(keys, error)) {
        return false;
    }
    if (waitFor([&] { return shownWindow(caption).has_value(); })) {
        return true;
    }
    *error = QString::fromUtf8(failure);
    return false;
}

bool tst_realwindow::typeText(const QString &text, QString *error) {
    return m_session->xdotool(
        {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("20"), text}, error);
}

bool tst_realwindow::pointAtPicture(QPoint pixel, QString *error) {
    return pointAt(m_pictureOrigin + pixel, error);
}

bool tst_realwindow::pointAt(QPoint screen, QString *error) {
    // xdotool's own --sync waits for a motion that never comes when the pointer is already
    // there, and a fresh server may drop the very first motion; so the move is repeated until
    // the server says the pointer is there.
    const QByteArray expected =
        "x:" + QByteArray::number(screen.x()) + " y:" + QByteArray::number(screen.y()) + ' ';
    QByteArray location;
    const bool moved = waitFor([&] {
        if (!m_session->xdotool({QStringLiteral("mousemove"), QString::number(screen.x()),
                                 QString::number(screen.y())},
                                error)) {
            return false;
        }
        location = runTool(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation")},
                           m_session->environment(), kWaitMs, error)
                       .value_or(QByteArray());
        return location.startsWith(expected);
    });
    if (!moved) {
        *error = QStringLiteral("the pointer is at ") + QString::fromLatin1(location.trimmed()) +
                 QStringLiteral(", not at %1 %2: ").arg(screen.x()).arg(screen.y()) + *error;
    }
    return moved;
}

bool tst_realwindow::click(QString *error) {
    return m_session->xdotool({QStringLiteral("click"), QStringLiteral("1")}, error);
}

bool tst_realwindow::clickAccessible(const QString &windowCaption, const QString &role,
                                     const QString &name, QString *error) {
    const std::optional<AccessibleRef> window = shownWindow(windowCaption);
    if (!window) {
        *error = windowCaption + QStringLiteral(" is not shown");
        return false;
    }
    const std::optional<AccessibleNode> control =
        m_accessibility->find(*window, [&](const AccessibleNode &node) {
            return node.role == role && node.name == name;
        });
    if (!control) {
        *error = QStringLiteral("no %1 named %2 in %3").arg(role, name, windowCaption);
        return false;
    }
    const QRect box = m_accessibility->extents(control->ref);
    if (box.isEmpty()) {
        *error = QStringLiteral("%1 %2 has no place on the screen").arg(role, name);
        return false;
    }
    return pointAt(box.center(), error) && click(error);
}

bool tst_realwindow::clickAt(const AccessibleNode &control, QString *error) {
    const QRect box = m_accessibility->extents(control.ref);
    if (box.isEmpty()) {
        *error = QStringLiteral("%1 %2 has no place on the screen").arg(control.role, control.name);
        return false;
    }
    return pointAt(box.center(), error) && click(error);
}

bool tst_realwindow::chooseDecimals(int from, int decimals, QString *error) {
    if (!focusMainWindow(error) || !key(QStringLiteral("ctrl+w"), error)) {
        return false;
    }
    std::optional<AccessibleRef> dialog;
    if (!waitFor([&] { return (dialog = shownWindow(kFormatCaption)).has_value(); })) {
        *error = QStringLiteral("Ctrl+W shows no display format dialog");
        return false;
    }
    const QList<AccessibleNode> bars = m_accessibility->findAll(
        *dialog, [](const AccessibleNode &n) { return n.role == u"scroll bar"; });
    if (bars.size() != 2) {
        *error = QStringLiteral("%1 scroll bars in the format dialog").arg(bars.size());
        return false;
    }
    // Each bar's value grows downwards: its lower arrow adds a decimal, its upper one takes
    // one away.
    for (const AccessibleNode &bar : bars) {
        const QRect place = m_accessibility->extents(bar.ref);
        const QPoint arrow(place.center().x(),
                           decimals > from ? place.bottom() - 2 : place.top() + 2);
        for (int i = 0; i < std::abs(decimals - from); ++i) {
            if (!pointAt(arrow, error) || !click(error)) {
                return false;
            }
        }
    }
    const QString pattern =
        decimals == 0 ? QStringLiteral("0.") : QStringLiteral("0.") + QString(decimals, u'0');
    if (!waitFor([&] {
            return m_accessibility
                       ->findAll(*dialog,
                                 [&](const AccessibleNode &n) {
                                     return n.role == u"label" && n.name == pattern;
                                 })
                       .size() == 2;
        })) {
        *error = QStringLiteral("the patterns do not both read ") + pattern;
        return false;
    }
    return clickAccessible(kFormatCaption, QStringLiteral("push button"), QStringLiteral("ＯＫ"),
                           error) &&
           waitFor([&] { return !shownWindow(kFormatCaption).has_value(); });
}

std::optional<QRect> tst_realwindow::statusBarPlace() {
    const std::optional<AccessibleRef> main = shownWindow(kMainCaption);
    if (!main) {
        return std::nullopt;
    }
    const std::optional<AccessibleNode> bar = m_accessibility->find(
        *main, [](const AccessibleNode &node) { return node.role == u"status bar"; });
    if (!bar) {
        return std::nullopt;
    }
    return m_accessibility->extents(bar->ref);
}

QList<std::pair<QString, QRect>> tst_realwindow::statusPanelPlaces() {
    QList<std::pair<QString, QRect>> panels;
    const std::optional<AccessibleRef> main = shownWindow(kMainCaption);
    if (!main) {
        return panels;
    }
    const std::optional<AccessibleNode> bar = m_accessibility->find(
        *main, [](const AccessibleNode &node) { return node.role == u"status bar"; });
    if (!bar) {
        return panels;
    }
    // The colour panel shows a picture; the size grip ends the bar.
    for (const AccessibleNode &node :
         m_accessibility->findAll(bar->ref, [](const AccessibleNode &n) {
             return n.role == u"label" || n.role == u"graphic" || n.role == u"grip";
         })) {
        const QString name = node.name.isEmpty() ? m_accessibility->text(node.ref) : node.name;
        panels.append({name, m_accessibility->extents(node.ref)});
    }
    std::sort(panels.begin(), panels.end(),
              [](const auto &a, const auto &b) { return a.second.left() < b.second.left(); });
    return panels;
}

std::optional<AccessibleRef> tst_realwindow::windowSaying(const QString &text) {
    const std::optional<AccessibleRef> app = application();
    if (!app) {
        return std::nullopt;
    }
    for (const AccessibleRef &window : m_accessibility->children(*app)) {
        if (m_accessibility->showing(window) &&
            m_accessibility->find(window, [&](const AccessibleNode &node) {
                return node.name == text || m_accessibility->text(node.ref) == text;
            })) {
            return window;
        }
    }
    return std::nullopt;
}

bool tst_realwindow::collectPoint(QPoint pixel, QString *error) {
    return pointAtPicture(pixel, error) &&
           waitForReadout(QStringLiteral("X=%1.  Y=%2.").arg(pixel.x() * 15).arg(pixel.y() * 15),
                          error) &&
           click(error);
}

bool tst_realwindow::hasKeyboard(const QString &caption) {
    QString error;
    const std::optional<QByteArray> focused =
        runTool(QStringLiteral("xdotool"), {QStringLiteral("getwindowfocus")},
                m_session->environment(), kWaitMs, &error);
    if (!focused) {
        return false;
    }
    // xdotool's name search cannot take the Japanese captions, so the name is compared here.
    const std::optional<QByteArray> name =
        runTool(QStringLiteral("xdotool"),
                {QStringLiteral("getwindowname"), QString::fromLatin1(focused->trimmed())},
                m_session->environment(), kWaitMs, &error);
    return name && QString::fromUtf8(name->trimmed()) == caption;
}

// ---- what a screen reader reads

std::optional<AccessibleRef> tst_realwindow::application() {
    return m_accessibility->application(m_program->pid());
}

std::optional<AccessibleRef> tst_realwindow::shownWindow(const QString &caption) {
    const std::optional<AccessibleRef> app = application();
    if (!app) {
        return std::nullopt;
    }
    for (const AccessibleRef &window : m_accessibility->children(*app)) {
        if (m_accessibility->name(window) == caption && m_accessibility->showing(window)) {
            return window;
        }
    }
    return std::nullopt;
}

QStringList tst_realwindow::statusBarTexts() {
    const std::optional<AccessibleRef> main = shownWindow(kMainCaption);
    if (!main) {
        return {};
    }
    const std::optional<AccessibleNode> bar = m_accessibility->find(
        *main, [](const AccessibleNode &node) { return node.role == u"status bar"; });
    if (!bar) {
        return {};
    }
    QStringList result;
    for (const AccessibleNode &node :
         m_accessibility->findAll(bar->ref, [](const AccessibleNode &) { return true; })) {
        for (const QString &text : {node.name, m_accessibility->text(node.ref)}) {
            if (!text.isEmpty()) {
                result << text;
            }
        }
    }
    return result;
}

bool tst_realwindow::readoutShows(const QString &line) {
    return statusBarTexts().contains(line);
}

bool tst_realwindow::waitForReadout(const QString &line, QString *error) {
    if (waitFor([&] { return readoutShows(line); })) {
        return true;
    }
    *error = QStringLiteral("the status bar reads %1, not %2")
                 .arg(statusBarTexts().join(QStringLiteral(" | ")), line);
    return false;
}

QStringList tst_realwindow::texts(const AccessibleRef &window, const QString &role) {
    QStringList result;
    for (const AccessibleNode &node : m_accessibility->findAll(
             window, [&](const AccessibleNode &n) { return n.role == role; })) {
        result << m_accessibility->text(node.ref);
    }
    return result;
}

// ---- what the screen shows

std::optional<QPoint> tst_realwindow::findPicture(const QImage &screen) const {
    const QRgb frame = kFrameColour.rgb();
    for (int y = 0; y + kPictureHeight <= screen.height(); ++y) {
        for (int x = 0; x + kPictureWidth <= screen.width(); ++x) {
            if (screen.pixel(x, y) == frame && screen.pixel(x + 1, y + 1) != frame &&
                screen.pixel(x + kPictureWidth - 1, y + kPictureHeight - 1) == frame &&
                screen.pixel(x + kPictureWidth - 1, y) == frame &&
                screen.pixel(x, y + kPictureHeight - 1) == frame &&
                (x == 0 || screen.pixel(x - 1, y) != frame)) {
                return QPoint(x, y);
            }
        }
    }
    return std::nullopt;
}

std::optional<QList<QPoint>> tst_realwindow::darkPicturePixels(QString *error) {
    const QImage screen = m_session->screenshot(error);
    if (screen.isNull()) {
        return std::nullopt;
    }
    QList<QPoint> dark;
    for (int y = 0; y < kPictureHeight; ++y) {
        for (int x = 0; x < kPictureWidth; ++x) {
            if (isDark(screen.pixel(m_pictureOrigin + QPoint(x, y)))) {
                dark.append(QPoint(x, y));
            }
        }
    }
    return dark;
}

// ---- the tests

void tst_realwindow::readoutFollowsThePointer() {
    QString error;
    // 15 twips per pixel from the picture's top-left corner, uncalibrated.
    QVERIFY2(pointAtPicture({97, 20}, &error), qPrintable(error));
    QVERIFY2(waitForReadout(QStringLiteral("X=1455.  Y=300."), &error), qPrintable(error));
    QVERIFY2(pointAtPicture({134, 65}, &error), qPrintable(error));
    QVERIFY2(waitForReadout(QStringLiteral("X=2010.  Y=975."), &error), qPrintable(error));
    QVERIFY(!readoutShows(QStringLiteral("X=1455.  Y=300.")));
}

void tst_realwindow::crosshairSpansThePictureAtThePointer() {
    QString error;
    QVERIFY2(key(QStringLiteral("ctrl+z"), &error), qPrintable(error));

    // The lines are what is dark on the chart: one full row and one full column crossing at
    // the pointer. The pointer itself is moved off the window before each screenshot, which
    // leaves the lines where they are.
    const auto crosshairAt = [&](QPoint at) {
        QList<QPoint> expected;
        for (int x = 0; x < kPictureWidth; ++x) {
            expected.append(QPoint(x, at.y()));
        }
        for (int y = 0; y < kPictureHeight; ++y) {
            if (y != at.y()) {
                expected.append(QPoint(at.x(), y));
            }
        }
        std::sort(expected.begin(), expected.end(), [](QPoint a, QPoint b) {
            return std::make_pair(a.y(), a.x()) < std::make_pair(b.y(), b.x());
        });
        return expected;
    };

    for (const QPoint at : {QPoint(97, 20), QPoint(300, 150)}) {
        QVERIFY2(pointAtPicture(at, &error), qPrintable(error));
        QVERIFY2(waitForReadout(QStringLiteral("X=%1.  Y=%2.").arg(at.x() * 15).arg(at.y() * 15),
                                &error),
                 qPrintable(error));
        QVERIFY2(pointAt(kOffWindow, &error), qPrintable(error));
        std::optional<QList<QPoint>> dark;
        const bool drawn = waitFor([&] {
            dark = darkPicturePixels(&error);
            return dark && *dark == crosshairAt(at);
        });
        QVERIFY2(drawn, qPrintable(QStringLiteral("crosshair at %1: %2 dark pixels, %3")
                                       .arg(picturePointText(at))
                                       .arg(dark ? dark->size() : -1)
                                       .arg(error)));
    }

    QVERIFY2(key(QStringLiteral("ctrl+z"), &error), qPrintable(error));
    std::optional<QList<QPoint>> dark;
    QVERIFY2(waitFor([&] {
                 dark = darkPicturePixels(&error);
                 return dark && dark->isEmpty();
             }),
             qPrintable(QStringLiteral("crosshair switched off still shows %1 dark pixels")
                            .arg(dark ? dark->size() : -1)));
}

void tst_realwindow::calibrationThroughTheDialogChangesTheReadout_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("yTop"); // the Y top end's value as the keys type it
    QTest::addRow("decimal point, C locale") << u"C.UTF-8"_qs << u"12.5"_qs;
    // The comma key of a comma-decimal locale types the point; it was dropped (125).
    QTest::addRow("decimal comma, de_DE") << u"de_DE.UTF-8"_qs << u"12,5"_qs;
}

void tst_realwindow::calibrationThroughTheDialogChangesTheReadout() {
    QFETCH(QString, locale);
    QFETCH(QString, yTop);
    QString error;
    if (locale != m_locale) {
        // Started afresh under the locale, with folders of its own (the copy ended here would
        // leave its recovery copy to be asked about).
        m_program.reset();
        m_testFolder = std::make_unique<QTemporaryDir>();
        QVERIFY(m_testFolder->isValid());
        m_locale = locale;
        QVERIFY2(startProgram(&error), qPrintable(error));
    }
    QVERIFY2(keyShows(QStringLiteral("ctrl+x"), kCalibrationCaption,
                      "Ctrl+X shows no calibration dialog", &error),
             qPrintable(error));

    // Each row: its option, where on the picture its axis end is, the position the click
    // writes (twips), and the value the user types. The X axis runs from 0 at pixel 40 to
    // 100 at pixel 420, the Y axis from 12.5 (typed with its decimal point) at pixel 20 down
    // to 0 at pixel 200.
    struct Row {
        QString option;
        QPoint pixel;
        QString position;
        QString value;
    };
    const Row rows[] = {
        {QStringLiteral("Ｘ軸左端"), {40, 120}, QStringLiteral("600"), QStringLiteral("0")},
        {QStringLiteral("Ｘ軸右端"), {420, 120}, QStringLiteral("6300"), QStringLiteral("100")},
        {QStringLiteral("Ｙ軸上端"), {200, 20}, QStringLiteral("300"), yTop},
        {QStringLiteral("Ｙ軸下端"), {200, 200}, QStringLiteral("3000"), QStringLiteral("0")},
    };
    for (const Row &row : rows) {
        QVERIFY2(clickAccessible(kCalibrationCaption, QStringLiteral("radio button"), row.option,
                                 &error),
                 qPrintable(error));
        QVERIFY2(pointAtPicture(row.pixel, &error), qPrintable(error));
        QVERIFY2(click(&error), qPrintable(error));
        // The click writes the position into the row and puts the caret into its value field
        // with the old value selected, so what the user types replaces it.
        QVERIFY2(waitFor([&] {
                     const std::optional<AccessibleRef> dialog = shownWindow(kCalibrationCaption);
                     return dialog && m_accessibility->find(*dialog, [&](const AccessibleNode &n) {
                         return n.role == u"label" && n.name == row.position;
                     });
                 }),
                 qPrintable(row.option + QStringLiteral(" got no position ") + row.position));
        QVERIFY2(waitFor([&] { return hasKeyboard(kCalibrationCaption); }),
                 "the click leaves the keyboard outside the calibration dialog");
        QVERIFY2(typeText(row.value, &error), qPrintable(error));
    }
    const QStringList typed{QStringLiteral("0"), QStringLiteral("100"), QStringLiteral("12.5"),
                            QStringLiteral("0")};
    QStringList fields;
    QVERIFY2(waitFor([&] {
                 const std::optional<AccessibleRef> dialog = shownWindow(kCalibrationCaption);
                 fields = dialog ? texts(*dialog, QStringLiteral("text")) : QStringList();
                 return fields == typed;
             }),
             qPrintable(QStringLiteral("value fields hold ") + fields.join(u',')));

    QVERIFY2(clickAccessible(kCalibrationCaption, QStringLiteral("push button"),
                             QStringLiteral("OK"), &error),
             qPrintable(error));
    QVERIFY2(waitFor([&] { return !shownWindow(kCalibrationCaption).has_value(); }),
             "OK leaves the calibration dialog open");

    // Ten times these if the decimal point had been lost on the way.
    QVERIFY2(pointAtPicture({230, 110}, &error), qPrintable(error));
    QVERIFY2(waitForReadout(QStringLiteral("X=50.  Y=6."), &error), qPrintable(error));
    QVERIFY2(pointAtPicture({336, 56}, &error), qPrintable(error));
    QVERIFY2(waitForReadout(QStringLiteral("X=78.  Y=10."), &error), qPrintable(error));
}

void tst_realwindow::decimalsChosenInTheFormatDialogShowInTheReadout() {
    QString error;
    QVERIFY2(key(QStringLiteral("ctrl+w"), &error), qPrintable(error));
    std::optional<AccessibleRef> dialog;
    QVERIFY2(waitFor([&] { return (dialog = shownWindow(kFormatCaption)).has_value(); }),
             "Ctrl+W shows no display format dialog");

    // The X row's decimals bar is the upper of the two; its value grows downwards, so two
    // clicks on its lower arrow give two decimals.
    QList<AccessibleNode> bars = m_accessibility->findAll(
        *dialog, [](const AccessibleNode &n) { return n.role == u"scroll bar"; });
    QCOMPARE(bars.size(), 2);
    QRect xBar = m_accessibility->extents(bars.at(0).ref);
    const QRect yBar = m_accessibility->extents(bars.at(1).ref);
    if (yBar.top() < xBar.top()) {
        xBar = yBar;
    }
    QVERIFY(!xBar.isEmpty());
    for (int i = 0; i < 2; ++i) {
        QVERIFY2(pointAt(QPoint(xBar.center().x(), xBar.bottom() - 2), &error), qPrintable(error));
        QVERIFY2(click(&error), qPrintable(error));
    }
    QVERIFY2(waitFor([&] {
                 return m_accessibility
                     ->find(*dialog,
                            [](const AccessibleNode &n) {
                                return n.role == u"label" && n.name == u"0.00";
                            })
                     .has_value();
             }),
             "the X pattern does not read 0.00");
    QVERIFY2(clickAccessible(kFormatCaption, QStringLiteral("push button"), QStringLiteral("ＯＫ"),
                             &error),
             qPrintable(error));
    QVERIFY2(waitFor([&] { return !shownWindow(kFormatCaption).has_value(); }),
             "ＯＫ leaves the display format dialog open");

    QVERIFY2(pointAtPicture({97, 20}, &error), qPrintable(error));
    QVERIFY2(waitForReadout(QStringLiteral("X=1455.00  Y=300."), &error), qPrintable(error));
}

void tst_realwindow::clickedPointsAreSavedToTheChosenFile() {
    QString error;
    QVERIFY2(
        keyShows(QStringLiteral("ctrl+i"), kPointListCaption, "Ctrl+I shows no point list", &error),
        qPrintable(error));

    for (const QPoint at : {QPoint(97, 20), QPoint(134, 65)}) {
        QVERIFY2(pointAtPicture(at, &error), qPrintable(error));
        QVERIFY2(waitForReadout(QStringLiteral("X=%1.  Y=%2.").arg(at.x() * 15).arg(at.y() * 15),
                                &error),
                 qPrintable(error));
        QVERIFY2(click(&error), qPrintable(error));
    }
    QString list;
    QVERIFY2(waitFor([&] {
                 const std::optional<AccessibleRef> window = shownWindow(kPointListCaption);
                 const QStringList boxes =
                     window ? texts(*window, QStringLiteral("text")) : QStringList();
                 list = boxes.isEmpty() ? QString() : boxes.constFirst();
                 list.remove(u'\r');
                 return list == u"X,Y\n1455.,300.\n2010.,975.\n";
             }),
             qPrintable(QStringLiteral("the point list reads ") + list));

    // The save command runs from the main window; the user types the file's path into the
    // save dialog and presses Enter.
    const QString path = m_testFolder->filePath(QStringLiteral("points.csv"));
    QVERIFY2(focusMainWindow(&error), qPrintable(error));
    QVERIFY2(
        keyShows(QStringLiteral("ctrl+k"), kSaveCaption, "Ctrl+K shows no save dialog", &error),
        qPrintable(error));
    QVERIFY2(typeText(path, &error), qPrintable(error));
    QVERIFY2(key(QStringLiteral("Return"), &error), qPrintable(error));

    const QByteArray expected("\r\nX,Y\r\n1455.,300.\r\n2010.,975.\r\n\r\n");
    QByteArray bytes;
    const bool saved = waitFor([&] {
        QFile file(path);
        bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        return bytes == expected;
    });
    QVERIFY2(saved, qPrintable(QStringLiteral("the file holds ") +
                               QString::fromLatin1(bytes.toPercentEncoding())));
    QVERIFY2(waitFor([&] { return !shownWindow(kSaveCaption).has_value(); }),
             "the save dialog stays open");
}

void tst_realwindow::quittingWithUnsavedPointsAsksFirst() {
    QString error;
    QVERIFY2(
        keyShows(QStringLiteral("ctrl+i"), kPointListCaption, "Ctrl+I shows no point list", &error),
        qPrintable(error));
    QVERIFY2(collectPoint({97, 20}, &error), qPrintable(error));
    const auto listHolds = [&](const QString &expected) {
        return waitFor([&] {
            const std::optional<AccessibleRef> window = shownWindow(kPointListCaption);
            const QStringList boxes =
                window ? texts(*window, QStringLiteral("text")) : QStringList();
            return !boxes.isEmpty() && QString(boxes.constFirst()).remove(u'\r') == expected;
        });
    };
    QVERIFY2(listHolds(QStringLiteral("X,Y\n1455.,300.\n")), "the click collected no point");

    const QString question = QStringLiteral("保存されていない点があります。終了しますか？");
    // The answer buttons by their caption, in the toolkit's Japanese or in English.
    const auto answer = [&](const QString &japanese, const QString &english) {
        const std::optional<AccessibleRef> box = windowSaying(question);
        if (!box) {
            error = QStringLiteral("no question is shown");
            return false;
        }
        const std::optional<AccessibleNode> button =
            m_accessibility->find(*box, [&](const AccessibleNode &node) {
                const QString name = QString(node.name).remove(u'&');
                return node.role == u"push button" &&
                       (name.startsWith(japanese) || name == english);
            });
        if (!button) {
            error = QStringLiteral("the question has no button ") + english;
            return false;
        }
        return clickAt(*button, &error);
    };

    // ﾌｧｲﾙ > 終了 by its access keys, then No: everything stays.
    QVERIFY2(focusMainWindow(&error), qPrintable(error));
    QVERIFY2(key(QStringLiteral("alt+f"), &error), qPrintable(error));
    QVERIFY2(key(QStringLiteral("x"), &error), qPrintable(error));
    QVERIFY2(waitFor([&] { return windowSaying(question).has_value(); }),
             "ﾌｧｲﾙ > 終了 with an unsaved point asks nothing");
    QVERIFY2(answer(QStringLiteral("いいえ"), QStringLiteral("No")), qPrintable(error));
    QVERIFY2(waitFor([&] { return !windowSaying(question).has_value(); }),
             "No leaves the question open");
    QVERIFY(m_program->running());
    QVERIFY(shownWindow(kMainCaption).has_value());
    QVERIFY2(listHolds(QStringLiteral("X,Y\n1455.,300.\n")), "No lost the collected point");

    // Asked again, Yes ends the program.
    QVERIFY2(focusMainWindow(&error), qPrintable(error));
    QVERIFY2(key(QStringLiteral("alt+f"), &error), qPrintable(error));
    QVERIFY2(key(QStringLiteral("x"), &error), qPrintable(error));
    QVERIFY2(waitFor([&] { return windowSaying(question).has_value(); }),
             "the second 終了 asks nothing");
    QVERIFY2(answer(QStringLiteral("はい"), QStringLiteral("Yes")), qPrintable(error));
    QVERIFY2(m_program->process().waitForFinished(kWaitMs), "Yes leaves the program running");
    QCOMPARE(m_program->process().exitStatus(), QProcess::NormalExit);
    QCOMPARE(m_program->process().exitCode(), 0);
}

// Eight decimals on both axes in the window's first size: the readout is cut at its own
// panel's edge, never drawn under the colour, date and time panels; back to no decimals, the
// readout panel narrows to its text again and panel 1 has its room back.
void tst_realwindow::aLongReadoutStaysInItsPanelAndTheBarFitsAgain() {
    QString error;
    QVERIFY2(pointAtPicture({97, 20}, &error), qPrintable(error));
    QVERIFY2(waitForReadout(QStringLiteral("X=1455.  Y=300."), &error), qPrintable(error));
    const QList<std::pair<QString, QRect>> before = statusPanelPlaces();
    QCOMPARE(before.size(), 6);
    QCOMPARE(before.at(0).first, QStringLiteral("ｽﾃｰﾀｽ"));

    QVERIFY2(chooseDecimals(0, 8, &error), qPrintable(error));
    QVERIFY2(pointAtPicture({98, 20}, &error), qPrintable(error));
    const QString wide = QStringLiteral("X=1470.00000000  Y=300.00000000");
    QVERIFY2(waitForReadout(wide, &error), qPrintable(error));
    const std::optional<QRect> bar = statusBarPlace();
    QVERIFY(bar.has_value());
    QList<std::pair<QString, QRect>> panels;
    QVERIFY(waitFor([&] {
        panels = statusPanelPlaces();
        return panels.size() == 6 && panels.at(1).first == wide;
    }));
    for (int i = 0; i < panels.size(); ++i) {
        const QRect place = panels.at(i).second;
        QVERIFY2(bar->contains(place), qPrintable(panels.at(i).first));
        if (i > 0) {
            QVERIFY2(place.left() > panels.at(i - 1).second.right(),
                     qPrintable(panels.at(i).first));
        }
    }
    QVERIFY(panels.at(1).second.width() > before.at(1).second.width());
    QCOMPARE(panels.at(2).first, QStringLiteral("色の設定パネル"));

    QVERIFY2(chooseDecimals(8, 0, &error), qPrintable(error));
    QVERIFY2(pointAtPicture({97, 20}, &error), qPrintable(error));
    QVERIFY2(waitForReadout(QStringLiteral("X=1455.  Y=300."), &error), qPrintable(error));
    QVERIFY2(waitFor([&] {
                 panels = statusPanelPlaces();
                 return panels.size() == 6 && panels.at(1).second == before.at(1).second &&
                        panels.at(0).second == before.at(0).second;
             }),
             "the readout panel does not narrow again");
}

// Panel 1 says "ｽﾃｰﾀｽ" at 100 %, the zoom otherwise, and a note only while it lasts: after
// each, what is in force is back, whatever came in between.
void tst_realwindow::panelOneComesBackAfterEveryNote() {
    QString error;
    QVERIFY2(pointAtPicture({300, 120}, &error), qPrintable(error));
    QVERIFY2(waitForReadout(QStringLiteral("X=4500.  Y=1800."), &error), qPrintable(error));
    // The picture takes the keys once clicked; with no tool window open a click collects
    // nothing.
    QVERIFY2(click(&error), qPrintable(error));
    const auto panelOneReads = [&](const QString &text) {
        return waitFor([&] {
            const QList<std::pair<QString, QRect>> panels = statusPanelPlaces();
            return !panels.isEmpty() && panels.first().first == text;
        });
    };
    QVERIFY(panelOneReads(QStringLiteral("ｽﾃｰﾀｽ")));
    QVERIFY2(key(QStringLiteral("ctrl+equal"), &error), qPrintable(error));
    QVERIFY2(panelOneReads(QStringLiteral("141%")), "a zoom step does not show the zoom");
    // The reading is on white, far from every line: S finds nothing.
    QVERIFY2(key(QStringLiteral("s"), &error), qPrintable(error));
    QVERIFY2(panelOneReads(QStringLiteral("近くに吸着先がありません")), "S says nothing");
    // A zoom step ends the note: the zoom, not what was there before the note.
    QVERIFY2(key(QStringLiteral("ctrl+1"), &error), qPrintable(error));
    QVERIFY2(panelOneReads(QStringLiteral("ｽﾃｰﾀｽ")), "back at 100 %, panel 1 is not ｽﾃｰﾀｽ");
    QVERIFY2(key(QStringLiteral("s"), &error), qPrintable(error));
    QVERIFY2(panelOneReads(QStringLiteral("近くに吸着先がありません")), "S says nothing");
    QVERIFY2(key(QStringLiteral("ctrl+equal"), &error), qPrintable(error));
    QVERIFY2(panelOneReads(QStringLiteral("141%")), "the zoom does not come back");
    QVERIFY2(key(QStringLiteral("s"), &error), qPrintable(error));
    QVERIFY2(panelOneReads(QStringLiteral("近くに吸着先がありません")), "S says nothing");
    // Left alone, the note goes by itself, and the zoom is back.
    QVERIFY2(panelOneReads(QStringLiteral("141%")), "the note does not end by itself");
}

// Under LC_ALL=C.UTF-8 the toolkit's own texts are Japanese too: the quit question's buttons
// and the file dialog's.
void tst_realwindow::theToolkitSpeaksJapaneseUnderTheCLocale() {
    QString error;
    QVERIFY2(
        keyShows(QStringLiteral("ctrl+i"), kPointListCaption, "Ctrl+I shows no point list", &error),
        qPrintable(error));
    QVERIFY2(collectPoint({97, 20}, &error), qPrintable(error));
    const QString question = QStringLiteral("保存されていない点があります。終了しますか？");
    QVERIFY2(focusMainWindow(&error), qPrintable(error));
    QVERIFY2(key(QStringLiteral("alt+f"), &error), qPrintable(error));
    QVERIFY2(key(QStringLiteral("x"), &error), qPrintable(error));
    std::optional<AccessibleRef> box;
    QVERIFY2(waitFor([&] { return (box = windowSaying(question)).has_value(); }),
             "ﾌｧｲﾙ > 終了 with an unsaved point asks nothing");
    QStringList buttons;
    for (const AccessibleNode &node : m_accessibility->findAll(
             *box, [](const AccessibleNode &n) { return n.role == u"push button"; })) {
        buttons << QString(node.name).remove(u'&');
    }
    const auto named = [&](const QString &start) {
        return std::any_of(buttons.cbegin(), buttons.cend(),
                           [&](const QString &name) { return name.startsWith(start); });
    };
    QVERIFY2(named(QStringLiteral("はい")) && named(QStringLiteral("いいえ")),
             qPrintable(buttons.join(u", ")));
    QVERIFY2(!buttons.contains(QStringLiteral("Yes")), qPrintable(buttons.join(u", ")));
    const std::optional<AccessibleNode> no =
        m_accessibility->find(*box, [](const AccessibleNode &n) {
            return n.role == u"push button" && QString(n.name).remove(u'&').startsWith(u"いいえ");
        });
    QVERIFY(no.has_value());
    QVERIFY2(clickAt(*no, &error), qPrintable(error));
    QVERIFY2(waitFor([&] { return !windowSaying(question).has_value(); }),
             "No leaves the question open");

    // The open dialog: its buttons are 開く and キャンセル.
    QVERIFY2(focusMainWindow(&error), qPrintable(error));
    QVERIFY2(key(QStringLiteral("ctrl+o"), &error), qPrintable(error));
    std::optional<AccessibleNode> cancel;
    QVERIFY2(waitFor([&] {
                 const std::optional<AccessibleRef> app = application();
                 cancel = app ? m_accessibility->find(*app,
                                                      [](const AccessibleNode &n) {
                                                          return n.role == u"push button" &&
                                                                 n.name == u"キャンセル";
                                                      })
                              : std::nullopt;
                 return cancel.has_value();
             }),
             "the open dialog has no button キャンセル");
    QVERIFY2(clickAt(*cancel, &error), qPrintable(error));
}

// The calibration dialog and the point list open beside the main window, not over the chart,
// and whole on the screen.
void tst_realwindow::toolWindowsOpenBesideTheMainWindow() {
    QString error;
    const std::optional<AccessibleRef> main = shownWindow(kMainCaption);
    QVERIFY(main.has_value());
    const QRect mainPlace = m_accessibility->extents(*main);
    QVERIFY(!mainPlace.isEmpty());
    const QImage screen = m_session->screenshot(&error);
    QVERIFY2(!screen.isNull(), qPrintable(error));
    // (A lambda may not capture a structured binding before C++20: plain names here.)
    for (const std::pair<QString, QString> &opening :
         {std::pair{u"ctrl+x"_qs, kCalibrationCaption},
          std::pair{u"ctrl+i"_qs, kPointListCaption}}) {
        const QString keys = opening.first;
        const QString caption = opening.second;
        QVERIFY2(focusMainWindow(&error), qPrintable(error));
        QVERIFY2(key(keys, &error), qPrintable(error));
        std::optional<AccessibleRef> tool;
        QVERIFY2(waitFor([&] { return (tool = shownWindow(caption)).has_value(); }),
                 qPrintable(caption + QStringLiteral(" does not open")));
        QRect place;
        QVERIFY2(waitFor([&] { return !(place = m_accessibility->extents(*tool)).isEmpty(); }),
                 "the tool window has no place");
        QVERIFY2(!place.intersects(mainPlace),
                 qPrintable(QStringLiteral("%1 at %2,%3 over the main window")
                                .arg(caption)
                                .arg(place.x())
                                .arg(place.y())));
        QVERIFY(screen.rect().contains(place));
    }
}

// After a click in the point list's text the zoom and loupe keys still reach the view; S typed
// there stays a letter in the list.
void tst_realwindow::viewKeysWorkFromThePointList() {
    QString error;
    QVERIFY2(key(QStringLiteral("ctrl+i"), &error), qPrintable(error));
    std::optional<AccessibleRef> list;
    QVERIFY2(waitFor([&] { return (list = shownWindow(kPointListCaption)).has_value(); }),
             "Ctrl+I shows no point list");
    std::optional<AccessibleNode> text;
    QVERIFY2(waitFor([&] {
                 text = m_accessibility->find(
                     *list, [](const AccessibleNode &n) { return n.role == u"text"; });
                 return text.has_value();
             }),
             "the point list has no text");
    QVERIFY2(clickAt(*text, &error), qPrintable(error));
    QVERIFY2(waitFor([&] { return hasKeyboard(kPointListCaption); }),
             "the click leaves the keyboard outside the point list");
    const auto panelOneReads = [&](const QString &wanted) {
        return waitFor([&] {
            const QList<std::pair<QString, QRect>> panels = statusPanelPlaces();
            return !panels.isEmpty() && panels.first().first == wanted;
        });
    };
    QVERIFY2(key(QStringLiteral("ctrl+equal"), &error), qPrintable(error));
    QVERIFY2(panelOneReads(QStringLiteral("141%")), "Ctrl+= in the point list does not zoom");
    QVERIFY2(key(QStringLiteral("ctrl+1"), &error), qPrintable(error));
    QVERIFY2(panelOneReads(QStringLiteral("ｽﾃｰﾀｽ")), "Ctrl+1 in the point list does nothing");
    QVERIFY2(key(QStringLiteral("s"), &error), qPrintable(error));
    QVERIFY2(waitFor([&] {
                 const QStringList boxes = texts(*list, QStringLiteral("text"));
                 return !boxes.isEmpty() && boxes.constFirst().endsWith(u's');
             }),
             "S typed in the list is no letter there");
    QVERIFY2(keyShows(QStringLiteral("ctrl+l"), QStringLiteral("拡大鏡"),
                      "Ctrl+L in the point list opens no loupe", &error),
             qPrintable(error));
}

// A logarithmic X axis from 1 at pixel 40 to 1E300 at pixel 420 leaves the double range from
// about pixel 431 on. A Shift+click out there writes a place out there into the calibration
// row, never the last good reading's, and collects no point.
void tst_realwindow::shiftClickWhereTheReadoutFailsTakesItsOwnPlace() {
    QString error;
    QVERIFY2(keyShows(QStringLiteral("ctrl+x"), kCalibrationCaption,
                      "Ctrl+X shows no calibration dialog", &error),
             qPrintable(error));
    struct Row {
        QString option;
        QPoint pixel;
        QString value;
        bool maximumExponent;
    };
    const Row rows[] = {
        {QStringLiteral("Ｘ軸左端"), {40, 120}, QStringLiteral("1"), false},
        {QStringLiteral("Ｘ軸右端"), {420, 120}, QStringLiteral("1"), true},
        {QStringLiteral("Ｙ軸上端"), {200, 20}, QStringLiteral("1"), false},
        {QStringLiteral("Ｙ軸下端"), {200, 200}, QStringLiteral("0"), false},
    };
    for (const Row &row : rows) {
        QVERIFY2(clickAccessible(kCalibrationCaption, QStringLiteral("radio button"), row.option,
                                 &error),
                 qPrintable(error));
        QVERIFY2(pointAtPicture(row.pixel, &error), qPrintable(error));
        QVERIFY2(click(&error), qPrintable(error));
        QVERIFY2(waitFor([&] { return hasKeyboard(kCalibrationCaption); }),
                 "the click leaves the keyboard outside the calibration dialog");
        QVERIFY2(typeText(row.value, &error), qPrintable(error));
        if (row.maximumExponent) {
            // Tab goes on to the row's exponent bar; End takes it to E300.
            QVERIFY2(key(QStringLiteral("Tab End"), &error), qPrintable(error));
        }
    }
    QVERIFY2(waitFor([&] {
                 const std::optional<AccessibleRef> dialog = shownWindow(kCalibrationCaption);
                 return dialog && m_accessibility->find(*dialog, [](const AccessibleNode &n) {
                     return n.role == u"label" && n.name == u"E300";
                 });
             }),
             "the X right end's exponent is not E300");
    QVERIFY2(clickAccessible(kCalibrationCaption, QStringLiteral("check box"),
                             QStringLiteral("Ｘ軸対数(Log)グラフ"), &error),
             qPrintable(error));
    QVERIFY2(clickAccessible(kCalibrationCaption, QStringLiteral("push button"),
                             QStringLiteral("OK"), &error),
             qPrintable(error));
    QVERIFY2(waitFor([&] { return !shownWindow(kCalibrationCaption).has_value(); }),
             "OK leaves the calibration dialog open");

    // Both windows open, a good reading first, then out past the range.
    QVERIFY2(focusMainWindow(&error), qPrintable(error));
    QVERIFY2(key(QStringLiteral("ctrl+i"), &error), qPrintable(error));
    std::optional<AccessibleRef> list;
    QVERIFY2(waitFor([&] { return (list = shownWindow(kPointListCaption)).has_value(); }),
             "Ctrl+I shows no point list");
    QVERIFY2(focusMainWindow(&error), qPrintable(error));
    QVERIFY2(keyShows(QStringLiteral("ctrl+x"), kCalibrationCaption,
                      "Ctrl+X shows no calibration dialog", &error),
             qPrintable(error));
    const QStringList listBefore = texts(*list, QStringLiteral("text"));
    QVERIFY2(pointAtPicture({300, 120}, &error), qPrintable(error));
    QVERIFY2(waitFor([&] {
                 const QStringList bar = statusBarTexts();
                 return std::any_of(bar.cbegin(), bar.cend(),
                                    [](const QString &t) { return t.startsWith(u"X="); });
             }),
             "no readout at pixel 300");
    const QString overflow = QStringLiteral("桁数オーバー、再設定入力してください");
    QVERIFY2(pointAtPicture({436, 120}, &error), qPrintable(error));
    std::optional<AccessibleRef> box;
    QVERIFY2(waitFor([&] { return (box = windowSaying(overflow)).has_value(); }),
             "the readout past the range says nothing");
    const std::optional<AccessibleNode> ok = m_accessibility->find(
        *box, [](const AccessibleNode &n) { return n.role == u"push button"; });
    QVERIFY(ok.has_value());
    QVERIFY2(clickAt(*ok, &error), qPrintable(error));
    QVERIFY2(waitFor([&] { return !windowSaying(overflow).has_value(); }), "the box stays");

    QVERIFY2(pointAtPicture({436, 120}, &error), qPrintable(error));
    QVERIFY2(m_session->xdotool({QStringLiteral("keydown"), QStringLiteral("shift")}, &error),
             qPrintable(error));
    const bool clicked = click(&error);
    QVERIFY2(m_session->xdotool({QStringLiteral("keyup"), QStringLiteral("shift")}, &error),
             qPrintable(error));
    QVERIFY2(clicked, qPrintable(error));
    // Row 0 is selected: it held 600; it now holds a place past 6456 twips, not 4500.
    double written = 0;
    QVERIFY2(waitFor([&] {
                 const std::optional<AccessibleRef> dialog = shownWindow(kCalibrationCaption);
                 if (!dialog) {
                     return false;
                 }
                 for (const AccessibleNode &n : m_accessibility->findAll(
                          *dialog, [](const AccessibleNode &l) { return l.role == u"label"; })) {
                     bool number = false;
                     const double value = n.name.toDouble(&number);
                     if (number && value > written && n.name != u"300" && n.name != u"3000") {
                         written = value;
                     }
                 }
                 return written > 6456;
             }),
             qPrintable(QStringLiteral("the row holds %1").arg(written)));
    QCOMPARE(texts(*list, QStringLiteral("text")), listBefore);
}

// Another program owns the clipboard and never answers: while Ctrl+V waits for it, Ctrl+I
// still opens the point list, and the paste then gives up with its message.
void tst_realwindow::pasteFromASilentOwnerLeavesTheWindowAnswering() {
    QString error;
    testing::ClipboardOwner::Script script;
    script.types = {{QByteArrayLiteral("image/png"), QByteArrayLiteral("never sent")}};
    script.answer = testing::ClipboardOwner::Answer::Never;
    testing::ClipboardOwner owner(m_session->display().toLatin1(), script);
    QVERIFY2(owner.started(), qPrintable(owner.error()));
    QVERIFY2(key(QStringLiteral("ctrl+v"), &error), qPrintable(error));
    QVERIFY2(waitFor([&] { return !owner.asked().isEmpty(); }), "Ctrl+V asks the owner nothing");
    QVERIFY2(keyShows(QStringLiteral("ctrl+i"), kPointListCaption,
                      "Ctrl+I shows no point list while the paste waits", &error),
             qPrintable(error));
    const QString notAnswered = QStringLiteral(
        "クリップボードのデータを受け取れません（コピー元のアプリケーションが応答しません）");
    QVERIFY2(waitFor([&] { return windowSaying(notAnswered).has_value(); }),
             "the paste never gives up");
    QCOMPARE(owner.asked(), QStringList{QStringLiteral("TARGETS")});
    QVERIFY(m_program->running());
}

void tst_realwindow::theShownWindowHasLoadedNoLibraryOfTheRenderProcess() {
    // The window is mapped and shows its bitmap: Poppler, Qt SVG, the TIFF and WebP readers and
    // Qt Network (with what they pull in) are for the render process, or not needed, alone.
#ifdef QUORVANE_RENDER_IN_PROCESS
    QSKIP("this build draws those kinds in the program itself");
#endif
    const auto checkMaps = [&](const char *when) {
        QFile maps(QStringLiteral("/proc/%1/maps").arg(m_program->pid()));
        QVERIFY(maps.open(QIODevice::ReadOnly));
        const QByteArray loaded = maps.readAll();
        QVERIFY(loaded.contains("libQt6Widgets"));
        for (const char *library : {"libpoppler", "libQt6Svg", "libqsvg", "libqtiff", "libtiff",
                                    "libqwebp", "libwebp", "libQt6Network", "libnss3"}) {
            QVERIFY2(!loaded.contains(library), qPrintable(QStringLiteral("%1 %2").arg(
                                                    QLatin1String(library), QLatin1String(when))));
        }
    };
    checkMaps("once the window is shown");
    // A message box with its Yes and No buttons (their icons are the style's) loads none either.
    QString error;
    QVERIFY2(
        keyShows(QStringLiteral("ctrl+i"), kPointListCaption, "Ctrl+I shows no point list", &error),
        qPrintable(error));
    QVERIFY2(collectPoint({97, 20}, &error), qPrintable(error));
    QVERIFY2(focusMainWindow(&error), qPrintable(error));
    QVERIFY2(key(QStringLiteral("alt+f"), &error), qPrintable(error));
    QVERIFY2(key(QStringLiteral("x"), &error), qPrintable(error));
    const QString question = QStringLiteral("保存されていない点があります。終了しますか？");
    QVERIFY2(waitFor([&] { return windowSaying(question).has_value(); }),
             "ﾌｧｲﾙ > 終了 with an unsaved point asks nothing");
    checkMaps("once a message box is shown");
}

QTEST_GUILESS_MAIN(tst_realwindow)
#include "tst_realwindow.moc"
