// SPDX-License-Identifier: GPL-3.0-or-later
// The reading position from the keyboard: the picture takes the focus by a click and by Tab,
// the keys move the reading without moving the pointer, and Return feeds the calibration
// dialog's selected row and the point list as a click at that position does, fractions of a
// twip included.
#include "MainWindowFixture.h"
#include "ViewTestSupport.h"
#include "main_window/ReadingPosition.h"
#include "picture/PictureDocument.h"
#include "support/FakeServices.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QRadioButton>

using testing::StartedMainWindow;

namespace {

// One key with its modifiers, sent the given number of times. A KeyPresses list is played in
// order, so a data row can walk the reading in pixels first and single twips after.
struct KeyPress {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int times;
};
using KeyPresses = std::vector<KeyPress>;

// Starts every window test here that needs a picture: 300 x 200 pixels, which is 4500 x 3000 twips
// at 15 twips a pixel. Pointer and focus are left as they are, so the caller sets both before it
// sends keys. False means the window never got ready, and callers wrap the call in QVERIFY to end
// the test there.
bool showPicture(testing::FakeServices &fakes, StartedMainWindow &window, int zoomSteps = 0) {
    if (!testing::exposeAndPaste(fakes, window, testing::testPicture(QSize(300, 200))) ||
        !window.active()) {
        return false;
    }
    testing::zoomSteps(window, zoomSteps);
    return true;
}

// Sends each click to the given widget rather than to whichever has the focus, so callers that
// care about the focus check it themselves beforehand.
void press(QWidget *widget, const KeyPresses &presses) {
    for (const KeyPress &p : presses) {
        for (int i = 0; i < p.times; ++i) {
            QTest::keyClick(widget, p.key, p.modifiers);
        }
    }
}

} // namespace

// addColumn and QFETCH carry row values through Qt's meta-type system, which these declarations
// serve. The macro specialises a Qt template, so it stands at global scope, outside the unnamed
// namespace that holds KeyPress.
Q_DECLARE_METATYPE(KeyPresses)
Q_DECLARE_METATYPE(std::shared_ptr<const picture::PictureDocument>)
Q_DECLARE_METATYPE(std::optional<QPointF>)

class ReadingPositionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testing::initMainWindowSuite(); }
    // Qt Test calls this after each data row, not just once per test function, so every row starts
    // after the flush.
    void cleanup() { testing::flushDeletes(); }

    void stepsStayOnThePicture_data();
    void stepsStayOnThePicture();
    void snapsFollowThePictureKind_data();
    void snapsFollowThePictureKind();
    void pictureTakesTheFocus_data();
    void pictureTakesTheFocus();
    void returnFeedsRowAndListAsAClick_data();
    void returnFeedsRowAndListAsAClick();
    void returnMatchesAClickAtTheSamePlace_data();
    void returnMatchesAClickAtTheSamePlace();
    void aClickAfterKeysTakesThePointersPlace();
    void keysWithoutAPictureChangeNothing();
};

// Each row gives a start, a step and the twip position reached after the limits are applied.
void ReadingPositionTest::stepsStayOnThePicture_data() {
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<QPointF>("step");
    QTest::addColumn<QPointF>("reached");
    // A picture of 300 x 200 pixels: 4500 x 3000 twips, the last twips 4499 and 2999.
    QTest::addRow("inside, a fraction kept")
        << QPointF(1455.5, 300) << QPointF(1, -15) << QPointF(1456.5, 285);
    // 10 - 150 and 5 - 150 are both negative, so both axes stop at 0.
    QTest::addRow("past the left and top edges")
        << QPointF(10, 5) << QPointF(-150, -150) << QPointF(0, 0);
    // 4490 + 150 = 4640 and 2995 + 150 = 3145 pass the ends, so the reading stops at 4499 and
    // 2999, one twip short of the picture's size.
    QTest::addRow("past the right and bottom edges")
        << QPointF(4490, 2995) << QPointF(150, 150) << QPointF(4499, 2999);
    // The limits apply to the sum, not to the start: 9000 - 15 = 8985 is cut to 4499. Limiting the
    // start first would give 4484 instead. The y of -40 is brought back to 0 although the step
    // moves only along x.
    QTest::addRow("from off the picture, back onto it")
        << QPointF(9000, -40) << QPointF(-15, 0) << QPointF(4499, 0);
}

