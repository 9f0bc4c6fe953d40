// A window exists at most once: the first reference creates it hidden and loaded, hiding keeps
// it, unloading destroys it and the next reference makes a fresh one.
#include "platform/FormInstance.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

// Takes two file-level FormInstance holders through loading, hiding and unloading, with loads
// counting the forms really built. init() unloads every form, carries out the pending deletions
// and only then zeroes the counter, so each test starts without a window. The tests then reach the
// form through isVisible, get or the arrow.
int loads = 0;

class SampleForm : public QWidget {
public:
    explicit SampleForm(QWidget *owner) : QWidget(owner) {
        ++loads;
        edit = new QLineEdit(this);
    }
    QLineEdit *edit;
};

platform::FormInstance<SampleForm> sample;
platform::FormInstance<SampleForm> second;

// Carries out waiting deleteLater calls at once, with no event loop running.
void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

} // namespace

class TestFormInstance : public QObject {
    Q_OBJECT
private slots:
    void init() {
        platform::FormInstanceBase::unloadAll();
        flushDeletes();
        loads = 0;
    }

    void askingWhetherVisibleLoadsHidden() {
        QVERIFY(!sample.isLoaded());
        // The question itself builds the form, which is why isLoaded differs before and after it.
        QVERIFY(!sample.isVisible());
        QVERIFY(sample.isLoaded());
        QCOMPARE(loads, 1);
        QVERIFY(!sample.get().isVisible());
    }

    void hideKeepsContents() {
        sample.get().show();
        sample->edit->setText(QStringLiteral("kept"));
        sample->hide();
        QCOMPARE(sample->edit->text(), QStringLiteral("kept"));
        QCOMPARE(loads, 1);
    }

    void unloadDestroysAndNextReferenceCreatesAfresh() {
        sample->edit->setText(QStringLiteral("old"));
        // QPointer turns null by itself when the form is destroyed.
        QPointer<SampleForm> old = &sample.get();
        sample.unload();
        QVERIFY(!sample.isLoaded());
        flushDeletes();
        QVERIFY(old.isNull());
        QVERIFY(sample->edit->text().isEmpty());
        QCOMPARE(loads, 2);
    }

    void unloadAllTakesEveryLoadedWindow() {
        sample.get();
        second.get();
        platform::FormInstanceBase::unloadAll();
        QVERIFY(!sample.isLoaded());
        QVERIFY(!second.isLoaded());
    }

    void ownedByTheMainWindow() {
        QWidget owner;
        platform::setMainWindow(&owner);
        QCOMPARE(sample.get().parentWidget(), &owner);
        // The form is a child of owner, which lives on the stack, so both are let go before owner
        // ends.
        sample.unload();
        flushDeletes();
        platform::setMainWindow(nullptr);
    }
};

QTEST_MAIN(TestFormInstance)
#include "tst_forminstance.moc"
