// SPDX-License-Identifier: GPL-3.0-or-later
// The collected points drawn on the picture: where the calibration maps each X,Y line of the
// list (log axes included), following what is typed in the list's box, the zoom and the line
// colour, and 入力 > 最後の点を削除 taking a marker away until the box's undo brings it back.
#include "MainWindowFixture.h"
#include "ViewTestSupport.h"
#include "main_window/PointMarkers.h"
#include "model/PointListLines.h"
#include "support/FakeServices.h"

#include <QPlainTextEdit>
#include <cmath>

using testing::StartedMainWindow;

namespace {

// Both markerSeenAt and nothingDrawnOn compare seen pixels with this colour, so it has to differ
// from the line colour: were they the same, a missing arm could not be told from a drawn one.
const QColor kFill(40, 120, 200);
// A marker is a cross whose arms run from 2 to 5 surface pixels out from its centre.
constexpr int kArm = 4;

// The picture's 300 x 200 pixels are 4500 x 3000 twips, at 15 twips to a pixel; the positions
// expected below follow from that. The main window is made active too, because some tests send
// keys to it. False as soon as one of the steps fails.
bool showPicture(testing::FakeServices &fakes, StartedMainWindow &window) {
    return testing::exposeAndPaste(fakes, window, testing::testPicture(QSize(300, 200), kFill)) &&
           window.active();
}

// Markers are expected in the crosshair's colour, so it is asked of the view rather than written
// down here.
QColor lineColour(const StartedMainWindow &window) {
    return window.view()->crosshairColour();
}

// Whether a marker is seen centred on the surface pixel: its arms in colour, the centre left
// as the picture has it.
bool markerSeenAt(const StartedMainWindow &window, const QPoint &centre, const QColor &colour) {
    QWidget *surface = window.surface();
    // For a centre of 100, 30 this reads 96, 30 and 104, 30, then 100, 26 and 100, 34. kArm has to
    // stay between 2 and 5, or the probes miss the arms.
    return testing::seenAt(surface, centre + QPoint(-kArm, 0)) == colour &&
           testing::seenAt(surface, centre + QPoint(kArm, 0)) == colour &&
           testing::seenAt(surface, centre + QPoint(0, -kArm)) == colour &&
           testing::seenAt(surface, centre + QPoint(0, kArm)) == colour &&
           testing::seenAt(surface, centre) == kFill;
}

bool nothingDrawnOn(const StartedMainWindow &window) {
    // QImage takes two images of different formats as unequal even when their pixels agree, so the
    // grab is brought to RGB32 before the comparison.
    const QImage seen = window.surface()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QImage expected = testing::testPicture(QSize(300, 200), kFill);
    // The sizes agree while the surface shows the picture at 100 %, so this check is for tests
    // that have not zoomed.
    return seen.size() == expected.size() && seen == expected;
}

std::vector<QPointF> markers(const StartedMainWindow &window) {
    return testing::pictureSurface(window)->markers();
}

// The markers a reading of the whole list gives.
std::vector<QPointF> markersOfWholeList(const StartedMainWindow &window) {
    // The yardstick for the edit tests: the list is read from its first line to its last, with
    // nothing carried over from an earlier state, and the markers come out in the list's order.
    std::vector<QPointF> expected;
    // Pixels to twips: 300 x 200 becomes 4500 x 3000, the unit positionFor works in.
    const QSizeF picture = QSizeF(testing::pictureSurface(window)->document()->size()) * 15.0;
    for (const model::PointValues &point : model::readPointLines(window.workspace().pointList())) {
        // A point too far off the picture has no position and is left out, so there can be fewer
        // markers than points read.
        if (const auto at = mainwindow::PointMarkers::positionFor(
                point, window.workspace().calibration(), picture)) {
            expected.push_back(*at);
        }
    }
    return expected;
}

// One change of the list: remove characters at a place and insert others there, as the box
// does, or a clicked point appended.
struct ListEdit {
    // -1 is the very end of the text and -5 the place before its last four characters.
    qsizetype at = 0; // negative: from the end
    qsizetype remove = 0;
    QString insert;
    // When set, the three fields above are ignored.
    bool click = false;
};
using ListEdits = QList<ListEdit>;

// The lines differ in length on purpose of their numbers: "0.5,0.25" and its line end take 10
// characters, "10.5,10.25" takes 12. Y starts again from 0.25 after 189.25, so the points stay on
// the picture however many lines are made, as long as X does.
QString manyLines(int count, int from) {
    QString text;
    for (int i = 0; i < count; ++i) {
        text += QStringLiteral("%1.5,%2.25\r\n").arg(from + i).arg(i % 190);
    }
    return text;
}

} // namespace

