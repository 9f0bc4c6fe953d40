// SPDX-License-Identifier: GPL-3.0-or-later
// The page choice for a many-page PDF: thumbnails with their numbers, picked by mouse or
// keyboard, OK and double click open the page, Cancel and Esc change nothing.
#include "dialogs/PageChoiceDialog.h"
#include "picture/PdfDocument.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QListView>
#include <QMutex>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <memory>

using dialogs::PageChoiceDialog;

namespace {

// Page index drawn as a box of its own grey, so every thumbnail can be told apart.
QImage greyPage(int index, const QSize &box) {
    // Half as wide as the box, so the page does not fill it. Page 0 is black, page 1 has grey 40
    // and page 2 grey 80, and all three differ from a white blank card.
    QImage image(QSize(box.width() / 2, box.height()), QImage::Format_RGB32);
    image.fill(QColor(40 * index, 40 * index, 40 * index));
    return image;
}

// A file that cannot be opened gives an empty array, so callers have to check what they make of
// it.
QByteArray readFixture(const QString &name) {
    QFile file(QStringLiteral(QUORVANE_TEST_DATA "/pdf/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A PDF of pageCount small empty pages, written at path.
bool writeManyPages(const QString &path, int pageCount) {
    // Starting the painter already begins the first page, so the loop adds only the others: for a
    // pageCount of 2, newPage() runs once. The writer is gone when the function returns, so the
    // caller can read the finished file.
    QPdfWriter writer(path);
    writer.setPageSize(QPageSize(QSizeF(20, 20), QPageSize::Millimeter));
    QPainter painter(&writer);
    for (int page = 1; page < pageCount; ++page) {
        if (!writer.newPage()) {
            return false;
        }
    }
    return painter.end();
}

QModelIndex rowOf(const QListView &pages, int row) {
    return pages.model()->index(row, 0);
}

// In the coordinates of the viewport, which is why the tests send their clicks there and not to
// the list. A row scrolled out of view has a rectangle outside the viewport.
QRect placeOf(const QListView &pages, int row) {
    return pages.visualRect(rowOf(pages, row));
}

// Reads the icon from the model, not from the screen. The middle of the square thumbnail lies on
// the page drawn in it, or on the blank card while no drawing has arrived.
QColor centreOf(const QListView &pages, int row) {
    const int side = PageChoiceDialog::kThumbnailSide;
    return rowOf(pages, row)
        .data(Qt::DecorationRole)
        .value<QPixmap>()
        .toImage()
        .pixelColor(side / 2, side / 2);
}

} // namespace

// Drives the page choice the way a user does, by mouse and keys sent to its list and buttons. Most
// tests use the three-page dialog that init() shows. Those that need another page count, a drawing
// function of their own or the modal helper call cleanup() first and build what they need. Pages
// count from 0 in the code and from 1 on the screen, and thumbnails come from worker threads, so
// checks on them retry until they arrive.
class TestPageChoice : public QObject {
    Q_OBJECT

private slots:
    void init() {
        m_owner = std::make_unique<QWidget>();
        m_owner->setGeometry(100, 100, 800, 600);
        m_dialog = std::make_unique<PageChoiceDialog>(3, greyPage, m_owner.get());
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
        // The list belongs to the dialog, so this pointer must be fetched again whenever a test
        // builds another one.
        m_pages = m_dialog->findChild<QListView *>(QStringLiteral("pagesList"));
        QVERIFY(m_pages);
    }

    void cleanup() {
        // The dialog is also a child of the owner. Were the owner to go first, it would delete the
        // dialog, and the unique_ptr would then delete it a second time.
        m_dialog.reset();
        m_owner.reset();
    }

    void showsEveryPageWithItsNumberAndThumbnail() {
        QCOMPARE(m_dialog->windowTitle(), QStringLiteral("ページの選択"));
        QCOMPARE(m_pages->model()->rowCount(), 3);
        for (int row = 0; row < 3; ++row) {
            QCOMPARE(rowOf(*m_pages, row).data().toString(), QString::number(row + 1));
        }
        // Thumbnails arrive from their worker: the third page's grey at the icon's centre.
        QTRY_COMPARE(centreOf(*m_pages, 2), QColor(80, 80, 80));
        // The first page is current from the start, but being current is not being chosen:
        // chosenPage() stays empty until the dialog is accepted.
        QCOMPARE(m_pages->currentIndex().row(), 0);
        QVERIFY(!m_dialog->chosenPage());
    }

    // Of a long file only the pages in view are drawn, the others once scrolled to.
    void drawsOnlyThePagesInView() {
        // Needed before the new owner is assigned, since replacing the old owner would delete the
        // dialog that m_dialog still holds.
        cleanup();
        m_owner = std::make_unique<QWidget>();
        // Thumbnails are drawn on workers: the list is read under the lock.
        QMutex lock;
        // Gets one entry for each call, so a page drawn twice would count twice and upset the
        // comparison with the pages in view.
        QList<int> drawnPages;
        // Returns a copy made under the lock, so the checks work on a list no worker is changing.
        const auto drawn = [&lock, &drawnPages] {
            const QMutexLocker locked(&lock);
            return drawnPages;
        };
        m_dialog = std::make_unique<PageChoiceDialog>(
            200,
            [&lock, &drawnPages](int index, const QSize &box) {
                const QMutexLocker locked(&lock);
                drawnPages.append(index);
                return greyPage(index, box);
            },
            m_owner.get());
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
        m_pages = m_dialog->findChild<QListView *>(QStringLiteral("pagesList"));
        const auto pagesInView = [this] {
            int count = 0;
            for (int row = 0; row < m_pages->model()->rowCount(); ++row) {
                // A page that is only partly in view counts too, as it needs its thumbnail as
                // well.
                count += placeOf(*m_pages, row).intersects(m_pages->viewport()->rect()) ? 1 : 0;
            }
            return count;
        };
        QTRY_VERIFY(drawn().contains(0));
        QTRY_COMPARE(drawn().size(), pagesInView());
        // Guards the comparison above: if all 200 pages fitted into the view, it would hold
        // without showing anything.
        QVERIFY(drawn().size() < 50);
        QVERIFY(!drawn().contains(199));
        QTest::keyClick(m_pages, Qt::Key_End);
        QTRY_VERIFY(drawn().contains(199));
        // The jump from the first page to the last must not draw the pages it passes over, which
        // would bring the count to 200.
        QVERIFY(drawn().size() < 100);
    }

    void clickAndOkOpensTheChosenPage() {
        QTest::mouseClick(m_pages->viewport(), Qt::LeftButton, {}, placeOf(*m_pages, 1).center());
        // The click only makes the page current; it takes OK to accept it.
        QCOMPARE(m_pages->currentIndex().row(), 1);
        QTest::mouseClick(m_dialog->findChild<QPushButton *>(QStringLiteral("okButton")),
                          Qt::LeftButton);
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        // Row 1 is the page shown with the number 2.
        QCOMPARE(m_dialog->chosenPage(), std::optional<int>(1));
        QVERIFY(!m_dialog->isVisible());
    }

    void doubleClickOpensThePage() {
        const QPoint third = placeOf(*m_pages, 2).center();
        // The plain click comes first, as with a real mouse, and must leave the dialog open for
        // the double click that follows.
        QTest::mouseClick(m_pages->viewport(), Qt::LeftButton, {}, third);
        QTest::mouseDClick(m_pages->viewport(), Qt::LeftButton, {}, third);
        QCOMPARE(m_dialog->result(), int(QDialog::Accepted));
        QCOMPARE(m_dialog->chosenPage(), std::optional<int>(2));
    }

    void cancelChangesNothing_data() {
        QTest::addColumn<bool>("byEscape");
        QTest::addRow("Cancel button") << false;
        QTest::addRow("Esc") << true;
    }

    void cancelChangesNothing() {
        QFETCH(bool, byEscape);
        // Moves to another page first, so that there is a selection for the cancelling to discard.
        QTest::mouseClick(m_pages->viewport(), Qt::LeftButton, {}, placeOf(*m_pages, 1).center());
        if (byEscape) {
            QTest::keyClick(m_pages, Qt::Key_Escape);
        } else {
            QTest::mouseClick(m_dialog->findChild<QPushButton *>(QStringLiteral("cancelButton")),
                              Qt::LeftButton);
        }
        // Rejected is also the result of a dialog that has not finished yet, so the check below
        // that it is hidden is what shows that it closed.
        QCOMPARE(m_dialog->result(), int(QDialog::Rejected));
        QVERIFY(!m_dialog->chosenPage());
        QVERIFY(!m_dialog->isVisible());
    }

    void keyboardAlonePicksAPage() {
        // The focus arrives only once the window is active, hence the retry. The list must get it
        // without a click or Tab.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_pages));
        QTest::keyClick(m_pages, Qt::Key_Right);
        QTest::keyClick(m_pages, Qt::Key_Right);
        QCOMPARE(m_pages->currentIndex().row(), 2);
        QTest::keyClick(m_pages, Qt::Key_Return);
        QCOMPARE(m_dialog->chosenPage(), std::optional<int>(2));
    }

    void everyControlIsNamedAndReachedByTab() {
        QCOMPARE(m_pages->accessibleName(), QStringLiteral("ページ"));
        // The card shows the bare number, while a screen reader is given the number with the word
        // for page.
        QCOMPARE(rowOf(*m_pages, 1).data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("2 ページ"));
        auto *ok = m_dialog->findChild<QPushButton *>(QStringLiteral("okButton"));
        auto *cancel = m_dialog->findChild<QPushButton *>(QStringLiteral("cancelButton"));
        QCOMPARE(ok->text(), QStringLiteral("OK"));
        QCOMPARE(cancel->text(), QStringLiteral("キャンセル"));
        QCOMPARE(m_dialog->findChild<QLabel *>(QStringLiteral("pagesLabel"))->buddy(),
                 static_cast<QWidget *>(m_pages));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(m_pages));
        QList<QWidget *> visited;
        // Three controls make the round: from the list, two steps visit both buttons and the third
        // returns to the list. Each key goes to whatever has the focus by then.
        for (int step = 0; step < 3; ++step) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            visited << QApplication::focusWidget();
        }
        QVERIFY(visited.contains(ok));
        QVERIFY(visited.contains(cancel));
        QCOMPARE(visited.last(), static_cast<QWidget *>(m_pages));
    }

    // The modal helper over a real file: the second page of three is picked and opened.
    void choosesAPageOfARealFile() {
        cleanup();
        const std::optional<picture::PdfFile> file =
            picture::PdfFile::open(readFixture(QStringLiteral("three-pages.pdf")));
        QVERIFY(file);
        bool wasModal = false;
        // choosePage() blocks in an event loop of its own, so the input is queued beforehand and
        // runs inside that loop. If no such dialog is up, wasModal stays false and the test fails.
        QTimer::singleShot(0, this, [&wasModal] {
            auto *dialog = qobject_cast<PageChoiceDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                return;
            }
            wasModal = true;
            auto *pages = dialog->findChild<QListView *>(QStringLiteral("pagesList"));
            QTest::mouseClick(pages->viewport(), Qt::LeftButton, {}, placeOf(*pages, 1).center());
            // Accepts the dialog, which ends the modal loop and lets choosePage() return.
            QTest::keyClick(pages, Qt::Key_Return);
        });
        const std::optional<int> chosen = PageChoiceDialog::choosePage(*file, nullptr);
        QVERIFY(wasModal);
        QCOMPARE(chosen, std::optional<int>(1));
    }

