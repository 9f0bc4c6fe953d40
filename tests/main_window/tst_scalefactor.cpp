// SPDX-License-Identifier: GPL-3.0-or-later
// The main window at a scale factor of 2: the picture is drawn with hard edges, and positions
// stay in the picture's own twips, so a whole picture pixel reads as at scale 1 and the pointer
// keeps the screen's finer resolution: a device pixel is 7.5 twips.
#include "MainWindowFixture.h"
#include "dialogs/CalibrationDialog.h"
#include "dialogs/LoupeWindow.h"
#include "support/FakeServices.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QWindow>

namespace {

// Black and white in a one-pixel checkerboard: every picture pixel borders the other colour,
// so any filtering of the drawing shows as grey.
QImage checkerboard(const QSize &size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            image.setPixel(x, y, (x + y) % 2 == 0 ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
        }
    }
    return image;
}

QString readout(const testing::StartedMainWindow &window) {
    return window.child<QLabel>(u"readoutPanel"_qs)->text();
}

// Moves the pointer to a position of the picture given in (possibly fractional) pixels, as the
// window system reports it to the window: at scale 2 a device pixel is half a picture pixel.
void movePointer(const testing::StartedMainWindow &window, const QPointF &onPicture) {
    QWidget *picture = window.surface();
    const QPointF inWindow = QPointF(picture->mapTo(window.window(), QPoint(0, 0))) + onPicture;
    const QPointF global = QPointF(window->mapToGlobal(QPoint(0, 0))) + inWindow;
    QMouseEvent move(QEvent::MouseMove, inWindow, inWindow, global, Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(window->windowHandle(), &move);
}

} // namespace

class ScaleFactorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { testing::flushDeletes(); }

    void readoutIsThatOfScaleOne_data();
    void readoutIsThatOfScaleOne();
    void calibrationPositionsAreThoseOfScaleOne_data();
    void calibrationPositionsAreThoseOfScaleOne();
    void pictureKeepsHardEdges();
    void zoomedPointerKeepsDevicePixels_data();
    void zoomedPointerKeepsDevicePixels();
    void loupeCrosshairIsOneDevicePixelOnTheReading();
};

void ScaleFactorTest::initTestCase() {
    testing::initMainWindowSuite();
    QCOMPARE(qApp->devicePixelRatio(), 2.0);
}

void ScaleFactorTest::readoutIsThatOfScaleOne_data() {
    QTest::addColumn<QPointF>("at"); // pixels on the picture
    QTest::addColumn<QString>("line");
    QTest::addRow("pixel 97, 20") << QPointF(97, 20) << u"X=1455.0  Y=300.0"_qs;
    // The pointer keeps the screen's resolution: a device pixel is half a picture pixel.
    QTest::addRow("second device pixel of 97, 20")
        << QPointF(97.5, 20.5) << u"X=1462.5  Y=307.5"_qs;
    QTest::addRow("next to the top-left corner") << QPointF(1, 1) << u"X=15.0  Y=15.0"_qs;
    QTest::addRow("far corner") << QPointF(299, 199) << u"X=4485.0  Y=2985.0"_qs;
    QTest::addRow("second device pixel of the far corner's neighbour")
        << QPointF(298.5, 198.5) << u"X=4477.5  Y=2977.5"_qs;
}

void ScaleFactorTest::readoutIsThatOfScaleOne() {
    QFETCH(QPointF, at);
    QFETCH(QString, line);
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    testing::pastePicture(fakes, window, checkerboard(QSize(300, 200)));
    window.workspace().setLiveFormat(model::Axis::X, {1, false});
    window.workspace().setLiveFormat(model::Axis::Y, {1, false});

    // From a neighbouring pixel first, so the move to the position is never dropped as none.
    movePointer(window, at - QPointF(3, 3));
    movePointer(window, at);
    QTRY_COMPARE(readout(window), line);
}

void ScaleFactorTest::calibrationPositionsAreThoseOfScaleOne_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<QPoint>("at"); // pixels on the picture
    QTest::addColumn<QString>("position");
    QTest::addRow("X axis left end takes x") << 0 << QPoint(97, 20) << u"1455"_qs;
    QTest::addRow("Y axis top end takes y") << 2 << QPoint(97, 20) << u"300"_qs;
    QTest::addRow("Y axis bottom end takes y") << 3 << QPoint(40, 199) << u"2985"_qs;
}

void ScaleFactorTest::calibrationPositionsAreThoseOfScaleOne() {
    QFETCH(int, row);
    QFETCH(QPoint, at);
    QFETCH(QString, position);
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    testing::pastePicture(fakes, window, checkerboard(QSize(300, 200)));
    window.action(u"calibrationAction"_qs)->trigger();
    dialogs::CalibrationDialog &dialog = *window.calibration();
    QTRY_VERIFY(dialog.isVisible());
    QTest::mouseClick(dialog.findChild<QWidget *>(QStringLiteral("rowChoice_%1").arg(row)),
                      Qt::LeftButton);

    QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::NoModifier, at);
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("positionLabel_%1").arg(row))->text(),
             position);
}