// The macro has to stand at global scope, so it comes after the unnamed namespace that holds the
// type.
Q_DECLARE_METATYPE(ListEdits)

class PointMarkersTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testing::initMainWindowSuite(); }
    void cleanup() { testing::flushDeletes(); }

    void markersWhereTheCalibrationReadsThePoints_data();
    void markersWhereTheCalibrationReadsThePoints();
    void pointsOffThePicture_data();
    void pointsOffThePicture();
    void markersFollowWhatIsTypedInTheBox();
    void markersFollowEditsAnywhereInTheList_data();
    void markersFollowEditsAnywhereInTheList();
    void markersFollowTheZoom();
    void markersTakeTheLineColour();
    void deleteLastPointInTheOpenBox_data();
    void deleteLastPointInTheOpenBox();
    void deletedLastPointTakesItsMarkerUntilUndo();
};

void PointMarkersTest::markersWhereTheCalibrationReadsThePoints_data() {
    QTest::addColumn<model::Calibration>("calibration");
    QTest::addColumn<QString>("point");
    QTest::addColumn<QPointF>("twips");
    // A log axis is calibrated in natural logarithms, value = exp(slope * twips + intercept). With
    // a slope of ln10 / 1500, 1500 twips read as 10 and 3000 as 100.
    const double ln10 = std::log(10.0);
    QTest::addRow("fresh: values are twips")
        << model::Calibration{1, 0, 1, 0, false, false} << u"1500.,450."_qs << QPointF(1500, 450);
    // 1500 * 0.01 - 5 = 10 and 450 * -0.02 + 40 = 31, so going back from 10 and 31 must give 1500
    // and 450.
    QTest::addRow("linear, slope and intercept")
        << model::Calibration{0.01, -5, -0.02, 40, false, false} << u"10.00,31.00"_qs
        << QPointF(1500, 450);
    // 10 at 1500 twips across, 100 at 3000; 10 at 300 down.
    QTest::addRow("log X") << model::Calibration{ln10 / 1500, 0, 1, 0, true, false}
                           << u"100.,600."_qs << QPointF(3000, 600);
    // exp(ln10 / 300 * 300) = 10, written here with an exponent so that this spelling of a value
    // is read as well.
    QTest::addRow("log Y") << model::Calibration{1, 0, ln10 / 300, 0, false, true}
                           << u"750.,1.0E+01"_qs << QPointF(750, 300);
    QTest::addRow("log both") << model::Calibration{ln10 / 1500, 0, ln10 / 300, 0, true, true}
                              << u"100.,100."_qs << QPointF(3000, 600);
}

