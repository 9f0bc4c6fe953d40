// SPDX-License-Identifier: GPL-3.0-or-later
// Snapping the reading position from the main window (S, Shift+click) on raster and vector
// pictures, the collected points drawn on the picture as the list and the calibration change,
// and 入力 > 最後の点を削除.
#include "MainWindowFixture.h"
#include "ViewTestSupport.h"
#include "support/FakeServices.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>

using testing::StartedMainWindow;

namespace {

// A plain colour unlike the crosshair's, so that a single pixel tells whether a marker covers it.
const QColor kFill(40, 120, 200);

// The fill colour with a black five-pixel square on pixels 100 to 104 across, 50 to 54 down:
// its centre is 102.5, 52.5 pixels, 1537.5, 787.5 twips.
QImage pictureWithMark() {
    // Both loops stop before their upper bound, so the square spans the edges 100 to 105 and 50 to
    // 55, and its centre falls in the middle of pixel (102, 52).
    QImage image = testing::testPicture(QSize(300, 200), kFill);
    for (int y = 50; y < 55; ++y) {
        for (int x = 100; x < 105; ++x) {
            image.setPixelColor(x, y, Qt::black);
        }
    }
    return image;
}

// A vector picture that draws nothing but says where its marker and vertices are.
class DrawnPoints final : public picture::PictureDocument {
public:
    // The image is plain white, so a snap to the exact positions below can only come from the
    // vector features.
    DrawnPoints() : m_image(200, 150, QImage::Format_RGB32) {
        m_image.fill(Qt::white);
        // Positions are in picture pixels, with fractions no whole pixel could give: 40.25 x 15 =
        // 603.75 and 30.5 x 15 = 457.5 twips.
        m_features.markerCentres = {QPointF(40.25, 30.5)};
        m_features.vertices = {QPointF(120.125, 80.0625)};
    }
    const QImage &image() const override { return m_image; }
    bool isVector() const override { return true; }
    void draw(QPainter &, const QRectF &, const QRectF &) const override {}
    // Returned by reference, like the image, so both are members that live as long as the
    // document.
    const picture::VectorFeatures &vectorFeatures() const override { return m_features; }

private:
    QImage m_image;
    picture::VectorFeatures m_features;
};

// Reports failure as a bool because QVERIFY can only leave a function that returns nothing; the
// caller wraps the call in its own QVERIFY. Three decimals make snapped fractions of a twip
// visible in the readout.
bool showWithDecimals(testing::FakeServices &fakes, StartedMainWindow &window,
                      const QImage &picture) {
    if (!testing::exposeAndPaste(fakes, window, picture) || !window.active()) {
        return false;
    }
    testing::showDecimals(window, 3);
    return true;
}

} // namespace

class SnapAndMarkersTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testing::initMainWindowSuite(); }
    void cleanup() { testing::flushDeletes(); }

    void sSnapsToTheMarksCentre();
    void nothingInReachLeavesThePositionAndSaysSo();
    void shiftClickSnapsThenClicks();
    void vectorPictureSnapsToWhatItDraws_data();
    void vectorPictureSnapsToWhatItDraws();
    void collectedPointsAreDrawnWhereTheyWereTaken();
    void markersFollowTheListAndTheCalibration();
    void deleteLastPointRemovesTheLastPointLine_data();
    void deleteLastPointRemovesTheLastPointLine();
    void deleteLastPointIsOneUndoStepOfTheBox();
};

void SnapAndMarkersTest::sSnapsToTheMarksCentre() {
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(showWithDecimals(fakes, window, pictureWithMark()));
    // Pixel (98, 51) reads as 1470, 765 twips. It is outside the square, 4.5 pixels left of its
    // centre and 1.5 above it.
    testing::movePointer(window.surface(), QPoint(98, 51));
    QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::NoModifier, QPoint(98, 51));
    QTRY_COMPARE(testing::readout(window), u"X=1470.000  Y=765.000"_qs);

    // The key goes to the surface, and the readout must change from the clicked pixel to the
    // centre, 102.5 x 15 = 1537.5 and 52.5 x 15 = 787.5.
    QTest::keyClick(window.surface(), Qt::Key_S);
    QCOMPARE(testing::readout(window), u"X=1537.500  Y=787.500"_qs);
}

