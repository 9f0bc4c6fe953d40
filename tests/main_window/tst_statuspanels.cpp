// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/StatusPanels.h"

#include <QImage>
#include <QLabel>
#include <QMainWindow>
#include <QTest>

using mainwindow::StatusNote;
using mainwindow::StatusPanel;
using mainwindow::StatusPanels;

namespace {

// Counts the geometry changes of the panels, and the layout passes of the row they sit in.
class GeometryWatch final : public QObject {
public:
    // Resize and Move events added up over every object the filter is installed on, so zero means
    // that none of them moved or changed size.
    int changes = 0;
    // Layout passes show up as LayoutRequest events on the widget that owns the layout, so the
    // filter must also sit on the panels' parent for this to count them.
    int layoutRequests = 0;

protected:
    // Only counts: the base class returns false, so each event still reaches the widget and the
    // layout behaves as it would without the watch.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
            ++changes;
        } else if (event->type() == QEvent::LayoutRequest) {
            ++layoutRequests;
        }
        return QObject::eventFilter(watched, event);
    }
};

// The main window's client area at its first showing: 7500 twips.
constexpr int kDefaultWidth = 500;

// Wide enough for the longest readout below beside the other panels at their widths.
struct ShownBar {
    // Owns everything here: the bar is a child of the window and goes with it, so bar must not be
    // deleted or used after the struct is gone.
    QMainWindow window;
    StatusPanels *bar = nullptr;
    // show() does not wait for the window to appear. Tests that measure geometry or pixels first
    // call qWaitForWindowExposed; those that only read texts or pixmaps need not.
    explicit ShownBar(int width = 900) {
        bar = new StatusPanels(&window);
        window.setStatusBar(bar);
        window.resize(width, 200);
        window.show();
    }
};

// A label of the same kind as panel left to the layout: what "fits its contents" means.
int fittingWidth(const QLabel *panel, const QString &text) {
    // Never shown and in no layout, so its size hint depends only on the font, frame, alignment
    // and text copied from the panel, not on the room the bar has left.
    QLabel free;
    free.setFont(panel->font());
    free.setFrameStyle(panel->frameStyle());
    free.setAlignment(panel->alignment());
    free.setText(text);
    // The floor decides for short texts: an empty one gives 96, and a text whose hint is 250 gives
    // 250.
    return std::max(96, free.sizeHint().width()); // 1440 twips at least
}

// Readouts with eight decimals on both axes.
const QString kWideReadout = QStringLiteral("X=-12345.12345678  Y=-67890.12345678");
const QString kNarrowReadout = QStringLiteral("X=1.  Y=2.");

// The steps a test takes on panel 1.
enum class Step { Note, EndNote, OwnText, TimedNote };
// Not every step uses all fields: EndNote ignores text, and OwnText ignores note, so the Loading
// given in those rows below has no effect.
struct NoteStep {
    Step step;
    StatusNote note;
    QString text;
};
using NoteSteps = QList<NoteStep>;

// The columns of the pixels where panel draws anything but its background, left to right.
QList<int> inkColumns(QLabel *panel) {
    // grab() paints the label into an image, whether or not it is on screen. Widget coordinates
    // are then used as image coordinates, which matches at a device pixel ratio of 1.
    const QImage image = panel->grab().toImage();
    // The contents rectangle leaves the frame out, so frame lines do not count as ink.
    const QRect inside = panel->contentsRect();
    // The background is sampled one pixel in from the left at half height, so that pixel must be
    // free of text; otherwise text and background would trade places in the result.
    const QRgb background = image.pixel(inside.left() + 1, inside.center().y());
    QList<int> columns;
    for (int x = inside.left(); x <= inside.right(); ++x) {
        for (int y = inside.top(); y <= inside.bottom(); ++y) {
            if (image.pixel(x, y) != background) {
                columns << x;
                // One differing pixel is enough for a column. Leaving the inner loop here lists
                // each column once and in rising order, so callers can take first() and last() as
                // the edges of the drawn text.
                break;
            }
        }
    }
    return columns;
}

} // namespace

// Needed so that a column of steps can travel through QVariant in addColumn and QFETCH. The macro
// specialises a template of Qt's, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(NoteSteps)