void PointMarkersTest::markersWhereTheCalibrationReadsThePoints() {
    QFETCH(model::Calibration, calibration);
    QFETCH(QString, point);
    QFETCH(QPointF, twips);
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(showPicture(fakes, window));
    // The header alone draws nothing.
    QVERIFY(markers(window).empty());
    QVERIFY(nothingDrawnOn(window));

    // Taken with the start's calibration, which reads twips, then calibrated: the marker moves
    // to where the new calibration reads the point's values.
    window.workspace().setPointList(u"X,Y\r\n"_qs + point + u"\r\n"_qs);
    QCOMPARE(markers(window).size(), std::size_t(1));
    // The list is not touched here: a change of the calibration alone has to move the marker.
    window.workspace().setCalibration(calibration);
    QCOMPARE(markers(window).size(), std::size_t(1));
    const QPointF at = markers(window).front();
    // Going back through a slope or a logarithm rounds, so the place is compared within a
    // millionth of a twip instead of exactly.
    QVERIFY2(std::abs(at.x() - twips.x()) < 1e-6 && std::abs(at.y() - twips.y()) < 1e-6,
             qPrintable(QStringLiteral("%1, %2").arg(at.x()).arg(at.y())));
    // At 100 % a surface pixel is 15 twips: 1500, 450 falls on pixel 100, 30 and 3000, 600 on
    // pixel 200, 40.
    const QPoint pixel(int(twips.x() / 15), int(twips.y() / 15));
    QVERIFY(markerSeenAt(window, pixel, lineColour(window)));
}

void PointMarkersTest::pointsOffThePicture_data() {
    QTest::addColumn<QPointF>("values");
    QTest::addColumn<bool>("shown");
    // A picture of 300 x 200 pixels: 4500 x 3000 twips; a marker reaches 150 twips beyond it.
    QTest::addRow("on the picture's last twip") << QPointF(4499, 2999) << true;
    QTest::addRow("just left of it: its arm shows") << QPointF(-100, 1500) << true;
    // 3140 is 140 twips below the lower edge at 3000, still within the 150.
    QTest::addRow("just below it") << QPointF(2000, 3140) << true;
    QTest::addRow("too far left") << QPointF(-200, 1500) << false;
    // The limit on this side is 4500 + 150 = 4650.
    QTest::addRow("too far right") << QPointF(4700, 1500) << false;
    QTest::addRow("far off") << QPointF(99999, 5) << false;
}

void PointMarkersTest::pointsOffThePicture() {
    QFETCH(QPointF, values);
    QFETCH(bool, shown);
    // Slope 1 and intercept 0 make the values twips themselves, so a point that is shown must come
    // back unchanged.
    const model::Calibration twips{1, 0, 1, 0, false, false};
    const std::optional<QPointF> at = mainwindow::PointMarkers::positionFor(
        model::PointValues{values.x(), values.y()}, twips, QSizeF(4500, 3000));
    QCOMPARE(at.has_value(), shown);
    // An empty optional must not be dereferenced, so the position is compared just for the rows
    // that have one.
    if (shown) {
        QCOMPARE(*at, values);
    }
}

void PointMarkersTest::markersFollowWhatIsTypedInTheBox() {
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(showPicture(fakes, window));
    window.action(u"pointListAction"_qs)->trigger();
    QTRY_VERIFY(testing::isShown(window.pointList()));
    auto *edit = window.pointList()->findChild<QPlainTextEdit *>(u"pointListEdit"_qs);
    QVERIFY(edit != nullptr);
    window.pointList()->activateWindow();
    edit->setFocus(Qt::OtherFocusReason);
    // The box already holds the header; without this move the typed text could land in front of
    // it.
    edit->moveCursor(QTextCursor::End);
    const QColor colour = lineColour(window);

    // No line end is typed: the last line counts as a point as soon as it reads as one.
    QTest::keyClicks(edit, u"1500.,450."_qs);
    QVERIFY(markerSeenAt(window, QPoint(100, 30), colour));
    // Half a line does not read as a point: its marker goes.
    for (int i = 0; i < 4; ++i) {
        // Four characters back, "1500.,450." is down to "1500.,", which has no Y.
        QTest::keyClick(edit, Qt::Key_Backspace);
    }
    QVERIFY(markers(window).empty());
    QVERIFY(nothingDrawnOn(window));
    // 150 twips down is pixel row 10, where it was row 30 before.
    QTest::keyClicks(edit, u"150."_qs);
    QVERIFY(markerSeenAt(window, QPoint(100, 10), colour));
    QTest::keyClick(edit, Qt::Key_Return);
    QTest::keyClicks(edit, u"3000.,2250."_qs);
    // The markers keep the order of the lines. Whole twips pass through the start's calibration
    // without rounding, so they are compared exactly.
    QCOMPARE(markers(window), (std::vector<QPointF>{QPointF(1500, 150), QPointF(3000, 2250)}));
    QVERIFY(markerSeenAt(window, QPoint(100, 10), colour));
    QVERIFY(markerSeenAt(window, QPoint(200, 150), colour));
}

