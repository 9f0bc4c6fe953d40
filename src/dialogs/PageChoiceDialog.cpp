// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/PageChoiceDialog.h"

#include "picture/PdfDocument.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace dialogs {

namespace {

// A thumbnail on a square of the full icon size with a thin frame, so every page takes the
// same room and the grid does not move while thumbnails arrive.
QPixmap framedIcon(const QImage &thumbnail) {
    const int side = PageChoiceDialog::kThumbnailSide;
    QPixmap icon(side, side);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    QRect page = thumbnail.isNull()
                     ? QRect(0, 0, side * 3 / 4, side - 1)
                     : QRect(QPoint(0, 0), thumbnail.size().boundedTo(QSize(side - 1, side - 1)));
    page.moveCenter(QPoint(side / 2, side / 2));
    painter.fillRect(page, Qt::white);
    if (!thumbnail.isNull()) {
        painter.drawImage(page, thumbnail);
    }
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(page);
    return icon;
}

} // namespace

PageChoiceDialog::PageChoiceDialog(int pageCount, Thumbnail thumbnail, QWidget *owner)
    : QDialog(owner), m_thumbnail(std::move(thumbnail)) {
    setObjectName(QStringLiteral("PageChoiceDialog"));
    setWindowTitle(QStringLiteral("ページの選択"));

    auto *caption = new QLabel(QStringLiteral("開くページ(&P):"), this);
    caption->setObjectName(QStringLiteral("pagesLabel"));
    m_pages = new QListWidget(this);
    m_pages->setObjectName(QStringLiteral("pagesList"));
    m_pages->setAccessibleName(QStringLiteral("ページ"));
    m_pages->setViewMode(QListView::IconMode);
    m_pages->setMovement(QListView::Static);
    m_pages->setResizeMode(QListView::Adjust);
    m_pages->setWrapping(true);
    m_pages->setUniformItemSizes(true);
    m_pages->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pages->setIconSize(QSize(kThumbnailSide, kThumbnailSide));
    m_pages->setSpacing(8);
    caption->setBuddy(m_pages);
    const QPixmap blank = framedIcon(QImage());
    for (int index = 0; index < pageCount; ++index) {
        auto *item = new QListWidgetItem(QIcon(blank), QString::number(index + 1), m_pages);
        item->setData(Qt::AccessibleTextRole, QStringLiteral("%1 ページ").arg(index + 1));
        item->setTextAlignment(Qt::AlignHCenter);
    }
    if (pageCount > 0) {
        m_pages->setCurrentRow(0);
    }

    m_buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_buttons->setObjectName(QStringLiteral("buttons"));
    QPushButton *ok = m_buttons->button(QDialogButtonBox::Ok);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setText(QStringLiteral("OK"));
    ok->setDefault(true);
    QPushButton *cancel = m_buttons->button(QDialogButtonBox::Cancel);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    cancel->setText(QStringLiteral("キャンセル"));
    connect(m_buttons, &QDialogButtonBox::accepted, this, &PageChoiceDialog::accept);
    connect(m_buttons, &QDialogButtonBox::rejected, this, &PageChoiceDialog::reject);
    connect(m_pages, &QListWidget::itemDoubleClicked, this, &PageChoiceDialog::accept);
    connect(m_pages, &QListWidget::currentRowChanged, ok,
            [ok](int row) { ok->setEnabled(row >= 0); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addWidget(m_pages, 1);
    layout->addWidget(m_buttons);
    resize(4 * (kThumbnailSide + 40) + 40, 2 * (kThumbnailSide + 48) + 90);
    m_pages->setFocus(Qt::OtherFocusReason);

    m_drawn = QList<bool>(std::max(pageCount, 0), false);
    m_thumbnailTimer.setInterval(0);
    connect(&m_thumbnailTimer, &QTimer::timeout, this, &PageChoiceDialog::showNextThumbnail);
    connect(m_pages->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &PageChoiceDialog::scheduleThumbnails);
    scheduleThumbnails();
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
    if (m_thumbnail && m_drawn.contains(false)) {
        m_thumbnailTimer.start();
    }
}

void PageChoiceDialog::showNextThumbnail() {
    if (!isVisible()) {
        m_thumbnailTimer.stop();
        return;
    }
    const QRect view = m_pages->viewport()->rect();
    for (int index = 0; index < m_drawn.size(); ++index) {
        if (m_drawn[index] || !m_pages->visualItemRect(m_pages->item(index)).intersects(view)) {
            continue;
        }
        m_drawn[index] = true;
        const QImage image = m_thumbnail(index, QSize(kThumbnailSide, kThumbnailSide));
        if (!image.isNull()) {
            m_pages->item(index)->setIcon(QIcon(framedIcon(image)));
        }
        return;
    }
    m_thumbnailTimer.stop();
}

void PageChoiceDialog::accept() {
    const int row = m_pages->currentRow();
    if (row < 0) {
        return;
    }
    m_chosen = row;
    m_thumbnailTimer.stop();
    QDialog::accept();
}

void PageChoiceDialog::reject() {
    m_chosen.reset();
    m_thumbnailTimer.stop();
    QDialog::reject();
}

std::optional<int> PageChoiceDialog::choosePage(const picture::PdfFile &file, QWidget *owner) {
    PageChoiceDialog dialog(
        file.pageCount(),
        [&file](int index, const QSize &box) { return file.thumbnail(index, box); }, owner);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.exec();
    return dialog.chosenPage();
}

} // namespace dialogs
