// SPDX-License-Identifier: GPL-3.0-or-later
// The workspace: its start state, the display format's live and applied choices, the point list
// and its kept copy, and the change signals the windows follow.
#include "model/Workspace.h"

#include <QSignalSpy>
#include <QTest>

using namespace model;

// Gives each test a fresh Workspace, changes it through its public calls and compares the text,
// flags and signal counts that result. The point list and the display format each have a live
// value and a copy set aside by keepPointList or applyFormat, so the order of calls carries the
// meaning: what was kept or applied before a change is what a later restore or revert brings back.
// Each QSignalSpy is made before the first change, because it counts only what is emitted after it
// connects.
class TestWorkspace : public QObject {
    Q_OBJECT

private slots:
    void eachWorkspaceIsItsOwn();
    void startsWithRawReadoutAndListHeader();
    void startStateReadsRawPosition();
    void liveFormatIsReadAtOnceAndRevertedToTheApplied();
    void pointListAppendsKeepsAndRestores();
    void refusedCalibrationChangesNothing();
    void restoreDropsPointsOnlyForNewPointLines_data();
    void restoreDropsPointsOnlyForNewPointLines();
    void unsavedPointsFollowTheLastSave();
};

// A row says whether going back from the live list to the kept one would lose a point. Losing
// means the live list holds a point line that the kept list lacks, so a plain text comparison
// would give the wrong answer for the note and for the deleted point.
void TestWorkspace::restoreDropsPointsOnlyForNewPointLines_data() {
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("live");
    QTest::addColumn<bool>("drops");
    const QString header = QStringLiteral("X,Y\r\n");
    const QString one = header + QStringLiteral("1.,2.\r\n");
    QTest::addRow("the same list") << one << one << false;
    QTest::addRow("a point added") << one << one + QStringLiteral("3.,4.\r\n") << true;
    // Repeats count: the kept list has this line once and the live list twice, so one point would
    // be lost although its text is in both.
    QTest::addRow("the same point twice") << one << one + QStringLiteral("1.,2.\r\n") << true;
    QTest::addRow("a note added") << one << one + QStringLiteral("note\r\n") << false;
    QTest::addRow("a point deleted") << one << header << false;
    QTest::addRow("a point changed") << one << header + QStringLiteral("1.,5.\r\n") << true;
    // Numbers in exponent form must be recognised as a point line too, or this point would pass
    // for a note and be dropped unasked.
    QTest::addRow("exponent form added")
        << header << header + QStringLiteral("1.E+03,2.5E-01\r\n") << true;
}

void TestWorkspace::restoreDropsPointsOnlyForNewPointLines() {
    QFETCH(QString, kept);
    QFETCH(QString, live);
    QFETCH(bool, drops);
    Workspace workspace;
    workspace.setPointList(kept);
    // Keeping has to come between the two setPointList calls, since it copies the list as it
    // stands at that moment.
    workspace.keepPointList();
    workspace.setPointList(live);
    QCOMPARE(workspace.restoreDropsPoints(), drops);
}

void TestWorkspace::unsavedPointsFollowTheLastSave() {
    Workspace workspace;
    QVERIFY(!workspace.hasUnsavedPoints());
    workspace.appendPoint(QStringLiteral("1."), QStringLiteral("2."));
    QVERIFY(workspace.hasUnsavedPoints());
    workspace.markPointListSaved();
    QVERIFY(!workspace.hasUnsavedPoints());
    workspace.appendPoint(QStringLiteral("3."), QStringLiteral("4."));
    QVERIFY(workspace.hasUnsavedPoints());
    // Replacing the whole list also clears the unsaved state, even though the point appended just
    // before was never marked as saved.
    workspace.setPointList(QStringLiteral("X,Y\r\n"));
    QVERIFY(!workspace.hasUnsavedPoints());
}

void TestWorkspace::eachWorkspaceIsItsOwn() {
    Workspace first;
    Workspace second;
    first.appendPoint(QStringLiteral("1"), QStringLiteral("2"));
    Calibration calibration;
    calibration.xSlope = 3.5;
    first.setCalibration(calibration);

    QCOMPARE(first.calibration().xSlope, 3.5);
    // The second workspace still has the start slope of 1.0 and a bare header, which would fail if
    // calibration or points were held in shared state.
    QCOMPARE(second.calibration().xSlope, 1.0);
    QCOMPARE(second.pointList(), QStringLiteral("X,Y\r\n"));
}