void PointMarkersTest::markersFollowEditsAnywhereInTheList_data() {
    QTest::addColumn<QString>("start");
    QTest::addColumn<ListEdits>("edits");
    // The first point's line end: CR at 14, LF at 15; the second point's line starts at 16.
    const QString list = u"X,Y\r\n100.,200.\r\n300.,400.\r\n500.,600.\r\n"_qs;
    QTest::addRow("a line inserted in the middle")
        << list << ListEdits{{16, 0, u"700.,800.\r\n"_qs}};
    // "300.,400." and its CR and LF are 11 characters, from 16 to 26.
    QTest::addRow("a line deleted in the middle") << list << ListEdits{{16, 11, {}}};
    // The 0 after the 3 is at 17, so 300 becomes 370.
    QTest::addRow("a digit changed in the middle") << list << ListEdits{{17, 1, u"7"_qs}};
    // 19 is the decimal point of "300.": the line stops being a point and its marker must go, then
    // come back in the same place among the others.
    QTest::addRow("a point spoiled and mended")
        << list << ListEdits{{19, 1, u"x"_qs}, {19, 1, u"."_qs}};
    // The first edit leaves CR, CR, LF, LF in a row; the second puts a point behind the first CR,
    // so line ends are split and formed anew around it.
    QTest::addRow("a line end typed between CR and LF")
        << list << ListEdits{{15, 0, u"\r\n"_qs}, {15, 0, u"9.,9."_qs}};
    QTest::addRow("the LF of a line end deleted: a CR alone ends the line")
        << list << ListEdits{{15, 1, {}}, {14, 0, u"\n"_qs}};
    QTest::addRow("the CR of a line end deleted") << list << ListEdits{{14, 1, {}}};
    // After the first edit the line is "100.,200.300.,400."; the CR then parts it into two points
    // again.
    QTest::addRow("a line end deleted: two lines joined")
        << list << ListEdits{{14, 2, {}}, {14, 0, u"\r"_qs}};
    // The first line turns from a header into a point, so a marker comes in ahead of all the
    // others.
    QTest::addRow("the header edited") << list << ListEdits{{0, 3, u"1.,2."_qs}};
    // At -1 there is no character left to remove, so the second edit just appends and makes the
    // line "20.,30.5".
    QTest::addRow("a last line without an end")
        << list << ListEdits{{-1, 0, u"20.,30."_qs}, {-1, 1, u"5"_qs}, {-1, 0, u"\r\n"_qs}};
    QTest::addRow("everything deleted and typed again")
        << list << ListEdits{{0, list.size(), {}}, {0, 0, u"10.,20.\n30.,40."_qs}};
    QTest::addRow("clicked points, then an edit before them")
        << list
        << ListEdits{
               {0, 0, {}, true}, {0, 0, {}, true}, {16, 0, u"1.,1.\r\n"_qs}, {0, 0, {}, true}};
    // The 50 * 14 = 700 characters taken out are the first 60 pasted lines: 10 of 10 characters
    // and 50 of 12. The other 940 stay.
    QTest::addRow("a thousand lines pasted in the middle and taken out")
        << list
        << ListEdits{{16, 0, manyLines(1000, 0)}, {16, 50 * 14, {}}, {-1, 0, manyLines(3, 9)}};
    // The first edit overwrites the comma of "0.5,0.25", which costs that line its point. The
    // second makes the last line's 99.25 into 99.05, and the last one reaches just the final LF,
    // leaving a CR as the line's end.
    QTest::addRow("a long list edited near both ends")
        << manyLines(2000, 0)
        << ListEdits{{3, 1, u"9"_qs}, {-5, 1, u"0"_qs}, {14 * 1000, 14, {}}, {-2, 2, {}}};
}