void ReadingPositionTest::stepsStayOnThePicture() {
    QFETCH(QPointF, from);
    QFETCH(QPointF, step);
    QFETCH(QPointF, reached);
    // The size is passed in twips, not pixels. The function is called directly, so no window is
    // needed.
    QCOMPARE(mainwindow::steppedReading(from, step, QSizeF(4500, 3000)), reached);
}

namespace {

// A vector picture reduced to what a snap needs: the features handed in and a plain image. The
// image is white all over, so a snapped point can come only from the features.
class PointsDocument final : public picture::PictureDocument {
public:
    explicit PointsDocument(picture::VectorFeatures features)
        : m_image(100, 100, QImage::Format_RGB32), m_features(std::move(features)) {
        m_image.fill(Qt::white);
    }
    const QImage &image() const override { return m_image; }
    bool isVector() const override { return true; }
    // Nothing is painted, because the snap is checked through vectorFeatures() alone.
    void draw(QPainter &, const QRectF &, const QRectF &) const override {}
    // Returns a reference into the document, valid only as long as the document lives; the shared
    // pointers in the data rows keep it alive.
    const picture::VectorFeatures &vectorFeatures() const override { return m_features; }

private:
    QImage m_image;
    picture::VectorFeatures m_features;
};

// White, with a black 3 x 3 mark on pixels 40 to 42 across and down: centre 41.5 pixels.
QImage markedPicture() {
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 40; y < 43; ++y) {
        for (int x = 40; x < 43; ++x) {
            image.setPixel(x, y, qRgb(0, 0, 0));
        }
    }
    return image;
}

} // namespace

// Positions are in twips, while the mark and the marker centre are given in picture pixels, so the
// expected values are those pixels times 15. An empty optional stands for no snap.
void ReadingPositionTest::snapsFollowThePictureKind_data() {
    QTest::addColumn<std::shared_ptr<const picture::PictureDocument>>("document");
    QTest::addColumn<QPointF>("from");
    QTest::addColumn<std::optional<QPointF>>("snapped");
    const auto raster = std::make_shared<const picture::RasterDocument>(markedPicture());
    // The vector picture also holds pixels of a mark; its snap takes what it draws instead.
    picture::VectorFeatures features;
    // In pixels: 44.25 x 15 = 663.75 and 40.5 x 15 = 607.5 twips, the point the vector row
    // expects.
    features.markerCentres = {QPointF(44.25, 40.5)};
    const auto vector = std::make_shared<const PointsDocument>(features);
    // The start is pixel 38, 40, outside the mark and 3.5 pixels left of its centre, so the snap
    // has to search around it. The casts to the base pointer and to optional are needed because a
    // row value must have exactly its column's type.
    QTest::addRow("raster: the mark's centre")
        << std::shared_ptr<const picture::PictureDocument>(raster) << QPointF(570, 600)
        << std::optional<QPointF>(QPointF(622.5, 622.5));
    QTest::addRow("raster: nothing in reach")
        << std::shared_ptr<const picture::PictureDocument>(raster) << QPointF(1200, 1350)
        << std::optional<QPointF>();
    QTest::addRow("vector: the drawn marker")
        << std::shared_ptr<const picture::PictureDocument>(vector) << QPointF(600, 600)
        << std::optional<QPointF>(QPointF(663.75, 607.5));
    // 1300 twips is about pixel 86.7, some 42 pixels to the right of the marker.
    QTest::addRow("vector: nothing in reach")
        << std::shared_ptr<const picture::PictureDocument>(vector) << QPointF(1300, 600)
        << std::optional<QPointF>();
}

void ReadingPositionTest::snapsFollowThePictureKind() {
    QFETCH(std::shared_ptr<const picture::PictureDocument>, document);
    QFETCH(QPointF, from);
    QFETCH(std::optional<QPointF>, snapped);
    const std::optional<QPointF> got = mainwindow::snappedReading(*document, from);
    // Must come before the values are compared: on a mismatch QCOMPARE leaves the function, so
    // snapped is not dereferenced while empty.
    QCOMPARE(got.has_value(), snapped.has_value());
    if (got) {
        // A hundredth of a twip is allowed for floating-point rounding in the computed centre.
        QVERIFY2(std::abs(got->x() - snapped->x()) < 0.01 &&
                     std::abs(got->y() - snapped->y()) < 0.01,
                 qPrintable(QStringLiteral("%1, %2").arg(got->x()).arg(got->y())));
    }
}

