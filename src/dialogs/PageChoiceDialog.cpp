// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/PageChoiceDialog.h"

#include "dialogs/PageListModel.h"
#include "picture/PdfDocument.h"

#include <QDialogButtonBox>
#include <QFutureWatcher>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <atomic>
#include <memory>

namespace dialogs {

namespace {

// Rows looked at on either side of the ones found under the view, so a page only a few pixels
// in view is still counted.
constexpr int kRowsAround = 64;

} // namespace

// Fills the list and wires the thumbnail machinery, but draws nothing yet: the first request comes
// from showEvent. An empty thumbnail function is allowed and leaves the pages without pictures.
// With a pageCount of 0 no page is current and OK stays disabled.
PageChoiceDialog::PageChoiceDialog(int pageCount, Thumbnail thumbnail, QWidget *owner)
    : QDialog(owner), m_thumbnail(std::move(thumbnail)) {
    setObjectName(QStringLiteral("PageChoiceDialog"));
    setWindowTitle(QStringLiteral("ページの選択"));

    auto *caption = new QLabel(QStringLiteral("開くページ(&P):"), this);
    caption->setObjectName(QStringLiteral("pagesLabel"));
    m_model = new PageListModel(pageCount, kThumbnailSide, this);
    m_pages = new QListView(this);
    m_pages->setObjectName(QStringLiteral("pagesList"));
    m_pages->setAccessibleName(QStringLiteral("ページ"));
    m_pages->setViewMode(QListView::IconMode);
    m_pages->setMovement(QListView::Static);
    m_pages->setResizeMode(QListView::Adjust);
    m_pages->setWrapping(true);
    // Every page takes the same room, so the view lays out a million pages without asking
    // each one its size.
    m_pages->setUniformItemSizes(true);
    m_pages->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pages->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pages->setIconSize(QSize(kThumbnailSide, kThumbnailSide));
    m_pages->setSpacing(8);
    m_pages->setModel(m_model);
    caption->setBuddy(m_pages);
    if (pageCount > 0) {
        m_pages->setCurrentIndex(m_model->index(0));
    }

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName(QStringLiteral("buttons"));
    QPushButton *ok = m_buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setText(QStringLiteral("OK"));
    ok->setDefault(true);
    ok->setEnabled(pageCount > 0);
    QPushButton *cancel = m_buttons->button(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setText(QStringLiteral("キャンセル"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &PageChoiceDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &PageChoiceDialog::reject);
    connect(m_pages, &QListView::doubleClicked, this, &PageChoiceDialog::accept);
    // OK follows the current page, the same index accept() reads, so the button is enabled only
    // when there is a page to return.
    connect(m_pages->selectionModel(), &QItemSelectionModel::currentChanged, ok,
            [ok](const QModelIndex &current) { ok->setEnabled(current.isValid()); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_buttons);
    // Room for about four pages by two: with a side of 128 this gives 712 by 442.
    resize(4 * (kThumbnailSide + 40) + 40, 2 * (kThumbnailSide + 48) + 90);
    m_pages->setFocus(Qt::OtherFocusReason);

    // Single shot at interval 0: a burst of scroll and resize events restarts the one timer, and a
    // single request runs once control is back in the event loop.
    m_thumbnailTimer.setSingleShot(true);
    m_thumbnailTimer.setInterval(0);
    connect(&m_thumbnailTimer, &QTimer::timeout, this, &PageChoiceDialog::requestThumbnails);
    connect(m_pages->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &PageChoiceDialog::scheduleThumbnails);
    // A row whose thumbnail the model let go must leave m_requested, or it would be skipped when
    // it comes into view again.
    connect(m_model, &PageListModel::thumbnailDropped, this,
            [this](int row) { m_requested.remove(row); });
}

void PageChoiceDialog::showEvent(QShowEvent *event) {
    QDialog::showEvent(event);
    // The pages' places are known before the first thumbnail is chosen by them.
    m_pages->doItemsLayout();
    scheduleThumbnails();
}

void PageChoiceDialog::resizeEvent(QResizeEvent *event) {
    QDialog::resizeEvent(event);
    scheduleThumbnails();
}

void PageChoiceDialog::scheduleThumbnails() {
    if (m_thumbnail) {
        m_thumbnailTimer.start();
    }
}

// Returns the rows whose place meets the viewport, in ascending order; empty when there are no
// pages, the viewport has no area or no probe hits a page.
QList<int> PageChoiceDialog::rowsInView() const {
    const QRect view = m_pages->viewport()->rect();
    const QModelIndex first = m_model->index(0);
    if (!first.isValid() || view.isEmpty()) {
        return {};
    }
    // Probe the view at half a page's steps for the rows under it, then keep exactly the
    // rows whose place meets the view.
    const QSize item = m_pages->visualRect(first).size().expandedTo(QSize(2, 2));
    // Start values outside the valid rows, so the first hit sets both ends and high stays -1
    // without one.
    int low = m_model->rowCount();
    int high = -1;
    const auto probe = [&](int x, int y) {
        const QModelIndex at = m_pages->indexAt(QPoint(x, y));
        if (at.isValid()) {
            low = std::min(low, at.row());
            high = std::max(high, at.row());
        }
    };
    // The item size was raised to at least 2, so each half step is at least 1 and the loops
    // advance. They run half a page past the edge and the probe is clamped to it: with a bottom of
    // 299 and a step of 50, y = 300 is probed at 299.
    for (int y = view.top(); y <= view.bottom() + item.height() / 2; y += item.height() / 2) {
        for (int x = view.left(); x <= view.right() + item.width() / 2; x += item.width() / 2) {
            probe(std::min(x, view.right()), std::min(y, view.bottom()));
        }
    }
    if (high < 0) {
        return {};
    }
    QList<int> rows;
    // With hits from row 10 to 21 among 200 pages, rows 0 to 85 are tested.
    const int last = std::min(high + kRowsAround, m_model->rowCount() - 1);
    for (int row = std::max(low - kRowsAround, 0); row <= last; ++row) {
        if (m_pages->visualRect(m_model->index(row)).intersects(view)) {
            rows.append(row);
        }
    }
    return rows;
}

void PageChoiceDialog::requestThumbnails() {
    // The timer can still fire while the dialog is hidden, for instance when a drawing finishes
    // after closing; no new work is started then.
    if (!isVisible() || !m_thumbnail) {
        return;
    }
    const QSize box(kThumbnailSide, kThumbnailSide);
    for (const int row : rowsInView()) {
        // Nothing is lost by stopping here: each finished drawing schedules another pass, which
        // looks at the view afresh and so passes over pages scrolled away meanwhile.
        if (m_drawing >= kThumbnailsAtOnce) {
            return;
        }
        if (m_requested.contains(row)) {
            continue;
        }
        // Marked before the drawing starts, so a pass made while it runs doesn't start the same
        // page again.
        m_requested.insert(row);
        ++m_drawing;
        // The watcher belongs to the dialog: a thumbnail finished after the dialog has gone
        // is let go with its worker, and the worker holds its own copy of the drawing.
        auto *watcher = new QFutureWatcher<QImage>(this);
        connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, row] {
            m_model->setThumbnail(row, watcher->result());
            watcher->deleteLater();
            --m_drawing;
            scheduleThumbnails();
        });
        // Set only after finished is connected, so even a drawing that ends at once is noticed.
        watcher->setFuture(
            QtConcurrent::run(QThreadPool::globalInstance(),
                              [draw = m_thumbnail, row, box] { return draw(row, box); }));
    }
}

// Reached from both OK and a double click. Without a current page the dialog stays open.
void PageChoiceDialog::accept() {
    const QModelIndex current = m_pages->currentIndex();
    if (!current.isValid()) {
        return;
    }
    // Stored before QDialog::accept(), which emits finished and ends exec().
    m_chosen = current.row();
    m_thumbnailTimer.stop();
    QDialog::accept();
}

void PageChoiceDialog::reject() {
    m_chosen.reset();
    m_thumbnailTimer.stop();
    QDialog::reject();
}

// The drawing function and both connections share the stop flag, so it lives as long as the last
// of them, including a worker's copy still running after the dialog is deleted.
PageChoiceDialog *PageChoiceDialog::forFile(const picture::PdfFile &file, QWidget *owner) {
    // A thumbnail still being drawn once the dialog has closed is stopped, so the page chosen
    // never waits for it.
    auto stop = std::make_shared<std::atomic_bool>(false);
    auto *dialog = new PageChoiceDialog(
        file.pageCount(),
        [file, stop](int index, const QSize &box) {
            return file.thumbnail(index, box, stop.get());
        },
        owner);
    const auto stopThumbnails = [stop] { stop->store(true); };
    connect(dialog, &QDialog::finished, dialog, stopThumbnails);
    // Covers a dialog deleted without having been closed through accept or reject. The lambda
    // holds only the flag, so it touches nothing of the dialog being destroyed.
    connect(dialog, &QObject::destroyed, stopThumbnails);
    return dialog;
}

// Blocks in exec() until the dialog closes. The result is read before the unique_ptr deletes the
// dialog, and is empty after Cancel.
std::optional<int> PageChoiceDialog::choosePage(const picture::PdfFile &file, QWidget *owner) {
    const std::unique_ptr<PageChoiceDialog> dialog(forFile(file, owner));
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->exec();
    return dialog->chosenPage();
}

} // namespace dialogs
