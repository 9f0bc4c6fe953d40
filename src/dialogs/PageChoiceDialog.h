// SPDX-License-Identifier: GPL-3.0-or-later
// Lets the user pick one page of a many-page PDF by its thumbnail and number; OK or a double
// click opens it, Cancel changes nothing.
#pragma once

#include <QDialog>
#include <QImage>
#include <QSet>
#include <QSize>
#include <QTimer>
#include <functional>
#include <optional>

class QDialogButtonBox;
class QListView;

namespace picture {
class PdfFile;
}

namespace dialogs {

class PageListModel;

class PageChoiceDialog : public QDialog {
    Q_OBJECT
public:
    // Draws page index (0 for the first) to fit within box; a null image leaves it blank.
    // Called on worker threads, a few pages at a time, so it must not touch widgets.
    using Thumbnail = std::function<QImage(int index, const QSize &box)>;

    static constexpr int kThumbnailSide = 128;
    // Thumbnails drawn at once; the others wait until one is done.
    static constexpr int kThumbnailsAtOnce = 2;

    PageChoiceDialog(int pageCount, Thumbnail thumbnail, QWidget *owner);

    // The page chosen with OK or a double click (0 for the first); nothing before that, or
    // after Cancel.
    std::optional<int> chosenPage() const { return m_chosen; }

    // A dialog, not yet shown, for the pages of file; its thumbnails keep the file open.
    static PageChoiceDialog *forFile(const picture::PdfFile &file, QWidget *owner);

    // Shows the dialog modal over owner for the pages of file and returns the page chosen.
    static std::optional<int> choosePage(const picture::PdfFile &file, QWidget *owner);

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Thumbnails are drawn off the window's thread, a few at a time and only for the pages in
    // view, so a long file opens at once and a slow page never stops the keys.
    void requestThumbnails();
    void scheduleThumbnails();
    QList<int> rowsInView() const;

    Thumbnail m_thumbnail;
    PageListModel *m_model = nullptr;
    QListView *m_pages = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    QTimer m_thumbnailTimer;
    QSet<int> m_requested;
    int m_drawing = 0;
    std::optional<int> m_chosen;
};

} // namespace dialogs
