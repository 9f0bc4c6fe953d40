/*
 * Pastes an 800 by 600 test picture into a started main window through the edit action, triggers
 * mnuViewLineOn, hovers at (100, 50) and saves a grab as PNG.
 */
#include "MainWindowFixture.h"
#include "support/FakeServices.h"
#include <QTest>
class Shot : public QObject { Q_OBJECT
private slots:
  void shot() { testing::initMainWindowSuite(); testing::FakeServices f; testing::StartedMainWindow w; QVERIFY(w.exposed());
    f.clipboard->picture = testing::testPicture(QSize(800, 600)); w.action(QStringLiteral("mnuEditPaste"))->trigger();
    w.action(QStringLiteral("mnuViewLineOn"))->trigger(); QTest::mouseMove(w.picture2(), QPoint(100, 50));
    w->grab().save(QStringLiteral("/tmp/mw_shot.png")); }
};
QTEST_MAIN(Shot)
#include "tst_zz_shot.moc"