void TestWorkspace::startsWithRawReadoutAndListHeader() {
    const Workspace workspace;

    const Calibration &state = workspace.calibration();
    QCOMPARE(state.xSlope, 1.0);
    QCOMPARE(state.ySlope, 1.0);
    QCOMPARE(state.xIntercept, 0.0);
    QCOMPARE(state.yIntercept, 0.0);
    QCOMPARE(state.xLog, false);
    QCOMPARE(state.yLog, false);
    QCOMPARE(workspace.pointList(), QStringLiteral("X,Y\r\n"));
    QCOMPARE(workspace.keptPointList(), QStringLiteral("X,Y\r\n"));
    for (const ReferenceRow &row : workspace.referenceRows()) {
        QCOMPARE(row.valueText, QStringLiteral("0"));
        QCOMPARE(row.positionText, QStringLiteral("0"));
        QCOMPARE(row.exponentText, QStringLiteral("E+0"));
        QCOMPARE(row.exponentValue, 0);
    }
    // The format dialog's Cancel before any Apply returns to these.
    for (const DisplayFormat &format : {workspace.liveFormat(), workspace.appliedFormat()}) {
        QCOMPARE(format.x, AxisFormat{});
        QCOMPARE(format.y, AxisFormat{});
    }
    QCOMPARE(workspace.xPattern(), QStringLiteral("0."));
    QCOMPARE(workspace.yPattern(), QStringLiteral("0."));
    QVERIFY(workspace.readoutX().isEmpty());
    QVERIFY(workspace.readoutY().isEmpty());
}

void TestWorkspace::startStateReadsRawPosition() {
    Workspace workspace;
    // Both axis texts change in the one readout below, yet the spy expects a single signal for the
    // pair.
    QSignalSpy changed(&workspace, &Workspace::readoutChanged);

    const ReadoutOutcome outcome = workspace.readout(1455, 300);

    QVERIFY(outcome.ok);
    // The start pattern "0." has no decimals but keeps the point, so 1455 reads as "1455." and not
    // "1455".
    QCOMPARE(outcome.statusLine, QStringLiteral("X=1455.  Y=300."));
    QCOMPARE(workspace.readoutX(), QStringLiteral("1455."));
    QCOMPARE(workspace.readoutY(), QStringLiteral("300."));
    QCOMPARE(changed.count(), 1);
}

void TestWorkspace::liveFormatIsReadAtOnceAndRevertedToTheApplied() {
    Workspace workspace;
    QSignalSpy live(&workspace, &Workspace::liveFormatChanged);

    workspace.setLiveFormat(Axis::X, AxisFormat{2, false});
    QCOMPARE(workspace.xPattern(), QStringLiteral("0.00"));
    QCOMPARE(workspace.readout(1455, 300).statusLine, QStringLiteral("X=1455.00  Y=300."));
    // Applied while only X has been changed, so the applied pair is X with two decimals and Y at
    // its default. That is the pair revertFormat returns to below.
    workspace.applyFormat();
    workspace.setLiveFormat(Axis::Y, AxisFormat{1, true});
    QCOMPARE(workspace.yPattern(), QStringLiteral("0.0E+##"));
    // The same choice again is no change.
    workspace.setLiveFormat(Axis::Y, AxisFormat{1, true});
    QCOMPARE(live.count(), 2);

    workspace.revertFormat();

    // The count goes 1 for X, 2 for Y, stays at 2 for the repeated choice, and reaches 3 with the
    // revert. Applying emits no live change.
    QCOMPARE(live.count(), 3);
    QCOMPARE(workspace.liveFormat().x, (AxisFormat{2, false}));
    QCOMPARE(workspace.liveFormat().y, AxisFormat{});
    QCOMPARE(workspace.yPattern(), QStringLiteral("0."));
}

void TestWorkspace::pointListAppendsKeepsAndRestores() {
    Workspace workspace;
    QSignalSpy appended(&workspace, &Workspace::pointAppended);
    // An append is announced by pointAppended with just the new line, and a restore by
    // pointListChanged. The final count of 1 shows that neither append raised the second signal.
    QSignalSpy replaced(&workspace, &Workspace::pointListChanged);

    workspace.appendPoint(QStringLiteral("1."), QStringLiteral("2."));
    QCOMPARE(appended.count(), 1);
    QCOMPARE(appended.first().first().toString(), QStringLiteral("1.,2.\r\n"));
    QCOMPARE(workspace.pointList(), QStringLiteral("X,Y\r\n1.,2.\r\n"));
    QCOMPARE(workspace.keptPointList(), QStringLiteral("X,Y\r\n"));

    workspace.keepPointList();
    workspace.appendPoint(QStringLiteral("3."), QStringLiteral("4."));
    workspace.restorePointList();

    QCOMPARE(workspace.pointList(), QStringLiteral("X,Y\r\n1.,2.\r\n"));
    QCOMPARE(replaced.count(), 1);
}

void TestWorkspace::refusedCalibrationChangesNothing() {
    Workspace workspace;
    QSignalSpy changed(&workspace, &Workspace::calibrationChanged);
    // This is a copy, so clearing a value in it does not touch the workspace. The rows would be
    // taken over only by a calibration that succeeds.
    ReferenceRows rows = workspace.referenceRows();
    rows[0].valueText.clear();

    QCOMPARE(workspace.calibrate(rows, true, true), CalibrationRefusal::MissingInput);

    QCOMPARE(changed.count(), 0);
    QCOMPARE(workspace.calibration().xLog, false);
    QCOMPARE(workspace.referenceRows()[0].valueText, QStringLiteral("0"));
}

// Runs under a QCoreApplication, which is enough here because no test needs fonts, windows or
// painting.
QTEST_GUILESS_MAIN(TestWorkspace)
#include "tst_workspace.moc"
