// SPDX-License-Identifier: GPL-3.0-or-later
// The loupe: its crosshair on the reading position to the screen pixel, the picture's pixels
// as sharp squares with a faint grid from 8 times up, vector pictures drawn at its scale and
// kept, the wheel's magnification and the window itself.
#include "DialogTestSupport.h"
#include "dialogs/LoupeWindow.h"
#include "support/PictureDoubles.h"

#include <QApplication>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QWindow>

namespace {

const QColor kMark(200, 0, 0);
const QColor kLine(0, 0, 255);

// White, with picture pixel 10, 5 marked.
picture::PictureDocumentPtr markedPicture() {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setPixelColor(10, 5, kMark);
    return std::make_shared<picture::RasterDocument>(image);
}

// Every pixel a colour of its own, so a pixel shown in the wrong place shows.
picture::PictureDocumentPtr colouredPicture() {
    QImage image(40, 30, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            image.setPixel(x, y, qRgb(x * 6, y * 8, (x * 7 + y * 13) % 256));
        }
    }
    return std::make_shared<picture::RasterDocument>(image);
}

QColor seenAt(QWidget *widget, const QPoint &point) {
    return widget->grab(QRect(point, QSize(1, 1))).toImage().pixelColor(0, 0);
}

// A loupe of its own, shown, with the marked picture.
struct ShownLoupe {
    QWidget owner;
    dialogs::LoupeWindow loupe{&owner};
    ShownLoupe() {
        owner.resize(200, 100);
        owner.show();
        loupe.setDocument(markedPicture());
        loupe.setLineColour(kLine);
        loupe.show();
    }
};

// A wheel turn over the loupe's picture, through its window as the window system delivers it.
void turnWheel(dialogs::LoupeWindow &loupe, int angle) {
    const QPointF at = loupe.view()->mapTo(&loupe, QPointF(loupe.viewCentre()));
    QWheelEvent wheel(at, loupe.mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(loupe.windowHandle(), &wheel);
}

} // namespace

class LoupeTest : public QObject {
    Q_OBJECT

private slots:
    void cleanup() { testing::flushDeletes(); }

    void crosshairLiesOnTheReadingPosition_data();
    void crosshairLiesOnTheReadingPosition();
    void gridShowsFromEightTimes_data();
    void gridShowsFromEightTimes();
    void aMoveShowsWhatAFreshLoupeShows_data();
    void aMoveShowsWhatAFreshLoupeShows();
    void vectorPictureIsDrawnAtTheLoupesScaleAndKept();
    void aHeldRenderNeverHoldsThePointerBack();
    void wheelHalvesAndDoublesWithinTwoToSixtyFour();
    void windowIsASmallOwnedToolWindow();
};

void LoupeTest::crosshairLiesOnTheReadingPosition_data() {
    QTest::addColumn<int>("magnification");
    QTest::addColumn<QPointF>("twips");
    QTest::addColumn<QList<int>>("marked"); // offsets from the crosshair that show the mark
    QTest::addColumn<QList<int>>("clear");  // offsets that show the white around it
    // Picture pixel 10, 5 spans 150 to 165 twips across and 75 to 90 down.
    QTest::addRow("8x, on the pixel's corner")
        << 8 << QPointF(150, 75) << QList<int>{1, 7} << QList<int>{-1, 9};
    QTest::addRow("8x, on the pixel's middle")
        << 8 << QPointF(157.5, 82.5) << QList<int>{-3, 3} << QList<int>{-5, 5};
    QTest::addRow("8x, an eighth of a pixel in")
        << 8 << QPointF(151.875, 76.875) << QList<int>{1, 6} << QList<int>{-2, 8};
    QTest::addRow("2x, on the pixel's middle")
        << 2 << QPointF(157.5, 82.5) << QList<int>{-1} << QList<int>{-2, 1};
    QTest::addRow("64x, a 64th of a pixel before its end")
        << 64 << QPointF(164.765625, 89.765625) << QList<int>{-62, -1} << QList<int>{-65, 2};
}

void LoupeTest::crosshairLiesOnTheReadingPosition() {
    QFETCH(int, magnification);
    QFETCH(QPointF, twips);
    QFETCH(QList<int>, marked);
    QFETCH(QList<int>, clear);
    ShownLoupe shown;
    dialogs::LoupeWindow &loupe = shown.loupe;
    loupe.setMagnification(magnification);
    loupe.showAt(twips, u"X=1.  Y=2."_qs);
    QVERIFY(QTest::qWaitForWindowExposed(&loupe));
    QWidget *view = loupe.view();
    const QPoint centre = loupe.viewCentre();

    // The lines cross on the reading position and span the loupe.
    QCOMPARE(seenAt(view, QPoint(centre.x(), 2)), kLine);
    QCOMPARE(seenAt(view, QPoint(centre.x(), 2 * centre.y() - 2)), kLine);
    QCOMPARE(seenAt(view, QPoint(2, centre.y())), kLine);
    QCOMPARE(seenAt(view, QPoint(view->width() - 2, centre.y())), kLine);
    // The marked pixel lies where the position falls in it, the same across and down.
    const int row = marked.first();
    for (int offset : marked) {
        QCOMPARE(seenAt(view, centre + QPoint(offset, row)), kMark);
        QCOMPARE(seenAt(view, centre + QPoint(row, offset)), kMark);
    }
    for (int offset : clear) {
        QCOMPARE(seenAt(view, centre + QPoint(offset, row)), QColor(Qt::white));
        QCOMPARE(seenAt(view, centre + QPoint(row, offset)), QColor(Qt::white));
    }
}