void SnapAndMarkersTest::nothingInReachLeavesThePositionAndSaysSo() {
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(showWithDecimals(fakes, window, pictureWithMark()));
    // The mark is well over a hundred pixels away here, out of the snap's reach.
    testing::movePointer(window.surface(), QPoint(250, 150));
    QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::NoModifier, QPoint(250, 150));
    QTRY_COMPARE(testing::readout(window), u"X=3750.000  Y=2250.000"_qs);

    QTest::keyClick(window.surface(), Qt::Key_S);
    // A failed snap must leave the reading as it was and report itself in the status text only.
    QCOMPARE(testing::readout(window), u"X=3750.000  Y=2250.000"_qs);
    QCOMPARE(testing::statusText(window), u"近くに吸着先がありません"_qs);
    // Until the next reading.
    QTest::keyClick(window.surface(), Qt::Key_Right);
    QCOMPARE(testing::statusText(window), u"ｽﾃｰﾀｽ"_qs);
}

void SnapAndMarkersTest::shiftClickSnapsThenClicks() {
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(showWithDecimals(fakes, window, pictureWithMark()));
    // An open calibration takes clicks on the picture, which shows which position the click
    // delivered.
    window.action(u"calibrationAction"_qs)->trigger();
    dialogs::CalibrationDialog &dialog = *window.calibration();
    QTRY_VERIFY(dialog.isVisible());

    testing::movePointer(window.surface(), QPoint(104, 49));
    // The pointer is on the row just above the square. Had the click gone ahead without snapping,
    // the label would show 104 x 15 = 1560 and not 1537.5.
    QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::ShiftModifier, QPoint(104, 49));
    QCOMPARE(dialog.findChild<QLabel *>(u"positionLabel_0"_qs)->text(), u"1537.5"_qs);
    QCOMPARE(testing::readout(window), u"X=1537.500  Y=787.500"_qs);
}

void SnapAndMarkersTest::vectorPictureSnapsToWhatItDraws_data() {
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<QString>("line");
    // The pointer is 3.75 and 2.5 pixels from the marker's centre, about 4.5 in all.
    QTest::addRow("a marker's centre") << QPoint(44, 28) << u"X=603.750  Y=457.500"_qs;
    // The vertex at 120.125, 80.0625 pixels is 1801.875, 1200.9375 twips, which three decimals
    // round to 1200.938.
    QTest::addRow("a vertex") << QPoint(118, 83) << u"X=1801.875  Y=1200.938"_qs;
}

void SnapAndMarkersTest::vectorPictureSnapsToWhatItDraws() {
    QFETCH(QPoint, pointer);
    QFETCH(QString, line);
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    QVERIFY(window.active());
    // The document is put straight onto the surface instead of being pasted, because a pasted
    // QImage would be a raster picture. The viewport is then laid out by hand for the new size.
    testing::pictureSurface(window)->setDocument(std::make_shared<DrawnPoints>());
    window->layoutViewport();
    testing::showDecimals(window, 3);
    testing::movePointer(window.surface(), pointer);
    QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::NoModifier, pointer);
    QTest::keyClick(window.surface(), Qt::Key_S);
    QCOMPARE(testing::readout(window), line);
}

void SnapAndMarkersTest::collectedPointsAreDrawnWhereTheyWereTaken() {
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(testing::exposeAndPaste(fakes, window, testing::testPicture(QSize(300, 200), kFill)));
    window.action(u"pointListAction"_qs)->trigger();
    QTRY_VERIFY(testing::isShown(window.pointList()));
    QVERIFY(window.active());
    // Asked from the view rather than written down, so the test does not depend on a particular
    // colour.
    const QColor line = window.view()->crosshairColour();

    testing::movePointer(window.surface(), QPoint(97, 20));
    QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::NoModifier, QPoint(97, 20));
    // Column 97 and row 20 times 15 give 1455 and 300, the line the click adds.
    QTRY_VERIFY(window.workspace().pointList().endsWith(u"1455.,300.\r\n"_qs));
    QWidget *surface = window.surface();
    // A cross in the crosshair's colour, open in the middle: the pixel clicked stays in view.
    QTRY_COMPARE(testing::seenAt(surface, QPoint(92, 20)), line);
    // The samples fix the cross's shape: the left arm reaches column 92, five pixels out, and
    // column 91 is free again. The centre and the pixel beside it stay open, and the arm is there
    // at two pixels out.
    QCOMPARE(testing::seenAt(surface, QPoint(99, 20)), line);
    QCOMPARE(testing::seenAt(surface, QPoint(97, 15)), line);
    QCOMPARE(testing::seenAt(surface, QPoint(97, 22)), line);
    QCOMPARE(testing::seenAt(surface, QPoint(97, 20)), kFill);
    QCOMPARE(testing::seenAt(surface, QPoint(98, 20)), kFill);
    QCOMPARE(testing::seenAt(surface, QPoint(91, 20)), kFill);

    // 表示 > 点の表示 hides and shows them.
    QAction *markers = window.action(u"pointMarkersAction"_qs);
    QVERIFY(markers->isChecked());
    // Hiding affects only the drawing; the second trigger brings the same cross back without the
    // list being touched.
    markers->trigger();
    QCOMPARE(testing::seenAt(surface, QPoint(92, 20)), kFill);
    markers->trigger();
    QCOMPARE(testing::seenAt(surface, QPoint(92, 20)), line);
}

