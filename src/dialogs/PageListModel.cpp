// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/PageListModel.h"

#include <QColor>
#include <QPainter>
#include <algorithm>

namespace dialogs {

namespace {

// A thumbnail on a square of the full icon size with a thin frame, so every page takes the
// same room and the grid does not move while thumbnails arrive.
QPixmap framedIcon(const QImage &thumbnail, int side) {
    QPixmap icon(side, side);
    icon.fill(Qt::transparent);
    QPainter painter(&icon);
    // The sides stop at side - 1 because a one-pixel pen draws the outline one pixel past the
    // rectangle on the right and at the bottom. With a side of 128 the blank card is 96 by 127 and
    // its outline still fits. Width and height are limited separately, so only an image that
    // already fits keeps its proportions.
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

// The blank card is painted once here and shared by every row without a thumbnail.
PageListModel::PageListModel(int pageCount, int thumbnailSide, QObject *parent)
    : QAbstractListModel(parent), m_pageCount(std::max(pageCount, 0)), m_side(thumbnailSide),
      m_blank(framedIcon(QImage(), thumbnailSide)) {}

int PageListModel::rowCount(const QModelIndex &parent) const {
    return parent.isValid() ? 0 : m_pageCount;
}

QVariant PageListModel::data(const QModelIndex &index, int role) const {
    if (!index.isValid() || index.row() >= m_pageCount) {
        return {};
    }
    const int row = index.row();
    switch (role) {
    case Qt::DisplayRole:
        return QString::number(row + 1);
    case Qt::AccessibleTextRole:
        return QStringLiteral("%1 ページ").arg(row + 1);
    case Qt::DecorationRole:
        return m_thumbnails.value(row, m_blank);
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignHCenter));
    default:
        return {};
    }
}

void PageListModel::setThumbnail(int row, const QImage &image) {
    if (row < 0 || row >= m_pageCount || image.isNull()) {
        return;
    }
    // A row joins the order once, however often it is redrawn, so the list and the hash hold the
    // same rows.
    if (!m_thumbnails.contains(row)) {
        m_drawnOrder.append(row);
    }
    m_thumbnails.insert(row, framedIcon(image, m_side));
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {Qt::DecorationRole});
    // One call adds at most one row, so dropping one is enough: the 513th pushes out the first,
    // never itself.
    if (m_drawnOrder.size() > kKeptThumbnails) {
        const int oldest = m_drawnOrder.takeFirst();
        m_thumbnails.remove(oldest);
        const QModelIndex dropped = index(oldest);
        emit dataChanged(dropped, dropped, {Qt::DecorationRole});
        // Sent after the removal, so a slot that asks hasThumbnail(oldest) already gets false.
        emit thumbnailDropped(oldest);
    }
}

} // namespace dialogs