void ScaleFactorTest::pictureKeepsHardEdges() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    const QImage picture = checkerboard(QSize(64, 48));
    testing::pastePicture(fakes, window, picture);
    QWidget *surface = window.surface();
    QCOMPARE(surface->size(), picture.size());

    const QPixmap grab = surface->grab();
    QCOMPARE(grab.devicePixelRatio(), 2.0);
    const QImage seen = grab.toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(seen.size(), picture.size() * 2);
    // Each picture pixel is a 2 x 2 block of its own colour: a black and white boundary stays
    // a boundary, with no grey between.
    for (int y = 0; y < seen.height(); ++y) {
        for (int x = 0; x < seen.width(); ++x) {
            const QRgb expected = picture.pixel(x / 2, y / 2);
            if (seen.pixel(x, y) != expected) {
                QFAIL(
                    qPrintable(QStringLiteral("device pixel %1, %2 is %3, not %4")
                                   .arg(x)
                                   .arg(y)
                                   .arg(QColor(seen.pixel(x, y)).name(), QColor(expected).name())));
            }
        }
    }
}

void ScaleFactorTest::zoomedPointerKeepsDevicePixels_data() {
    QTest::addColumn<int>("steps");  // zoom steps from 100 %
    QTest::addColumn<QPointF>("at"); // logical pixels on the zoomed surface
    QTest::addColumn<QString>("line");
    QTest::newRow("400 %: a device pixel is 1.875 twips")
        << 4 << QPointF(97.5, 20.5) << u"X=365.6250  Y=76.8750"_qs;
    QTest::newRow("800 %: a device pixel is 0.9375 twips")
        << 6 << QPointF(97.5, 20.5) << u"X=182.8125  Y=38.4375"_qs;
    QTest::newRow("50 %: a device pixel is a picture pixel")
        << -2 << QPointF(97.5, 20.5) << u"X=2925.0000  Y=615.0000"_qs;
}

void ScaleFactorTest::zoomedPointerKeepsDevicePixels() {
    QFETCH(int, steps);
    QFETCH(QPointF, at);
    QFETCH(QString, line);
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    testing::pastePicture(fakes, window, checkerboard(QSize(300, 200)));
    window.workspace().setLiveFormat(model::Axis::X, {4, false});
    window.workspace().setLiveFormat(model::Axis::Y, {4, false});
    QAction *zoom = window.action(steps > 0 ? u"zoomInAction"_qs : u"zoomOutAction"_qs);
    for (int i = 0; i < std::abs(steps); ++i) {
        zoom->trigger();
    }
    window.hScroll()->setValue(0);
    window.vScroll()->setValue(0);

    movePointer(window, at - QPointF(3, 3));
    movePointer(window, at);
    QTRY_COMPARE(readout(window), line);
}

void ScaleFactorTest::loupeCrosshairIsOneDevicePixelOnTheReading() {
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(Qt::white);
    picture.setPixelColor(97, 20, QColor(200, 0, 0));
    testing::pastePicture(fakes, window, picture);
    window.action(u"loupeAction"_qs)->trigger();
    dialogs::LoupeWindow *loupe = window->loupeWindow();
    QVERIFY(loupe != nullptr && loupe->isVisible());

    // The second device pixel of picture pixel 97, 20: half a pixel in, so at 8 times the
    // pixel spans 8 device pixels either side of the crosshair.
    movePointer(window, QPointF(97.5, 20.5) - QPointF(3, 3));
    movePointer(window, QPointF(97.5, 20.5));
    QTRY_COMPARE(loupe->position(), QPointF(1462.5, 307.5));
    const QImage seen = loupe->view()->grab().toImage();
    const QPoint centre = loupe->viewCentre() * 2;
    const QColor line = window.view()->crosshairColour();
    QCOMPARE(seen.pixelColor(centre + QPoint(0, 5)), line);
    QCOMPARE(seen.pixelColor(centre + QPoint(1, 5)), QColor(200, 0, 0));
    QCOMPARE(seen.pixelColor(centre + QPoint(-7, 5)), QColor(200, 0, 0));
    QCOMPARE(seen.pixelColor(centre + QPoint(7, 5)), QColor(200, 0, 0));
    QCOMPARE(seen.pixelColor(centre + QPoint(-9, 5)), QColor(Qt::white));
    QCOMPARE(seen.pixelColor(centre + QPoint(9, 5)), QColor(Qt::white));
}

// The scale factor is read once, when the application object is made.
int main(int argc, char *argv[]) {
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    ScaleFactorTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scalefactor.moc"