namespace {} // namespace

// Qt Test calls a slot ending in _data to fill the table, then runs the slot it is named after
// once per row. Each test builds its own ShownBar, so no text, note or width carries over from one
// row to the next.
class TestStatusPanels final : public QObject {
    Q_OBJECT
private slots:
    void readoutPanelFitsItsText_data();
    void readoutPanelFitsItsText();
    void readoutPanelFitsANarrowerTextAgain_data();
    void readoutPanelFitsANarrowerTextAgain();
    void aLongReadoutStaysInsideItsPanel_data();
    void aLongReadoutStaysInsideItsPanel();
    void notesEndBackToWhatIsInForce_data();
    void notesEndBackToWhatIsInForce();
    void aTimedNoteEndsByItself();
    void aTooWideNoteKeepsItsKeyHint_data();
    void aTooWideNoteKeepsItsKeyHint();
    void aReadoutOfTheSameWidthMovesNoOtherPanel();
    void readoutIsDrawnAsAPlainLabelDrawsIt_data();
    void readoutIsDrawnAsAPlainLabelDrawsIt();
    void colourPanelShowsItsPictureWhenAsked();
};

void TestStatusPanels::readoutPanelFitsItsText_data() {
    QTest::addColumn<QString>("text");
    // No text at all: the expected width is the minimum of 96.
    QTest::newRow("empty") << QString();
    QTest::newRow("short") << QStringLiteral("X=1  Y=2");
    QTest::newRow("long") << QStringLiteral("X=1.23456789012345E+100  Y=-9.87654321098765E-100");
}

void TestStatusPanels::readoutPanelFitsItsText() {
    QFETCH(QString, text);
    ShownBar shown;
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    shown.bar->setPanelText(StatusPanel::Readout, text);
    QLabel *readout = shown.bar->panel(StatusPanel::Readout);
    // The new width may arrive only with a later layout pass, so the comparison is retried while
    // events are processed.
    QTRY_COMPARE(readout->width(), fittingWidth(readout, text));
}

void TestStatusPanels::readoutPanelFitsANarrowerTextAgain_data() {
    QTest::addColumn<int>("windowWidth");
    QTest::addRow("room for the wide readout") << 900;
    QTest::addRow("the wide readout cut at the default width") << kDefaultWidth;
}

void TestStatusPanels::readoutPanelFitsANarrowerTextAgain() {
    QFETCH(int, windowWidth);
    ShownBar shown(windowWidth);
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    QLabel *readout = shown.bar->panel(StatusPanel::Readout);
    QLabel *status = shown.bar->panel(StatusPanel::Status);
    shown.bar->setPanelText(StatusPanel::Readout, kNarrowReadout);
    QTRY_COMPARE(readout->width(), fittingWidth(readout, kNarrowReadout));
    // Taken once the narrow readout has settled; the last part of the test expects panel 1 to
    // return to exactly this width.
    const int statusWidth = status->width();
    shown.bar->setPanelText(StatusPanel::Readout, kWideReadout);
    // Asks only for wider than the narrow fit, not for an exact fit, because in the 500 pixel row
    // the wide readout does not get its full width.
    QTRY_VERIFY(readout->width() > fittingWidth(readout, kNarrowReadout));
    QTRY_VERIFY(status->width() < statusWidth);
    // Back to a narrow readout: the panel narrows to it, and panel 1 has its room back.
    shown.bar->setPanelText(StatusPanel::Readout, kNarrowReadout);
    QTRY_COMPARE(readout->width(), fittingWidth(readout, kNarrowReadout));
    QTRY_COMPARE(status->width(), statusWidth);
    // The minimum stays.
    shown.bar->setPanelText(StatusPanel::Readout, QString());
    QTRY_COMPARE(readout->width(), 96);
}

void TestStatusPanels::aLongReadoutStaysInsideItsPanel_data() {
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<QString>("text");
    QTest::addRow("eight decimals at the default width") << kDefaultWidth << kWideReadout;
    QTest::addRow("exponents at the default width")
        << kDefaultWidth << QStringLiteral("X=1.23456789012345E+100  Y=-9.87654321098765E-100");
    QTest::addRow("eight decimals in a narrower window") << 420 << kWideReadout;
    QTest::addRow("eight decimals with room to spare") << 900 << kWideReadout;
}