    // While a page's drawing has not returned, its card is blank and the keys still answer.
    void aSlowThumbnailNeverStopsTheKeys() {
        cleanup();
        m_owner = std::make_unique<QWidget>();
        // Counts the drawings that have begun, while the other semaphore holds each of them until
        // the test hands out a permit.
        QSemaphore started;
        QSemaphore release;
        m_dialog = std::make_unique<PageChoiceDialog>(
            3,
            [&started, &release](int index, const QSize &box) {
                started.release();
                release.acquire();
                return greyPage(index, box);
            },
            m_owner.get());
        m_dialog->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
        m_pages = m_dialog->findChild<QListView *>(QStringLiteral("pagesList"));
        // From here at least one worker is inside the drawing function, and none can have
        // returned, because no permit has been given.
        QTRY_VERIFY(started.available() > 0);
        const QColor blank = centreOf(*m_pages, 0);
        QCOMPARE(blank, QColor(Qt::white));
        QCOMPARE(rowOf(*m_pages, 0).data().toString(), QStringLiteral("1"));
        QTest::keyClick(m_pages, Qt::Key_Right);
        QCOMPARE(m_pages->currentIndex().row(), 1);
        QTest::keyClick(m_pages, Qt::Key_Return);
        QCOMPARE(m_dialog->chosenPage(), std::optional<int>(1));
        // The choice was accepted while the drawings were still held, so the keys did not wait for
        // them.
        QCOMPARE(centreOf(*m_pages, 0), blank);
        // The dialog goes while its drawings still wait; they end harmlessly once released.
        m_dialog.reset();
        // One permit for each drawing that may run at once. The workers use the semaphores, which
        // are locals of this test, so the wait below must end before they go out of scope.
        release.release(PageChoiceDialog::kThumbnailsAtOnce);
        QVERIFY(QThreadPool::globalInstance()->waitForDone(5000));
        // Exactly as many drawings began as may run at once: none was started after the dialog had
        // gone.
        QCOMPARE(started.available(), PageChoiceDialog::kThumbnailsAtOnce);
    }