void ReadingPositionTest::pictureTakesTheFocus_data() {
    QTest::addColumn<bool>("byTab");
    QTest::addRow("a click on the picture") << false;
    QTest::addRow("Tab from the picture's frame") << true;
}

// Both ways into the focus end with the same two key steps, which shows that the keys work however
// the focus was gained.
void ReadingPositionTest::pictureTakesTheFocus() {
    QFETCH(bool, byTab);
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(showPicture(fakes, window));
    testing::showDecimals(window, 1);
    // The focus is put on the frame first, so that the surface has to gain it through the click or
    // Tab under test.
    QWidget *frame = window.widget(u"viewportFrame"_qs);
    frame->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(frame->hasFocus());
    // At 100 % surface pixel 40, 30 reads 40 x 15 = 600 and 30 x 15 = 450 twips, the start for the
    // keys below.
    testing::movePointer(window.surface(), QPoint(40, 30));
    QTRY_COMPARE(testing::readout(window), u"X=600.0  Y=450.0"_qs);

    if (byTab) {
        // Past the scroll bars the layout shows, the next stop is the picture.
        for (int i = 0; i < 3 && !window.surface()->hasFocus(); ++i) {
            // Each Tab goes to the widget that has the focus at that moment. The loop stops as
            // soon as the surface is reached and gives up after three presses, leaving the check
            // below to fail.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
    } else {
        QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::NoModifier, QPoint(40, 30));
    }
    QTRY_VERIFY(window.surface()->hasFocus());

    const QPoint pointer = QCursor::pos();
    // Down adds 15 twips to 450 and Ctrl+Right one twip to 600, giving 601, 465.
    QTest::keyClick(window.surface(), Qt::Key_Down);
    QTest::keyClick(window.surface(), Qt::Key_Right, Qt::ControlModifier);
    QCOMPARE(testing::readout(window), u"X=601.0  Y=465.0"_qs);
    // The keys move the reading, not the pointer.
    QCOMPARE(QCursor::pos(), pointer);
}

// Rows 0 and 1 of the dialog take x, rows 2 and 3 take y, while the point list gets both. The
// doubled percent signs are needed because addRow reads its text as a printf format.
void ReadingPositionTest::returnFeedsRowAndListAsAClick_data() {
    QTest::addColumn<int>("zoomSteps");
    QTest::addColumn<QPoint>("pointer");
    QTest::addColumn<KeyPresses>("keys");
    QTest::addColumn<int>("row");
    QTest::addColumn<Qt::Key>("enterKey");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("point");
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    // At 200 % a screen pixel is 7.5 twips: the pointer on surface pixel 193 reads 1447.5.
    QTest::addRow("X left end, half a twip from 200 %%")
        << 2 << QPoint(193, 41) << KeyPresses{{Qt::Key_Right, ctrl, 8}} << 0 << Qt::Key_Return
        << u"1455.5"_qs << u"1455.5,307.5\r\n"_qs;
    QTest::addRow("X right end, Enter on the keypad")
        << 2 << QPoint(193, 41) << KeyPresses{{Qt::Key_Left, ctrl, 3}} << 1 << Qt::Key_Enter
        << u"1444.5"_qs << u"1444.5,307.5\r\n"_qs;
    QTest::addRow("Y top end: the row takes y")
        << 2 << QPoint(193, 41) << KeyPresses{{Qt::Key_Up, ctrl, 2}} << 2 << Qt::Key_Return
        << u"305.5"_qs << u"1447.5,305.5\r\n"_qs;
    // 20 x 15 = 300, then two pixels and one twip: 300 + 30 + 1 = 331. The label shows a whole
    // number without decimals, while the list keeps the one decimal set for the window.
    QTest::addRow("Y bottom end at 100 %%, pixels and twips")
        << 0 << QPoint(97, 20)
        << KeyPresses{{Qt::Key_Down, Qt::NoModifier, 2}, {Qt::Key_Down, ctrl, 1}} << 3
        << Qt::Key_Return << u"331"_qs << u"1455.0,331.0\r\n"_qs;
}