void LoupeTest::gridShowsFromEightTimes_data() {
    QTest::addColumn<int>("magnification");
    QTest::addColumn<bool>("grid");
    QTest::addRow("4x: none") << 4 << false;
    QTest::addRow("8x: faint") << 8 << true;
    QTest::addRow("32x: faint") << 32 << true;
}

void LoupeTest::gridShowsFromEightTimes() {
    QFETCH(int, magnification);
    QFETCH(bool, grid);
    ShownLoupe shown;
    dialogs::LoupeWindow &loupe = shown.loupe;
    loupe.setMagnification(magnification);
    // On the corner of picture pixel 20, 20: the pixels' borders run through the centre and
    // one pixel on, away from the mark.
    loupe.showAt(QPointF(300, 300), QString());
    QWidget *view = loupe.view();
    const QPoint border = loupe.viewCentre() + QPoint(magnification, magnification / 2);
    const QColor seen = seenAt(view, border);
    const QColor inside = seenAt(view, border + QPoint(1, 0));
    QCOMPARE(inside, QColor(Qt::white));
    if (grid) {
        QVERIFY2(seen != inside && seen.red() > 160, qPrintable(seen.name()));
    } else {
        QCOMPARE(seen, QColor(Qt::white));
    }
}

void LoupeTest::aMoveShowsWhatAFreshLoupeShows_data() {
    QTest::addColumn<int>("magnification");
    QTest::addColumn<QList<QPointF>>("path"); // reading positions in twips, one after another
    // The picture is 40 x 30 pixels, 600 x 450 twips.
    const QList<QPointF> small{{300, 225}, {315, 225}, {330, 240}, {315, 255},
                               {300, 240}, {307, 232}, {285, 210}, {300, 225}};
    const QList<QPointF> far{{300, 225}, {45, 30}, {570, 420}, {60, 400}, {555, 15}};
    const QList<QPointF> overEdges{{15, 15},   {0, 0},     {-60, 30},  {-30, -45},
                                   {585, 435}, {615, 465}, {600, 420}, {150, 465}};
    QTest::newRow("small steps, grid") << 8 << small;
    QTest::newRow("small steps, no grid") << 4 << small;
    QTest::newRow("small steps, 32 times") << 32 << small;
    QTest::newRow("jumps farther than the loupe shows") << 8 << far;
    QTest::newRow("over the picture's edges") << 8 << overEdges;
    QTest::newRow("over the edges, 2 times") << 2 << overEdges;
}

// The loupe keeps what it magnified from move to move: after each move it shows exactly what
// a loupe that never showed anything before shows at the same position.
void LoupeTest::aMoveShowsWhatAFreshLoupeShows() {
    QFETCH(int, magnification);
    QFETCH(QList<QPointF>, path);
    const picture::PictureDocumentPtr picture = colouredPicture();
    QWidget owner;
    dialogs::LoupeWindow moved(&owner);
    dialogs::LoupeWindow fresh(&owner);
    for (dialogs::LoupeWindow *loupe : {&moved, &fresh}) {
        loupe->setDocument(picture);
        loupe->setLineColour(kLine);
        loupe->setMagnification(magnification);
        loupe->show();
    }
    QVERIFY(QTest::qWaitForWindowExposed(&moved));
    for (const QPointF &at : path) {
        moved.showAt(at, QString());
        const QImage seen = moved.view()->grab().toImage();
        fresh.setDocument(picture);
        fresh.showAt(at, QString());
        const QImage expected = fresh.view()->grab().toImage();
        QVERIFY2(seen == expected, qPrintable(QStringLiteral("at %1, %2").arg(at.x()).arg(at.y())));
    }
}

