// SPDX-License-Identifier: GPL-3.0-or-later
// The tool windows the main window owns: made on first opening only, never by asking whether
// they are open; the point list kept with its contents, the calibration dialog thrown away by
// OK and Cancel and built afresh from the workspace.
#include "MainWindowFixture.h"
#include "support/FakeServices.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

class OwnedWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { testing::initMainWindowSuite(); }

    void askingWhetherOpenMakesNothing();
    void hidingKeepsThePointListAndItsContents();
    void calibrationIsDiscardedAndBuiltAfresh_data();
    void calibrationIsDiscardedAndBuiltAfresh();
};

void OwnedWindowsTest::askingWhetherOpenMakesNothing() {
    testing::StartedMainWindow window;
    QVERIFY(!window->isCalibrationOpen());
    QVERIFY(!window->isPointListOpen());
    QVERIFY(window.calibration() == nullptr);
    QVERIFY(window.pointList() == nullptr);
    QVERIFY(window.displayFormat() == nullptr);
}

void OwnedWindowsTest::hidingKeepsThePointListAndItsContents() {
    testing::StartedMainWindow window;
    window.action(QStringLiteral("pointListAction"))->trigger();
    QVERIFY(window->isPointListOpen());
    QPointer<dialogs::PointListWindow> first = window.pointList();
    QCOMPARE(first->parentWidget(), window.window());
    auto *edit = first->findChild<QPlainTextEdit *>(QStringLiteral("pointListEdit"));
    QTest::keyClicks(edit, QStringLiteral("kept"));
    QTest::mouseClick(first->findChild<QPushButton *>(QStringLiteral("okButton")), Qt::LeftButton);
    QVERIFY(!window->isPointListOpen());
    testing::flushDeletes();

    window.action(QStringLiteral("pointListAction"))->trigger();
    QCOMPARE(window.pointList(), first.data());
    QCOMPARE(edit->toPlainText(), QStringLiteral("X,Y\nkept"));
}

void OwnedWindowsTest::calibrationIsDiscardedAndBuiltAfresh_data() {
    QTest::addColumn<QString>("button");
    QTest::addRow("cancel") << QStringLiteral("cancelButton");
    QTest::addRow("OK") << QStringLiteral("okButton");
}

void OwnedWindowsTest::calibrationIsDiscardedAndBuiltAfresh() {
    QFETCH(QString, button);
    testing::FakeServices fakes;
    testing::StartedMainWindow window(fakes);
    window.action(QStringLiteral("calibrationAction"))->trigger();
    QVERIFY(window->isCalibrationOpen());
    QPointer<dialogs::CalibrationDialog> first = window.calibration();
    QCOMPARE(first->parentWidget(), window.window());
    auto *field = first->findChild<QLineEdit *>(QStringLiteral("valueField_0"));
    field->setText(QStringLiteral("42"));

    QTest::mouseClick(first->findChild<QPushButton *>(button), Qt::LeftButton);
    const bool accepted = fakes.messages->shown.isEmpty();
    QCOMPARE(window.calibration() == nullptr, accepted);
    if (!accepted) {
        // The start rows (every position 0) are refused: the dialog stays as it was.
        QCOMPARE(field->text(), QStringLiteral("42"));
        QTest::mouseClick(first->findChild<QPushButton *>(QStringLiteral("cancelButton")),
                          Qt::LeftButton);
    }
    QVERIFY(!window->isCalibrationOpen());
    QVERIFY(window.calibration() == nullptr);
    testing::flushDeletes();
    QVERIFY(first.isNull());

    window.action(QStringLiteral("calibrationAction"))->trigger();
    QVERIFY(window.calibration() != nullptr);
    QCOMPARE(window.calibration()->findChild<QLineEdit *>(QStringLiteral("valueField_0"))->text(),
             window.workspace().referenceRows()[0].valueText);
    QCOMPARE(window.workspace().referenceRows()[0].valueText, QStringLiteral("0"));
}

QTEST_MAIN(OwnedWindowsTest)
#include "tst_ownedwindows.moc"