void SnapAndMarkersTest::markersFollowTheListAndTheCalibration() {
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(testing::exposeAndPaste(fakes, window, testing::testPicture(QSize(300, 200), kFill)));
    auto *surface = testing::pictureSurface(window);
    QVERIFY(surface->markers().empty());

    // Every line that reads as a point; the header, notes and what lies far off the picture
    // are skipped.
    window.workspace().setPointList(u"X,Y\r\n1455.,300.\r\nnote\r\n150.5,15.\r\n99999.,5.\r\n"_qs);
    // Markers keep the list's order and are positions in twips. The picture is 300 x 15 = 4500
    // twips wide, so 99999 is left out.
    QCOMPARE(surface->markers(), (std::vector<QPointF>{QPointF(1455, 300), QPointF(150.5, 15)}));
    window.workspace().setPointList(u"X,Y\r\n1455.,300.\r\n"_qs);
    QCOMPARE(surface->markers(), std::vector<QPointF>{QPointF(1455, 300)});

    // Slope 2: the value 1455 is read at 727.5 twips.
    testing::changeCalibration(window.workspace(), [](model::Calibration &c) {
        c.xSlope = 2;
        c.ySlope = 2;
    });
    QCOMPARE(surface->markers(), std::vector<QPointF>{QPointF(727.5, 150)});
    // An empty text, without even a header, clears the markers.
    window.workspace().setPointList(QString());
    QVERIFY(surface->markers().empty());
}

void SnapAndMarkersTest::deleteLastPointRemovesTheLastPointLine_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addRow("the last of two") << u"X,Y\r\n1.,2.\r\n3.,4.\r\n"_qs << u"X,Y\r\n1.,2.\r\n"_qs;
    // The last line that reads as a point goes, not simply the last line, so the note moves up in
    // its place.
    QTest::addRow("a note after it stays")
        << u"X,Y\r\n1.,2.\r\nnote\r\n"_qs << u"X,Y\r\nnote\r\n"_qs;
    // The list ended without a line break before, and it does so afterwards: the break between the
    // two points goes with the deleted line.
    QTest::addRow("a last line without its end")
        << u"X,Y\r\n1.,2.\r\n3.,4."_qs << u"X,Y\r\n1.,2."_qs;
    // Neither the header nor a note reads as a point, so both survive.
    QTest::addRow("no point: nothing changes") << u"X,Y\r\nnote\r\n"_qs << u"X,Y\r\nnote\r\n"_qs;
}

void SnapAndMarkersTest::deleteLastPointRemovesTheLastPointLine() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    // Ctrl+Backspace is sent as a shortcut to the main window, which therefore has to be active.
    // No picture is needed, since the command works on the list alone.
    QVERIFY(window.active());
    window.workspace().setPointList(before);
    QTest::keyClick(window.window(), Qt::Key_Backspace, Qt::ControlModifier);
    QCOMPARE(window.workspace().pointList(), after);
}

void SnapAndMarkersTest::deleteLastPointIsOneUndoStepOfTheBox() {
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    // Set before the list window opens, so the box starts with this text and the deletion is the
    // edit to be undone.
    window.workspace().setPointList(u"X,Y\r\n1.,2.\r\n3.,4.\r\n"_qs);
    window.action(u"pointListAction"_qs)->trigger();
    QTRY_VERIFY(testing::isShown(window.pointList()));
    auto *edit = window.pointList()->findChild<QPlainTextEdit *>(u"pointListEdit"_qs);
    QVERIFY(edit != nullptr);

    // Deleting from the main window has to go through the box's document; replacing the whole text
    // there would clear its undo history.
    window.action(u"deleteLastPointAction"_qs)->trigger();
    QCOMPARE(window.workspace().pointList(), u"X,Y\r\n1.,2.\r\n"_qs);
    QVERIFY(edit->document()->isUndoAvailable());
    // Undoing in the box must also reach the workspace, so the two stay in step in both
    // directions.
    edit->undo();
    QCOMPARE(window.workspace().pointList(), u"X,Y\r\n1.,2.\r\n3.,4.\r\n"_qs);
}

// Widgets need the QApplication that this main function creates.
QTEST_MAIN(SnapAndMarkersTest)
#include "tst_snapandmarkers.moc"