void TestStatusPanels::aLongReadoutStaysInsideItsPanel() {
    QFETCH(int, windowWidth);
    QFETCH(QString, text);
    ShownBar shown(windowWidth);
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    shown.bar->setPanelText(StatusPanel::Readout, text);
    // Delivers the posted layout requests and then whatever they set off, since the positions
    // below are read once, without a retry.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const auto place = [&](StatusPanel which) {
        QLabel *label = shown.bar->panel(which);
        // Mapped to the bar's coordinates, so panels compare correctly whichever widget inside the
        // bar is their parent.
        return QRect(label->mapTo(shown.bar, QPoint(0, 0)), label->size());
    };
    // Every panel lies inside the bar, after the one before it, and keeps its minimum.
    const int minimum[] = {96, 96, 27, 80, 53};
    // Starts at -1 so that the first panel may begin at column 0.
    int previousRight = -1;
    // Panel numbers start at 1 and the minimum array at 0, hence i - 1. QRect::right() is the last
    // column inside: a panel at 0 with width 96 ends at 95, so the next may start at 96 and still
    // pass.
    for (int i = 1; i <= StatusPanels::PanelCount; ++i) {
        const QRect at = place(static_cast<StatusPanel>(i));
        QVERIFY2(at.left() > previousRight, qPrintable(QString::number(i)));
        QVERIFY2(at.right() < shown.bar->width(), qPrintable(QString::number(i)));
        QVERIFY2(at.width() >= minimum[i - 1], qPrintable(QString::number(i)));
        previousRight = at.right();
    }
    // The readout's text is drawn inside its own panel only.
    const QList<int> ink = inkColumns(shown.bar->panel(StatusPanel::Readout));
    QVERIFY(!ink.isEmpty());
    QVERIFY(ink.last() < shown.bar->panel(StatusPanel::Readout)->width());
    // The bar hands back the whole text even where the panel is too narrow to draw all of it.
    QCOMPARE(shown.bar->panelText(StatusPanel::Readout), text);
}

void TestStatusPanels::notesEndBackToWhatIsInForce_data() {
    QTest::addColumn<NoteSteps>("steps");
    QTest::addColumn<QString>("shown");
    const QString loading = QStringLiteral("ピクチャを読み込んでいます... (Esc で中止)");
    const QString nothing = QStringLiteral("近くに吸着先がありません");
    QTest::addRow("a note ends: the panel's own text is back")
        << NoteSteps{{Step::Note, StatusNote::Loading, loading},
                     {Step::EndNote, StatusNote::Loading, {}}}
        << QStringLiteral("ｽﾃｰﾀｽ");
    QTest::addRow("a zoom step during a load: the zoom once the load ends")
        << NoteSteps{{Step::Note, StatusNote::Loading, loading},
                     {Step::OwnText, StatusNote::Loading, QStringLiteral("141%")},
                     {Step::EndNote, StatusNote::Loading, {}}}
        << QStringLiteral("141%");
    // No EndNote here: the own text must be stored without replacing the note on show.
    QTest::addRow("a zoom step during a load shows under the notice")
        << NoteSteps{{Step::Note, StatusNote::Loading, loading},
                     {Step::OwnText, StatusNote::Loading, QStringLiteral("141%")}}
        << loading;
    // Tells the current own text from a remembered one: a bar that saved 200% when the note began
    // and restored it at the end would fail this row.
    QTest::addRow("back to 100 %% during a load, then the load ends")
        << NoteSteps{{Step::OwnText, StatusNote::Loading, QStringLiteral("200%")},
                     {Step::Note, StatusNote::Loading, loading},
                     {Step::OwnText, StatusNote::Loading, QStringLiteral("ｽﾃｰﾀｽ")},
                     {Step::EndNote, StatusNote::Loading, {}}}
        << QStringLiteral("ｽﾃｰﾀｽ");
    QTest::addRow("nothing to snap during a load, the load ends first")
        << NoteSteps{{Step::Note, StatusNote::Loading, loading},
                     {Step::Note, StatusNote::NothingToSnap, nothing},
                     {Step::EndNote, StatusNote::Loading, {}},
                     {Step::EndNote, StatusNote::NothingToSnap, {}}}
        << QStringLiteral("ｽﾃｰﾀｽ");
    QTest::addRow("nothing to snap during a load, the snap note ends first")
        << NoteSteps{{Step::Note, StatusNote::Loading, loading},
                     {Step::Note, StatusNote::NothingToSnap, nothing},
                     {Step::EndNote, StatusNote::NothingToSnap, {}}}
        << loading;
    // The older note ends while covered, which must not disturb the newer one on top.
    QTest::addRow("the load ends under the snap note")
        << NoteSteps{{Step::Note, StatusNote::Loading, loading},
                     {Step::Note, StatusNote::NothingToSnap, nothing},
                     {Step::EndNote, StatusNote::Loading, {}}}
        << nothing;
    // Showing the snap note a second time moves it above Loading instead of adding a second entry,
    // so a single EndNote uncovers Loading.
    QTest::addRow("a note shown again is the newest")
        << NoteSteps{{Step::Note, StatusNote::NothingToSnap, nothing},
                     {Step::Note, StatusNote::Loading, loading},
                     {Step::Note, StatusNote::NothingToSnap, nothing},
                     {Step::EndNote, StatusNote::NothingToSnap, {}}}
        << loading;
    QTest::addRow("ending a note not shown changes nothing")
        << NoteSteps{{Step::OwnText, StatusNote::Loading, QStringLiteral("50%")},
                     {Step::EndNote, StatusNote::NothingToSnap, {}}}
        << QStringLiteral("50%");
}

