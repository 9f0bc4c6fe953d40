// SPDX-License-Identifier: GPL-3.0-or-later
// The built program keeps the work when it is ended from outside: a signal (SIGTERM, SIGHUP,
// SIGINT) or its X server going away, both before the delayed recovery write was due. Started
// again with the same state folder, it asks, and Yes brings the very same work back. Each
// program runs under Xvfb; the one whose display is taken away has an X server of its own.
#include "ChildProcess.h"
#include "XSession.h"
#include "model/ProjectFormat.h"

#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <csignal>
#include <functional>
#include <memory>
#include <variant>

using namespace realwindow;

namespace {

// This is the limit for one wait, not for a whole test. A tool run inside waitFor() gets the same
// limit again, so a hanging xdotool can stretch a wait beyond it.
constexpr int kWaitMs = 15000;
const QSize kPictureSize(160, 120);
const QColor kFirstColour(20, 180, 40);
const QColor kSecondColour(200, 30, 160);

// Polls about every 50 ms. The last call after the deadline decides, so a condition that came true
// during the final sleep still counts, and a timeout of 0 still tests once.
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

// Encodes in memory, so one colour gives the same bytes on each call. The tests rely on that when
// they compare the recovered picture byte for byte with a fresh pictureOf().
QByteArray pictureOf(const QColor &colour) {
    QImage image(kPictureSize, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

bool writeFile(const QString &path, const QByteArray &bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A missing or unreadable file gives the same empty array as an empty one. An empty path from
// recoveryPath() therefore goes through here without a check of its own.
QByteArray readFile(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Keeps only the project alternative of what readProject() returns. The reason for a failed read
// is dropped, so callers learn just that there is no usable project.
std::optional<model::Project> projectAt(const QString &path) {
    auto read = model::readProject(readFile(path));
    if (auto *project = std::get_if<model::Project>(&read)) {
        return *project;
    }
    return std::nullopt;
}

// A project of the first picture with a calibration, a format, points and a zoom of its own.
model::Project earlierWork() {
    model::Project project;
    project.picture =
        model::ProjectPicture{pictureOf(kFirstColour), QStringLiteral("first.bmp"), 0};
    project.calibration = model::Calibration{0.002, -1.5, -0.004, 12.25, false, true};
    const char *values[] = {"3", "7", "11", "13"};
    // Each row gets values of its own, so mixed-up rows would show: exponents -1, 0, 1, 2 with
    // texts E-1 to E2, and positions 150, 300, 450, 600. The values array must have at least
    // kReferenceRowCount entries.
    for (int i = 0; i < model::kReferenceRowCount; ++i) {
        model::ReferenceRow &row = project.referenceRows[std::size_t(i)];
        row.valueText = QString::fromLatin1(values[i]);
        row.exponentValue = i - 1;
        row.exponentText = u'E' + QString::number(row.exponentValue);
        row.positionText = QString::number(150 * (i + 1));
    }
    project.format.x = model::AxisFormat{3, false};
    project.format.y = model::AxisFormat{2, true};
    project.pointList = QStringLiteral("X,Y\r\n1.500,2.40E+01\r\n2.750,3.10E+01\r\n");
    project.zoom = 2;
    return project;
}

// How many pixels of the screenshot have exactly colour.
int pixelsOf(const QImage &screen, const QColor &colour) {
    int count = 0;
    const QRgb wanted = colour.rgb();
    for (int y = 0; y < screen.height(); ++y) {
        // Reading a scan line as QRgb needs an image with 32 bits per pixel; any other depth would
        // be misread here.
        const auto *line = reinterpret_cast<const QRgb *>(screen.constScanLine(y));
        for (int x = 0; x < screen.width(); ++x) {
            // The top byte of a 32-bit image without alpha need not be 0xff, while QColor::rgb()
            // always gives an opaque value. Setting the byte first leaves only red, green and blue
            // to decide.
            count += (line[x] | 0xff000000u) == wanted ? 1 : 0;
        }
    }
    return count;
}

} // namespace

// Qt Test calls init() and cleanup() around each test function and each data row, so every signal
// starts with an empty state folder. The X session is shared by the signal rows.
// changeJustBefore() brings a program to the state both tests need; they then end it in their own
// way and read the file that recoveryPath() finds.
class tst_keepwork : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signalKeepsTheWork_data();
    void signalKeepsTheWork();
    void lostDisplayKeepsTheWork();

private:
    QProcessEnvironment environmentFor(const XSession &session) const;
    bool startProgram(ChildProcess &program, const XSession &session, const QStringList &arguments,
                      QString *error);
    // Whether session's screen shows the picture of colour, for the whole picture at zoom 2.
    bool shows(const XSession &session, const QColor &colour) const;
    // Opens the earlier work's project, then hands the second picture over from a second copy,
    // so the work changed a moment ago and the delayed write is not yet due.
    bool changeJustBefore(ChildProcess &program, const XSession &session, QString *error);
    QString recoveryPath() const;

    std::unique_ptr<XSession> m_session;
    std::unique_ptr<QTemporaryDir> m_folder;
    QString m_executable;
};

// The executable is checked before Xvfb, so a missing build fails even on a machine where the
// suite would be skipped. A skip here skips every test of the class.
void tst_keepwork::initTestCase() {
    m_executable = QStringLiteral(QUORVANE_EXECUTABLE);
    QVERIFY2(QFile::exists(m_executable), qPrintable(m_executable));
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty()) {
        QSKIP("Xvfb is not installed (scripts/ensure-packages.sh installs it)");
    }
    for (const QString &tool : {QStringLiteral("xdotool"), QStringLiteral("import")}) {
        QVERIFY2(!QStandardPaths::findExecutable(tool).isEmpty(), qPrintable(tool));
    }
    QString error;
    m_session = std::make_unique<XSession>();
    QVERIFY2(m_session->start(&error), qPrintable(error));
}

void tst_keepwork::init() {
    m_folder = std::make_unique<QTemporaryDir>();
    QVERIFY(m_folder->isValid());
    QVERIFY(QDir(m_folder->path()).mkpath(QStringLiteral("runtime")));
    // A runtime folder must be open to its owner alone (mode 0700); Qt checks this and complains
    // about wider permissions.
    QFile::setPermissions(m_folder->filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(writeFile(m_folder->filePath(QStringLiteral("earlier.qvproj")),
                      model::writeProject(earlierWork())));
    QVERIFY(writeFile(m_folder->filePath(QStringLiteral("second.bmp")), pictureOf(kSecondColour)));
}

// The test's own ChildProcess objects are gone by now, since they are locals of the test function,
// so no program started by it still uses the folder being deleted.
void tst_keepwork::cleanup() {
    m_folder.reset();
}

QProcessEnvironment tst_keepwork::environmentFor(const XSession &session) const {
    QProcessEnvironment environment = session.environment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // Replaces the session's runtime folder. All copies started within one test share this one,
    // which is what lets a second copy find the first and hand its picture over.
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                       m_folder->filePath(QStringLiteral("runtime")));
    // The state folder outlives the program but not the test, so the next start in the same test
    // finds the recovery copy and another test's start does not.
    environment.insert(QStringLiteral("XDG_STATE_HOME"),
                       m_folder->filePath(QStringLiteral("state")));
    return environment;
}

// Only the return value tells success: a poll that fails leaves its reason in error even when a
// later poll finds the window.
bool tst_keepwork::startProgram(ChildProcess &program, const XSession &session,
                                const QStringList &arguments, QString *error) {
    const QProcessEnvironment environment = environmentFor(session);
    if (!program.start(m_executable, arguments, environment, error)) {
        return false;
    }
    const QString pid = QString::number(program.pid());
    const bool shown = waitFor([&] {
        const std::optional<QByteArray> ids = runTool(
            QStringLiteral("xdotool"),
            {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
             pid, QStringLiteral("--name"), QStringLiteral("^Quorvane$")},
            environment, kWaitMs, error);
        // One visible window is enough. A question box with the same caption would also satisfy
        // this, so a caller that expects one has to count the windows itself.
        return ids && !ids->trimmed().isEmpty();
    });
    if (!shown) {
        *error = QStringLiteral("no main window appeared: ") + program.errorOutput();
    }
    return shown;
}

// The threshold is 160 x 120 = 19200 pixels, a quarter of the 320 x 240 = 76800 that the whole
// picture covers at zoom 2. A failed screenshot counts as not shown, so a surrounding waitFor()
// simply tries again.
bool tst_keepwork::shows(const XSession &session, const QColor &colour) const {
    QString error;
    const QImage screen = session.screenshot(&error);
    // At zoom 2 the whole picture is four times its own size; the viewport may cut it.
    return !screen.isNull() &&
           pixelsOf(screen, colour) >= kPictureSize.width() * kPictureSize.height();
}

// Empty when there is no copy or the program has not made its state folder yet. With several
// copies the first by name is taken.
QString tst_keepwork::recoveryPath() const {
    const QDir state(m_folder->filePath(QStringLiteral("state/quorvane")));
    const QStringList files = state.entryList({QStringLiteral("*.qvproj")}, QDir::Files);
    return files.isEmpty() ? QString() : state.filePath(files.first());
}

bool tst_keepwork::changeJustBefore(ChildProcess &program, const XSession &session,
                                    QString *error) {
    if (!startProgram(program, session, {m_folder->filePath(QStringLiteral("earlier.qvproj"))},
                      error)) {
        return false;
    }
    // Waiting for the picture first gives the check below its meaning: before the project is
    // loaded, a missing recovery copy would prove nothing.
    if (!waitFor([&] { return shows(session, kFirstColour); })) {
        *error = QStringLiteral("the project's picture is not shown");
        return false;
    }
    // Opened as it was saved: nothing to recover yet.
    if (!recoveryPath().isEmpty()) {
        *error = QStringLiteral("a recovery copy was written for a project just opened");
        return false;
    }
    // This copy leads a process group of its own, so the clean-up in its destructor does not reach
    // the first program. Its exit code is not looked at; the second colour appearing on the screen
    // is the proof of the handover.
    ChildProcess second;
    if (!second.start(m_executable, {m_folder->filePath(QStringLiteral("second.bmp"))},
                      environmentFor(session), error) ||
        !second.process().waitForFinished(kWaitMs)) {
        *error = QStringLiteral("the second copy did not hand its picture over");
        return false;
    }
    if (!waitFor([&] { return shows(session, kSecondColour); })) {
        *error = QStringLiteral("the handed picture is not shown");
        return false;
    }
    return true;
}

void tst_keepwork::signalKeepsTheWork_data() {
    QTest::addColumn<int>("signal");
    QTest::addRow("SIGTERM") << SIGTERM;
    QTest::addRow("SIGHUP") << SIGHUP;
    QTest::addRow("SIGINT") << SIGINT;
}

void tst_keepwork::signalKeepsTheWork() {
    QFETCH(int, signal);
    QString error;
    ChildProcess program;
    QVERIFY2(changeJustBefore(program, *m_session, &error), qPrintable(error));
    // The delayed write is a second away; only the signal's own write can hold the change.
    const bool writtenAlready = !recoveryPath().isEmpty();
    QVERIFY(::kill(pid_t(program.pid()), signal) == 0);
    QVERIFY2(program.process().waitForFinished(kWaitMs), "the signal did not end the program");
    // Ended by the signal, as its sender expects.
    QCOMPARE(program.process().exitStatus(), QProcess::CrashExit);
    if (writtenAlready) {
        qWarning("the delayed write came before the signal; this run proves less");
    }
    const QString path = recoveryPath();
    QVERIFY2(!path.isEmpty(), "the signal left no recovery copy");
    // Read before the next start, which may change or remove the file; the last comparison of this
    // test needs these bytes.
    const QByteArray kept = readFile(path);
    const std::optional<model::Project> project = projectAt(path);
    QVERIFY(project.has_value());
    const model::Project earlier = earlierWork();
    // The picture must be the second one while points, calibration and format are still the
    // earlier project's: a handed picture replaces only the picture, and the copy must hold that
    // mixture.
    QCOMPARE(project->picture->bytes, pictureOf(kSecondColour));
    QCOMPARE(project->picture->name, QStringLiteral("second.bmp"));
    QCOMPARE(project->pointList, earlier.pointList);
    QCOMPARE(project->calibration.ySlope, earlier.calibration.ySlope);
    QCOMPARE(project->format.y, earlier.format.y);

    // The next start asks; Enter takes the default, Yes.
    ChildProcess again;
    QVERIFY2(startProgram(again, *m_session, {}, &error), qPrintable(error));
    const QString pid = QString::number(again.pid());
    QVERIFY2(waitFor([&] {
                 const std::optional<QByteArray> ids =
                     runTool(QStringLiteral("xdotool"),
                             {QStringLiteral("search"), QStringLiteral("--onlyvisible"),
                              QStringLiteral("--pid"), pid, QStringLiteral("--name"),
                              QStringLiteral("^Quorvane$")},
                             environmentFor(*m_session), kWaitMs, &error);
                 // xdotool prints one window id per line, and two are expected: the main window
                 // and the question. Without trimmed(), a single id with its line end would split
                 // into two parts and pass.
                 return ids && ids->trimmed().split('\n').size() >= 2;
             }),
             "no question at the next start");
    QVERIFY2(m_session->xdotool({QStringLiteral("key"), QStringLiteral("Return")}, &error),
             qPrintable(error));
    QVERIFY2(waitFor([&] { return shows(*m_session, kSecondColour); }),
             "Yes did not bring the picture back");
    // Everything came back: with the copy taken away, this run's own copy is the same bytes.
    QVERIFY(QFile::remove(path));
    QVERIFY(::kill(pid_t(again.pid()), SIGTERM) == 0);
    QVERIFY(again.process().waitForFinished(kWaitMs));
    // The new copy must have the same file name as well as the same bytes. Were it missing,
    // readFile() would give an empty array, which differs from kept.
    QCOMPARE(readFile(path), kept);
}

void tst_keepwork::lostDisplayKeepsTheWork() {
    QString error;
    // Declared before the program, so when a check fails early the program is stopped first and
    // its X server after it.
    XSession own;
    QVERIFY2(own.start(&error), qPrintable(error));
    ChildProcess program;
    QVERIFY2(changeJustBefore(program, own, &error), qPrintable(error));
    const bool writtenAlready = !recoveryPath().isEmpty();
    own.stop();
    // How the program ends is left open here, unlike in the signal test: only that it ends and
    // what it leaves behind count.
    QVERIFY2(program.process().waitForFinished(kWaitMs), "the program outlived its X server");
    if (writtenAlready) {
        qWarning("the delayed write came before the X server went; this run proves less");
    }
    const std::optional<model::Project> project = projectAt(recoveryPath());
    QVERIFY2(project.has_value(), "losing the display left no recovery copy");
    QCOMPARE(project->picture->bytes, pictureOf(kSecondColour));
    QCOMPARE(project->pointList, earlierWork().pointList);
}

// The suite itself runs without a GUI application and so needs no display of its own; only the
// programs it starts connect to an X server.
QTEST_GUILESS_MAIN(tst_keepwork)
#include "tst_keepwork.moc"