void ReadingPositionTest::returnFeedsRowAndListAsAClick() {
    QFETCH(int, zoomSteps);
    QFETCH(QPoint, pointer);
    QFETCH(KeyPresses, keys);
    QFETCH(int, row);
    QFETCH(Qt::Key, enterKey);
    QFETCH(QString, label);
    QFETCH(QString, point);
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(showPicture(fakes, window, zoomSteps));
    window.action(u"calibrationAction"_qs)->trigger();
    dialogs::CalibrationDialog &dialog = *window.calibration();
    QTRY_VERIFY(dialog.isVisible());
    // The row is chosen before Return is pressed, since the position goes to the row selected at
    // that moment.
    dialog.findChild<QRadioButton *>(QStringLiteral("rowChoice_%1").arg(row))->click();
    window.action(u"pointListAction"_qs)->trigger();
    QTRY_VERIFY(testing::isShown(window.pointList()));
    testing::showDecimals(window, 1);
    // Read once the list is open, so the comparison at the end sees just the text added by Return.
    const QString listBefore = window.workspace().pointList();

    // Opening the dialog and the list can take activation away, so the main window is made active
    // again before its surface can hold the focus.
    QVERIFY(window.active());
    window.surface()->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(window.surface()->hasFocus());
    // The pointer sets the reading that the keys then step from, so it has to move before they are
    // sent.
    testing::movePointer(window.surface(), pointer);
    press(window.surface(), keys);
    QTest::keyClick(window.surface(), enterKey);

    auto *positionLabel = dialog.findChild<QLabel *>(QStringLiteral("positionLabel_%1").arg(row));
    QCOMPARE(positionLabel->text(), label);
    QCOMPARE(window.workspace().pointList(), listBefore + point);
    QTRY_COMPARE(QApplication::focusWidget(),
                 dialog.findChild<QWidget *>(QStringLiteral("valueField_%1").arg(row)));
}

// All four combinations of open windows, because each window changes what a click or Return has to
// feed.
void ReadingPositionTest::returnMatchesAClickAtTheSamePlace_data() {
    QTest::addColumn<bool>("calibrationOpen");
    QTest::addColumn<bool>("pointListOpen");
    QTest::addRow("both windows") << true << true;
    QTest::addRow("the calibration dialog only") << true << false;
    QTest::addRow("the point list only") << false << true;
    QTest::addRow("neither") << false << false;
}