void TestStatusPanels::notesEndBackToWhatIsInForce() {
    QFETCH(NoteSteps, steps);
    QFETCH(QString, shown);
    ShownBar bar;
    for (const NoteStep &step : std::as_const(steps)) {
        switch (step.step) {
        case Step::Note:
            bar.bar->showNote(step.note, step.text);
            // The note shown last is on top at once, whatever was there before.
            QCOMPARE(bar.bar->panelText(StatusPanel::Status), step.text);
            break;
        case Step::TimedNote:
            bar.bar->showNote(step.note, step.text, 10);
            break;
        case Step::EndNote:
            bar.bar->endNote(step.note);
            QVERIFY(!bar.bar->noteShown(step.note));
            break;
        case Step::OwnText:
            // Not checked at this point, because a note may be covering the own text; the
            // comparisons after the loop judge the outcome.
            bar.bar->setPanelText(StatusPanel::Status, step.text);
            break;
        }
    }
    QCOMPARE(bar.bar->panelText(StatusPanel::Status), shown);
    // The label itself must hold the same text that the bar reports.
    QCOMPARE(bar.bar->panel(StatusPanel::Status)->text(), shown);
}

void TestStatusPanels::aTimedNoteEndsByItself() {
    ShownBar bar;
    const QString loading = QStringLiteral("ピクチャを読み込んでいます... (Esc で中止)");
    bar.bar->showNote(StatusNote::Loading, loading);
    // Lasts 50 ms and lies over the loading note, which has no time limit and must still be there
    // when this one runs out.
    bar.bar->showNote(StatusNote::NothingToSnap, QStringLiteral("近くに吸着先がありません"), 50);
    // Set beneath both notes, so it may appear only after the second of them has ended.
    bar.bar->setPanelText(StatusPanel::Status, QStringLiteral("200%"));
    QTRY_VERIFY(!bar.bar->noteShown(StatusNote::NothingToSnap));
    QCOMPARE(bar.bar->panelText(StatusPanel::Status), loading);
    bar.bar->endNote(StatusNote::Loading);
    QCOMPARE(bar.bar->panelText(StatusPanel::Status), QStringLiteral("200%"));
}