    // A file of many thousands of pages opens the choice at once, and End then Enter picks its
    // last page.
    void aLongFileAnswersTheKeys_data() {
        QTest::addColumn<int>("pageCount");
        QTest::addRow("two pages") << 2;
        QTest::addRow("twenty thousand pages") << 20000;
    }

    void aLongFileAnswersTheKeys() {
        QFETCH(int, pageCount);
        cleanup();
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("long.pdf"));
        QVERIFY(writeManyPages(path, pageCount));
        QFile written(path);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const std::optional<picture::PdfFile> file = picture::PdfFile::open(written.readAll());
        QVERIFY(file);
        QCOMPARE(file->pageCount(), pageCount);
        // No row count can be -1, so the comparison fails if the timer found no dialog.
        int shownRows = -1;
        QTimer::singleShot(0, this, [&shownRows] {
            auto *dialog = qobject_cast<PageChoiceDialog *>(QApplication::activeModalWidget());
            if (!dialog) {
                return;
            }
            auto *pages = dialog->findChild<QListView *>(QStringLiteral("pagesList"));
            shownRows = pages->model()->rowCount();
            // End makes the last row current and Return accepts it: for 20000 pages that is index
            // 19999.
            QTest::keyClick(pages, Qt::Key_End);
            QTest::keyClick(pages, Qt::Key_Return);
        });
        const std::optional<int> chosen = PageChoiceDialog::choosePage(*file, nullptr);
        QCOMPARE(shownRows, pageCount);
        QCOMPARE(chosen, std::optional<int>(pageCount - 1));
    }

private:
    // Declared before the dialog and so destroyed after it, the same order as in cleanup().
    std::unique_ptr<QWidget> m_owner;
    std::unique_ptr<PageChoiceDialog> m_dialog;
    QListView *m_pages = nullptr;
};

// Supplies main() with a QApplication, which widgets need. The moc output is included after it
// because the test class is declared in this source file.
QTEST_MAIN(TestPageChoice)
#include "tst_pagechoice.moc"
