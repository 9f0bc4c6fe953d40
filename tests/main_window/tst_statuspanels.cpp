// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/StatusPanels.h"

#include <QLabel>
#include <QMainWindow>
#include <QTest>

using mainwindow::StatusPanel;
using mainwindow::StatusPanels;

namespace {

// Counts the geometry changes of the panels, and the layout passes of the row they sit in.
class GeometryWatch final : public QObject {
public:
    // One counter serves every watched object, so a test that expects 0 covers them all together.
    int changes = 0;
    int layoutRequests = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move) {
            ++changes;
        } else if (event->type() == QEvent::LayoutRequest) {
            // A label whose size hint changes makes Qt post this event to the widget that holds
            // the layout, so the filter must also sit on the panels' parent.
            ++layoutRequests;
        }
        // The base class returns false, so each event still reaches its widget and the watch
        // changes nothing it measures.
        return QObject::eventFilter(watched, event);
    }
};

// The window owns the bar once setStatusBar() has it, so bar is a plain pointer that stays valid
// as long as this struct.
struct ShownBar {
    QMainWindow window;
    StatusPanels *bar = nullptr;
    ShownBar() {
        bar = new StatusPanels(&window);
        window.setStatusBar(bar);
        window.resize(700, 200);
        window.show();
    }
};

} // namespace

class TestStatusPanels final : public QObject {
    Q_OBJECT
private slots:
    void readoutPanelFitsItsText_data();
    void readoutPanelFitsItsText();
    void aReadoutOfTheSameWidthMovesNoOtherPanel();
    void colourPanelShowsItsPictureWhenAsked();
};

void TestStatusPanels::readoutPanelFitsItsText_data() {
    QTest::addColumn<QString>("text");
    // An empty text needs less than the minimum width, so this row tests the lower limit of 96
    // pixels.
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
    // A label of the same kind left to the layout: what "fits its contents" means.
    QLabel free;
    // The font, frame, alignment and text are copied so that the free label's size hint can stand
    // for the panel's.
    free.setFont(readout->font());
    free.setFrameStyle(readout->frameStyle());
    free.setAlignment(readout->alignment());
    free.setText(text);
    const int expected = std::max(96, free.sizeHint().width()); // 1440 twips at least
    // The new width arrives with a later layout pass, so it is waited for.
    QTRY_COMPARE(readout->width(), expected);
}

void TestStatusPanels::aReadoutOfTheSameWidthMovesNoOtherPanel() {
    ShownBar shown;
    QVERIFY(QTest::qWaitForWindowExposed(&shown.window));
    shown.bar->setPanelText(StatusPanel::Readout, QStringLiteral("X=1.250  Y=3.500"));
    QLabel *readout = shown.bar->panel(StatusPanel::Readout);
    // Above the minimum of 96 the width comes from the text. At the minimum, two different texts
    // would get the same width anyway and the test would prove nothing.
    QTRY_VERIFY(readout->width() > 96);
    // Layout work left over from the first text is finished before the filters go in, or it would
    // be counted.
    QCoreApplication::processEvents();
    GeometryWatch watch;
    for (StatusPanel other :
         {StatusPanel::Status, StatusPanel::Colour, StatusPanel::Date, StatusPanel::Time}) {
        shown.bar->panel(other)->installEventFilter(&watch);
    }
    readout->installEventFilter(&watch);
    readout->parentWidget()->installEventFilter(&watch);
    const QRect before = readout->geometry();
    // The same characters in another order: the same width.
    shown.bar->setPanelText(StatusPanel::Readout, QStringLiteral("X=3.500  Y=1.250"));
    // Layout requests are posted, not sent at once, so they are delivered here. Without this the
    // counts below would be 0 too early to mean anything.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QCOMPARE(readout->text(), QStringLiteral("X=3.500  Y=1.250"));
    QCOMPARE(readout->geometry(), before);
    QCOMPARE(watch.changes, 0);
    QCOMPARE(watch.layoutRequests, 0);
    // A longer one moves its neighbours, as a label that fits its text must.
    shown.bar->setPanelText(StatusPanel::Readout, QStringLiteral("X=3.50000000  Y=1.25000000"));
    QTRY_VERIFY(readout->width() > before.width());
    // This also shows that the filters do count, so the zeros above were not due to a watch that
    // sees nothing.
    QVERIFY(watch.changes > 0);
}

void TestStatusPanels::colourPanelShowsItsPictureWhenAsked() {
    ShownBar shown;
    QLabel *colour = shown.bar->panel(StatusPanel::Colour);
    // The panel has no picture until showPictures() is called. The pixmap is read from the label,
    // so the test need not wait for the window to be exposed.
    QVERIFY(colour->pixmap().isNull());
    shown.bar->showPictures();
    QCOMPARE(colour->pixmap().size(), QSize(16, 16));
}

QTEST_MAIN(TestStatusPanels)
#include "tst_statuspanels.moc"