void TestStatusPanels::aTooWideNoteKeepsItsKeyHint_data() {
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<QString>("readout");
    // The window width is the same in all three rows; a longer readout leaves panel 1 less room
    // for the notice.
    QTest::addRow("default width, start readout") << kDefaultWidth << QStringLiteral("X=0.  Y=0.");
    QTest::addRow("default width, three decimals")
        << kDefaultWidth << QStringLiteral("X=1455.000  Y=300.000");
    QTest::addRow("default width, eight decimals") << kDefaultWidth << kWideReadout;
}

void TestStatusPanels::aTooWideNoteKeepsItsKeyHint() {
    QFETCH(int, windowWidth);
    QFETCH(QString, readout);
    ShownBar shown(windowWidth);
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    shown.bar->setPanelText(StatusPanel::Readout, readout);
    const QString loading = QStringLiteral("ピクチャを読み込んでいます... (Esc で中止)");
    shown.bar->showNote(StatusNote::Loading, loading);
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QLabel *status = shown.bar->panel(StatusPanel::Status);
    // The hint alone, drawn as panel 1 draws its text, in a panel of its own.
    QLabel hint;
    // Font, frame, alignment and size are copied from panel 1, so the hint sits at the same height
    // and differs only in its horizontal place.
    hint.setFont(status->font());
    hint.setFrameStyle(status->frameStyle());
    hint.setAlignment(status->alignment());
    hint.setText(QStringLiteral("(Esc で中止)"));
    hint.resize(status->size());
    const QList<int> hintInk = inkColumns(&hint);
    const QList<int> ink = inkColumns(status);
    QVERIFY(!hintInk.isEmpty());
    QVERIFY(!ink.isEmpty());
    // The notice ends inside the panel with the whole hint, pixel for pixel.
    QVERIFY(ink.last() < status->contentsRect().right());
    const int hintWidth = hintInk.last() - hintInk.first();
    // Lines up the right ends of the two drawings: with last ink at 90 in the panel and 40 in the
    // hint, shift is 50 and column 10 of the hint is compared with column 60 of the panel.
    const int shift = ink.last() - hintInk.last();
    // Together with the loop's bounds this keeps x + shift inside the panel's image, as the last
    // column compared is ink.last().
    QVERIFY(shift >= 0);
    const QImage drawn = status->grab().toImage();
    const QImage alone = hint.grab().toImage();
    int differing = 0;
    for (int x = hintInk.first(); x <= hintInk.last(); ++x) {
        for (int y = 0; y < alone.height(); ++y) {
            differing += drawn.pixel(x + shift, y) != alone.pixel(x, y) ? 1 : 0;
        }
    }
    // Up to a fiftieth of the compared area may differ: for a hint 75 columns wide in a panel 20
    // high, 1500 / 50 = 30 pixels.
    QVERIFY2(differing <= hintWidth * alone.height() / 50, qPrintable(QString::number(differing)));
    // The text itself is the whole notice, as a screen reader reads it.
    QCOMPARE(status->text(), loading);
}

void TestStatusPanels::aReadoutOfTheSameWidthMovesNoOtherPanel() {
    ShownBar shown;
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    shown.bar->setPanelText(StatusPanel::Readout, QStringLiteral("X=1.250  Y=3.500"));
    QLabel *readout = shown.bar->panel(StatusPanel::Readout);
    // The readout must have outgrown its minimum; at 96 pixels an unchanged width would say
    // nothing about the text's own width.
    QTRY_VERIFY(readout->width() > 96);
    // Lets events left from the first text run out before the filters go in, so that they are not
    // counted.
    QCoreApplication::processEvents();
    GeometryWatch watch;
    for (StatusPanel other :
         {StatusPanel::Status, StatusPanel::Colour, StatusPanel::Date, StatusPanel::Time}) {
        shown.bar->panel(other)->installEventFilter(&watch);
    }
    readout->installEventFilter(&watch);
    // The parent holds the row's layout, so this is where a LayoutRequest would arrive.
    readout->parentWidget()->installEventFilter(&watch);
    const QRect before = readout->geometry();
    // The same characters in another order: the same width.
    shown.bar->setPanelText(StatusPanel::Readout, QStringLiteral("X=3.500  Y=1.250"));
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(readout->text(), QStringLiteral("X=3.500  Y=1.250"));
    // Unchanged geometry alone could hide a layout pass that ended where it began; the two
    // counters below rule that out.
    QCOMPARE(readout->geometry(), before);
    QCOMPARE(watch.changes, 0);
    QCOMPARE(watch.layoutRequests, 0);
    // A longer one moves its neighbours, as a label that fits its text must.
    shown.bar->setPanelText(StatusPanel::Readout, QStringLiteral("X=3.50000000  Y=1.25000000"));
    // Also shows that the watch works: the same filters that counted nothing before must now see
    // changes.
    QTRY_VERIFY(readout->width() > before.width());
    QVERIFY(watch.changes > 0);
}

