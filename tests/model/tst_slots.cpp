// The shared coordinate state and setting slots, and the two main-window lifecycle steps.
#include "model/CoordinateState.h"
#include "model/NumberFormat.h"
#include "model/Readout.h"
#include "model/SettingSlots.h"

#include <QTest>

using namespace mdlset;

// Checks the process-wide coordinate state and setting slots, and the two window steps that fill
// them. Creation resets both, and loading then sets the slopes and the point list header, so the
// order matters: creation run last would wipe what loading set. The objects outlive each test,
// which is why tests that depend on their content first run the creation step or set their own
// values.
class TestSlots : public QObject {
    Q_OBJECT

private slots:
    void sharesOneInstance();
    void creationFillsEverySlotAndResetsState();
    void loadSetsSlopesAndPointListHeader();
    void startStateReadsRawPosition();
    void slotIntegerReadsSixteenBitIntegers();
};

// The values are written through one call and read through another, so this passes only if both
// accessors return a reference to the same object each time.
void TestSlots::sharesOneInstance() {
    settingSlots()[42] = QStringLiteral("seen elsewhere");
    coordinateState().XSlope = 3.5;

    QCOMPARE(settingSlots()[42], QStringLiteral("seen elsewhere"));
    QCOMPARE(coordinateState().XSlope, 3.5);
}

void TestSlots::creationFillsEverySlotAndResetsState() {
    // GIVEN state left over from earlier use
    for (int i = 0; i < SettingSlots::Count; ++i) {
        // Each slot gets a different text, so a slot missed by the reset is named by its own
        // number.
        settingSlots()[i] = QStringLiteral("used %1").arg(i);
    }
    // The reference is taken before the reset and read after it, so the state has to be reset in
    // place.
    CoordinateState &state = coordinateState();
    state.XSlope = 2;
    state.YIntercept = -4;
    state.XLog = 1;
    state.YValueText = QStringLiteral("12.");

    // WHEN the main window is created
    onMainWindowCreated();

    // THEN every slot holds "0" and the state has its defaults
    for (int i = 0; i < SettingSlots::Count; ++i) {
        QCOMPARE(settingSlots()[i], QStringLiteral("0"));
    }
    // The slope is 0 after creation alone; a usable slope of 1 comes only with loading.
    QCOMPARE(state.XSlope, 0.0);
    QCOMPARE(state.YIntercept, 0.0);
    QCOMPARE(state.XLog, std::uint8_t(0));
    QVERIFY(state.YValueText.isEmpty());
}

void TestSlots::loadSetsSlopesAndPointListHeader() {
    onMainWindowCreated();
    onMainWindowLoaded();

    const CoordinateState &state = coordinateState();
    QCOMPARE(state.XSlope, 1.0);
    QCOMPARE(state.YSlope, 1.0);
    QCOMPARE(state.XIntercept, 0.0);
    QCOMPARE(state.YIntercept, 0.0);
    QCOMPARE(state.XLog, std::uint8_t(0));
    QCOMPARE(state.YLog, std::uint8_t(0));
    // Slot 100 holds the point list text, which starts as just the header line.
    QCOMPARE(settingSlots()[100], QStringLiteral("X,Y\r\n"));
    // The format dialog's Cancel before any Apply restores these.
    for (int i = 0; i < 100; ++i) {
        QCOMPARE(settingSlots()[i], QStringLiteral("0"));
    }
}

void TestSlots::startStateReadsRawPosition() {
    onMainWindowCreated();
    onMainWindowLoaded();

    const QString pattern = BuildFormatPattern(0, 0);
    // This form of the call takes no calibration or output argument. It reads the shared state and
    // writes both value texts back into it.
    const ReadoutOutcome outcome = Readout(1455, 300, pattern, pattern);

    QVERIFY(outcome.ok);
    QCOMPARE(outcome.statusLine, QStringLiteral("X=1455.  Y=300."));
    QCOMPARE(coordinateState().XValueText, QStringLiteral("1455."));
    QCOMPARE(coordinateState().YValueText, QStringLiteral("300."));
}

// Surrounding spaces are allowed, and the range runs up to 32767, the largest signed 16-bit value.
void TestSlots::slotIntegerReadsSixteenBitIntegers() {
    QCOMPARE(slotInteger(QStringLiteral("0")), 0);
    QCOMPARE(slotInteger(QStringLiteral(" 255 ")), 255);
    QCOMPARE(slotInteger(QStringLiteral("-300")), -300);
    QCOMPARE(slotInteger(QStringLiteral("32767")), 32767);
    // Anything that is not a 16-bit integer stands for 0.
    QCOMPARE(slotInteger(QStringLiteral("32768")), 0);
    // A fraction is not cut to 1; the whole text is rejected and gives 0.
    QCOMPARE(slotInteger(QStringLiteral("1.5")), 0);
    QCOMPARE(slotInteger(QStringLiteral("used 3")), 0);
    // A null string gives 0 as well, so callers need no check for an unset text.
    QCOMPARE(slotInteger(QString()), 0);
}

QTEST_GUILESS_MAIN(TestSlots)
#include "tst_slots.moc"