void ReadingPositionTest::returnMatchesAClickAtTheSamePlace() {
    QFETCH(bool, calibrationOpen);
    QFETCH(bool, pointListOpen);
    struct Seen {
        QString label;
        QString list;
        QString focus;
    };
    // The same picture point reached by the pointer and clicked, or reached by keys from one
    // pixel away and taken with Return: everything the user sees afterwards is the same.
    const auto run = [&](bool byKeys, Seen &seen) {
        testing::FakeServices fakes;
        StartedMainWindow window(fakes);
        QVERIFY(showPicture(fakes, window, 2));
        if (calibrationOpen) {
            window.action(u"calibrationAction"_qs)->trigger();
            QTRY_VERIFY(window.calibration()->isVisible());
        }
        if (pointListOpen) {
            window.action(u"pointListAction"_qs)->trigger();
            QTRY_VERIFY(testing::isShown(window.pointList()));
        }
        testing::showDecimals(window, 1);
        QVERIFY(window.active());
        window.surface()->setFocus(Qt::OtherFocusReason);
        QTRY_VERIFY(window.surface()->hasFocus());
        if (byKeys) {
            // 120, 57 at 200 %: 900, 427.5 twips; a pixel left and one down.
            testing::movePointer(window.surface(), QPoint(120, 57));
            QTest::keyClick(window.surface(), Qt::Key_Left);
            QTest::keyClick(window.surface(), Qt::Key_Down);
            QTest::keyClick(window.surface(), Qt::Key_Return);
        } else {
            // 118, 59 at 200 %: 885, 442.5 twips, where the keys below end.
            testing::movePointer(window.surface(), QPoint(118, 59));
            QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::NoModifier, QPoint(118, 59));
        }
        // Confirms that both ways ended on the same point before their effects are compared.
        QCOMPARE(testing::readout(window), u"X=885.0  Y=442.5"_qs);
        if (calibrationOpen) {
            seen.label = window.calibration()->findChild<QLabel *>(u"positionLabel_0"_qs)->text();
            // The dialog takes the focus as the window system activates it.
            QTRY_VERIFY(QApplication::focusWidget() != nullptr &&
                        QApplication::focusWidget()->window() == window.calibration());
        }
        // Read whether or not the list is open, so a point added to a closed list would show up
        // too.
        seen.list = window.workspace().pointList();
        seen.focus =
            QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    };
    Seen clicked;
    Seen keyed;
    run(false, clicked);
    if (QTest::currentTestFailed()) {
        return;
    }
    run(true, keyed);
    if (QTest::currentTestFailed()) {
        return;
    }
    QCOMPARE(keyed.label, clicked.label);
    QCOMPARE(keyed.list, clicked.list);
    QCOMPARE(keyed.focus, clicked.focus);
    // Fixed expectations for one run, since two runs that were wrong in the same way would still
    // equal each other. With the dialog closed the label stays empty and the focus remains on the
    // picture; with the list closed the point must not be at its end.
    QCOMPARE(clicked.label, calibrationOpen ? u"885"_qs : QString());
    QCOMPARE(clicked.list.endsWith(u"885.0,442.5\r\n"_qs), pointListOpen);
    QCOMPARE(clicked.focus, calibrationOpen ? u"valueField_0"_qs : u"pictureSurface"_qs);
}

// Keys move the reading away from the pointer, and this checks that a later click goes by the
// pointer's own place.
void ReadingPositionTest::aClickAfterKeysTakesThePointersPlace() {
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(showPicture(fakes, window));
    window.action(u"calibrationAction"_qs)->trigger();
    QTRY_VERIFY(window.calibration()->isVisible());
    window.action(u"pointListAction"_qs)->trigger();
    QTRY_VERIFY(testing::isShown(window.pointList()));
    testing::showDecimals(window, 1);
    const QString listBefore = window.workspace().pointList();
    QVERIFY(window.active());
    window.surface()->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(window.surface()->hasFocus());
    testing::movePointer(window.surface(), QPoint(97, 20));
    // Ten pixels are 150 twips, so the reading goes from 1455 to 1605 while the pointer stays on
    // pixel 97.
    QTest::keyClick(window.surface(), Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(testing::readout(window), u"X=1605.0  Y=300.0"_qs);

    // The pointer has not moved; its click is where it is, for the row and the list alike.
    QTest::mouseClick(window.surface(), Qt::LeftButton, Qt::NoModifier, QPoint(97, 20));
    QCOMPARE(window.calibration()->findChild<QLabel *>(u"positionLabel_0"_qs)->text(), u"1455"_qs);
    QCOMPARE(window.workspace().pointList(), listBefore + u"1455.0,300.0\r\n"_qs);
    QCOMPARE(testing::readout(window), u"X=1455.0  Y=300.0"_qs);
}

// No picture is pasted here, so the surface has the focus but nothing to read.
void ReadingPositionTest::keysWithoutAPictureChangeNothing() {
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    QVERIFY(window.active());
    // The list is opened so that a point added by Return would be seen; a closed list takes none
    // from a click or Return even with a picture.
    window.action(u"pointListAction"_qs)->trigger();
    QTRY_VERIFY(testing::isShown(window.pointList()));
    QVERIFY(window.active());
    const QString listBefore = window.workspace().pointList();
    const QString readoutBefore = testing::readout(window);
    window.surface()->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY(window.surface()->hasFocus());

    for (const Qt::Key key : {Qt::Key_Right, Qt::Key_Down, Qt::Key_S, Qt::Key_Return}) {
        QTest::keyClick(window.surface(), key);
    }
    QCOMPARE(testing::readout(window), readoutBefore);
    QCOMPARE(window.workspace().pointList(), listBefore);
}

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(ReadingPositionTest)
#include "tst_readingposition.moc"