void PointMarkersTest::markersFollowEditsAnywhereInTheList() {
    QFETCH(QString, start);
    QFETCH(ListEdits, edits);
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(showPicture(fakes, window));
    window.workspace().setPointList(start);
    QCOMPARE(markers(window), markersOfWholeList(window));
    int step = 0;
    for (const ListEdit &edit : std::as_const(edits)) {
        ++step;
        if (edit.click) {
            // A clicked point goes in by a call of its own, not by replacing the text, and has to
            // leave the markers in a state that later edits can build on.
            window.workspace().appendPoint(u"150."_qs, u"75."_qs);
        } else {
            QString text = window.workspace().pointList();
            // With -1 this gives text.size(), which is a valid place to insert at.
            const qsizetype at = edit.at < 0 ? text.size() + 1 + edit.at : edit.at;
            text.remove(at, edit.remove);
            text.insert(at, edit.insert);
            window.workspace().setPointList(text);
        }
        // Compared after every step, since a later edit could cover up a marker that an earlier
        // one left wrong. Both sides come from the same calculation, so exact equality holds.
        QVERIFY2(markers(window) == markersOfWholeList(window),
                 qPrintable(QStringLiteral("after step %1: %2 markers, %3 read")
                                .arg(step)
                                .arg(markers(window).size())
                                .arg(markersOfWholeList(window).size())));
    }
}

void PointMarkersTest::markersFollowTheZoom() {
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(showPicture(fakes, window));
    // 1507.5 twips: the middle of picture pixel 100.
    window.workspace().setPointList(u"X,Y\r\n1507.5,457.5\r\n"_qs);
    const QColor colour = lineColour(window);
    QVERIFY(markerSeenAt(window, QPoint(100, 30), colour));

    testing::zoomSteps(window, 4); // 400 %: picture pixel 100 spans surface pixels 400 to 403
    // The point lies at 100.5, 30.5 in picture pixels; times 4 that is 402, 122. The arms are
    // probed at the same distance as before, as they do not grow with the zoom.
    QVERIFY(markerSeenAt(window, QPoint(402, 122), colour));
    QCOMPARE(testing::seenAt(window.surface(), QPoint(100 - kArm, 30)), kFill);
    // 800 %, the point on picture pixel 100, 30 (surface pixels 800 to 807, 240 to 247): the
    // whole pixel stays in sight, the arms begin two screen pixels beyond it.
    testing::zoomSteps(window, 2);
    // The grab starts at 795, 235, so the point at 100.5 * 8 = 804 and 30.5 * 8 = 244 is at 9, 9
    // in it.
    const QImage seen = window.surface()->grab(QRect(795, 235, 18, 18)).toImage();
    // 5 to 12 in the grab are surface pixels 800 to 807 across and 240 to 247 down, the whole of
    // the picture pixel.
    for (int y = 5; y < 13; ++y) {
        for (int x = 5; x < 13; ++x) {
            QCOMPARE(seen.pixelColor(x, y), kFill);
        }
    }
    QCOMPARE(seen.pixelColor(0, 9), colour);  // 795: the left arm's outer end
    QCOMPARE(seen.pixelColor(3, 9), colour);  // 798: its inner end
    QCOMPARE(seen.pixelColor(4, 9), kFill);   // 799
    QCOMPARE(seen.pixelColor(14, 9), colour); // 809: the right arm
    QCOMPARE(seen.pixelColor(9, 14), colour); // 249: the lower arm
    testing::zoomSteps(window, -8);           // 50 %
    // 100.5 and 30.5 halved are 50.25 and 15.25, on surface pixel 50, 15.
    QVERIFY(markerSeenAt(window, QPoint(50, 15), colour));
}

