// SPDX-License-Identifier: GPL-3.0-or-later
// The pages of a many-page file as rows of a list: a row per page without building anything
// per page, each shown by its number and, once drawn, its thumbnail; a blank card before that.
#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPixmap>

namespace dialogs {

class PageListModel final : public QAbstractListModel {
    Q_OBJECT
public:
    // The most thumbnails kept; the ones drawn longest ago go first, back to their blank card.
    static constexpr int kKeptThumbnails = 512;

    PageListModel(int pageCount, int thumbnailSide, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;

    bool hasThumbnail(int row) const { return m_thumbnails.contains(row); }
    // Shows image for page row; a null image keeps the blank card.
    void setThumbnail(int row, const QImage &image);

signals:
    // The thumbnail of row was let go to keep the others; it is drawn again when next seen.
    void thumbnailDropped(int row);

private:
    int m_pageCount;
    int m_side;
    QPixmap m_blank;
    QHash<int, QPixmap> m_thumbnails;
    QList<int> m_drawnOrder;
};

} // namespace dialogs