void TestStatusPanels::readoutIsDrawnAsAPlainLabelDrawsIt_data() {
    QTest::addColumn<QStringList>("texts");
    QTest::addRow("one readout") << QStringList{QStringLiteral("X=1455.000  Y=300.000")};
    // Only the last text of a row is compared; the ones before it leave behind the width and
    // drawing that it has to replace.
    QTest::addRow("a wider one after it")
        << QStringList{QStringLiteral("X=1.  Y=2."), kWideReadout};
    QTest::addRow("a narrower one after it")
        << QStringList{kWideReadout, QStringLiteral("X=0.  Y=0.")};
    // The geometry stays the same here, so no resize helps to repaint: the new digits must replace
    // the old ones by themselves.
    QTest::addRow("the same width, other digits")
        << QStringList{QStringLiteral("X=1.250  Y=3.500"), QStringLiteral("X=3.500  Y=1.250")};
    QTest::addRow("the failure text")
        << QStringList{QStringLiteral("X=1.  Y=2."), QStringLiteral("桁数オーバー")};
}

void TestStatusPanels::readoutIsDrawnAsAPlainLabelDrawsIt() {
    QFETCH(QStringList, texts);
    ShownBar shown;
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    // Events are delivered after each text, so every one is laid out in turn rather than merged
    // into the last.
    for (const QString &text : texts) {
        shown.bar->setPanelText(StatusPanel::Readout, text);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QLabel *readout = shown.bar->panel(StatusPanel::Readout);
    QTRY_COMPARE(readout->width(), fittingWidth(readout, texts.last()));
    // A plain label of the same look, size and text: the panel draws what it draws, in the
    // same place, with the text last given.
    QLabel plain;
    plain.setFont(readout->font());
    plain.setFrameStyle(readout->frameStyle());
    plain.setAlignment(readout->alignment());
    // Background pixels are compared too, so the plain label has to fill its own.
    plain.setAutoFillBackground(true);
    plain.setText(texts.last());
    plain.resize(readout->size());
    const QList<int> plainInk = inkColumns(&plain);
    QVERIFY(!plainInk.isEmpty());
    // Compared before the pixels, so text drawn in the wrong place is reported as differing
    // columns and not just as a count.
    QCOMPARE(inkColumns(readout), plainInk);
    const QImage drawn = readout->grab().toImage();
    const QImage alone = plain.grab().toImage();
    int differing = 0;
    for (int x = 0; x < alone.width(); ++x) {
        for (int y = 0; y < alone.height(); ++y) {
            differing += drawn.pixel(x, y) != alone.pixel(x, y) ? 1 : 0;
        }
    }
    // No tolerance, unlike the hint test: font, frame, alignment, size and text are all the same,
    // so every pixel must match.
    QCOMPARE(differing, 0);
    QCOMPARE(shown.bar->panelText(StatusPanel::Readout), texts.last());
}

void TestStatusPanels::colourPanelShowsItsPictureWhenAsked() {
    ShownBar shown;
    QLabel *colour = shown.bar->panel(StatusPanel::Colour);
    // The picture is not set up with the bar; the panel stays without one until showPictures() is
    // called.
    QVERIFY(colour->pixmap().isNull());
    shown.bar->showPictures();
    QCOMPARE(colour->pixmap().size(), QSize(16, 16));
}

// Supplies main() with the QApplication that widgets need. The test class is declared in a .cpp,
// so its moc output is included after it.
QTEST_MAIN(TestStatusPanels)
#include "tst_statuspanels.moc"