void PointMarkersTest::markersTakeTheLineColour() {
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(showPicture(fakes, window));
    window.workspace().setPointList(u"X,Y\r\n1500.,450.\r\n"_qs);
    // The answer is queued before the action runs, because the faked colour dialog takes it from
    // there.
    fakes.colors->answers.push_back(0x0000FF00u); // green, as 0x00BBGGRR
    window.action(u"lineColourAction"_qs)->trigger();
    QVERIFY(markerSeenAt(window, QPoint(100, 30), QColor(0, 255, 0)));
}

void PointMarkersTest::deleteLastPointInTheOpenBox_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::addRow("the last of two") << u"X,Y\r\n1.,2.\r\n3.,4.\r\n"_qs << u"X,Y\r\n1.,2.\r\n"_qs;
    // The line that goes is the last one that reads as a point, not the last line of the text.
    QTest::addRow("a note after it stays")
        << u"X,Y\r\n1.,2.\r\nnote\r\n"_qs << u"X,Y\r\nnote\r\n"_qs;
    // The line end before the deleted line goes with it, so the list still ends without one.
    QTest::addRow("a last line without its end")
        << u"X,Y\r\n1.,2.\r\n3.,4."_qs << u"X,Y\r\n1.,2."_qs;
    QTest::addRow("the only line, no header") << u"1.,2."_qs << QString();
    QTest::addRow("no point: nothing changes") << u"X,Y\r\nnote\r\n"_qs << u"X,Y\r\nnote\r\n"_qs;
}

void PointMarkersTest::deleteLastPointInTheOpenBox() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(window.exposed());
    window.workspace().setPointList(before);
    window.action(u"pointListAction"_qs)->trigger();
    QTRY_VERIFY(testing::isShown(window.pointList()));
    QVERIFY(window.active());
    // The key goes to the main window while the box is open, so the box's text has to follow a
    // change made from outside it.
    QTest::keyClick(window.window(), Qt::Key_Backspace, Qt::ControlModifier);
    QCOMPARE(window.workspace().pointList(), after);
    auto *edit = window.pointList()->findChild<QPlainTextEdit *>(u"pointListEdit"_qs);
    // The deletion is a step the box can undo. Where nothing was deleted there must be no step,
    // which also shows that filling and opening the box leaves none.
    QCOMPARE(edit->document()->isUndoAvailable(), before != after);
}

void PointMarkersTest::deletedLastPointTakesItsMarkerUntilUndo() {
    testing::FakeServices fakes;
    StartedMainWindow window(fakes);
    QVERIFY(showPicture(fakes, window));
    window.workspace().setPointList(u"X,Y\r\n1500.,450.\r\n3000.,2250.\r\n"_qs);
    window.action(u"pointListAction"_qs)->trigger();
    QTRY_VERIFY(testing::isShown(window.pointList()));
    const QColor colour = lineColour(window);
    QVERIFY(markerSeenAt(window, QPoint(200, 150), colour));

    QVERIFY(window.active());
    QTest::keyClick(window.window(), Qt::Key_Backspace, Qt::ControlModifier);
    QCOMPARE(window.workspace().pointList(), u"X,Y\r\n1500.,450.\r\n"_qs);
    QCOMPARE(markers(window), std::vector<QPointF>{QPointF(1500, 450)});
    // The left arm's place shows the picture again, so the surface was repainted and not just the
    // list of markers shortened.
    QCOMPARE(testing::seenAt(window.surface(), QPoint(200 - kArm, 150)), kFill);

    // One undo of the box brings the line, and its marker, back.
    auto *edit = window.pointList()->findChild<QPlainTextEdit *>(u"pointListEdit"_qs);
    window.pointList()->activateWindow();
    // Ctrl+Z is meant for the box, so the test waits until it is the active window before giving
    // the edit the focus.
    QTRY_VERIFY(window.pointList()->isActiveWindow());
    edit->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(window.workspace().pointList(), u"X,Y\r\n1500.,450.\r\n3000.,2250.\r\n"_qs);
    QVERIFY(markerSeenAt(window, QPoint(200, 150), colour));
}

QTEST_MAIN(PointMarkersTest)
#include "tst_pointmarkers.moc"