void LoupeTest::vectorPictureIsDrawnAtTheLoupesScaleAndKept() {
    QWidget owner;
    dialogs::LoupeWindow loupe(&owner);
    auto drawing = std::make_shared<testing::ThinLinesDocument>(QSize(100, 80));
    loupe.setDocument(drawing);
    loupe.setLineColour(kLine);
    loupe.show();
    QWidget *view = loupe.view();
    const QPoint centre = loupe.viewCentre();
    // Column 20 of the picture, an eighth of a pixel wide, is one loupe pixel at 8 times,
    // once the render off the GUI thread is in.
    loupe.showAt(QPointF(19 * 15, 12 * 15), QString());
    view->grab();
    QTRY_VERIFY(!loupe.rendering());
    QCOMPARE(seenAt(view, centre + QPoint(8, 5)), QColor(Qt::black));
    QCOMPARE(seenAt(view, centre + QPoint(7, 5)), QColor(Qt::white));
    QCOMPARE(seenAt(view, centre + QPoint(9, 5)), QColor(Qt::white));

    // Following the pointer to and fro draws nothing again.
    loupe.showAt(QPointF(20 * 15, 12 * 15), QString());
    view->grab();
    QTRY_VERIFY(!loupe.rendering());
    const int drawn = drawing->draws;
    loupe.showAt(QPointF(19 * 15, 12 * 15), QString());
    view->grab();
    loupe.showAt(QPointF(20 * 15, 12 * 15), QString());
    view->grab();
    QCOMPARE(drawing->draws.load(), drawn);
}

// While a render is held the loupe shows the picture at 100 %, magnified, and moving on far
// stops the render for the old place; the sharp one comes when let go.
void LoupeTest::aHeldRenderNeverHoldsThePointerBack() {
    QWidget owner;
    dialogs::LoupeWindow loupe(&owner);
    auto held = std::make_shared<testing::HeldRenderDocument>(QSize(300, 200));
    loupe.setDocument(held);
    loupe.show();
    QWidget *view = loupe.view();
    const QPoint probe = loupe.viewCentre() + QPoint(20, 20);
    held->hold();
    loupe.showAt(QPointF(100 * 15, 50 * 15), QString());
    view->grab();
    QCOMPARE(seenAt(view, probe), QColor(testing::HeldRenderDocument::kNatural));
    QVERIFY(loupe.rendering());
    QTRY_COMPARE(held->started(), 1);

    loupe.showAt(QPointF(280 * 15, 180 * 15), QString());
    view->grab();
    QCOMPARE(seenAt(view, probe), QColor(testing::HeldRenderDocument::kNatural));
    QTRY_COMPARE(held->stopped(), 1);
    QCOMPARE(held->finished(), 0);
    held->release();
    QTRY_VERIFY(!loupe.rendering());
    QCOMPARE(seenAt(view, probe), testing::HeldRenderDocument::scaleColour(loupe.magnification()));
    QVERIFY(!held->gaveUp());
}

void LoupeTest::wheelHalvesAndDoublesWithinTwoToSixtyFour() {
    ShownLoupe shown;
    dialogs::LoupeWindow &loupe = shown.loupe;
    QVERIFY(QTest::qWaitForWindowExposed(&loupe));
    QCOMPARE(loupe.magnification(), 8);
    const QList<int> up{16, 32, 64, 64};
    for (int expected : up) {
        turnWheel(loupe, 120);
        QCOMPARE(loupe.magnification(), expected);
    }
    const QList<int> down{32, 16, 8, 4, 2, 2};
    for (int expected : down) {
        turnWheel(loupe, -120);
        QCOMPARE(loupe.magnification(), expected);
    }
    // A finer wheel changes it once its turns make a notch.
    turnWheel(loupe, 60);
    QCOMPARE(loupe.magnification(), 2);
    turnWheel(loupe, 60);
    QCOMPARE(loupe.magnification(), 4);
}

void LoupeTest::windowIsASmallOwnedToolWindow() {
    ShownLoupe shown;
    dialogs::LoupeWindow &loupe = shown.loupe;
    QVERIFY(QTest::qWaitForWindowExposed(&loupe));
    QCOMPARE(loupe.windowTitle(), u"拡大鏡"_qs);
    QCOMPARE(loupe.accessibleName(), u"拡大鏡"_qs);
    QVERIFY(loupe.windowFlags().testFlag(Qt::Tool));
    QCOMPARE(loupe.parentWidget(), &shown.owner);
    QVERIFY(loupe.width() >= 200 && loupe.width() <= 280);
    QVERIFY(loupe.height() >= 200 && loupe.height() <= 280);

    // The readout is written under the picture and given to screen readers.
    const QImage before = loupe.view()->grab().toImage();
    loupe.showAt(QPointF(150, 75), u"X=150.  Y=75."_qs);
    QCOMPARE(loupe.readout(), u"X=150.  Y=75."_qs);
    QCOMPARE(loupe.view()->accessibleDescription(), u"X=150.  Y=75."_qs);
    QVERIFY(!loupe.view()->accessibleName().isEmpty());
    const QImage after = loupe.view()->grab().toImage();
    const int textTop = loupe.viewCentre().y() * 2 + 1;
    QVERIFY(before.copy(0, textTop, before.width(), before.height() - textTop) !=
            after.copy(0, textTop, after.width(), after.height() - textTop));

    QSignalSpy hidden(&loupe, &dialogs::LoupeWindow::hidden);
    loupe.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&loupe));
    QTest::keyClick(&loupe, Qt::Key_Escape);
    QVERIFY(!loupe.isVisible());
    QCOMPARE(hidden.count(), 1);
}

QTEST_MAIN(LoupeTest)
#include "tst_loupe.moc"
