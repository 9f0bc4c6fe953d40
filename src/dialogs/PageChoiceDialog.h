// SPDX-License-Identifier: GPL-3.0-or-later
// Lets the user pick one page of a many-page PDF by its thumbnail and number; OK or a double
// click opens it, Cancel changes nothing.
#pragma once

#include <QDialog>
#include <QImage>
#include <QList>
#include <QSize>
#include <QTimer>
#include <functional>
#include <optional>

class QDialogButtonBox;
class QListWidget;

namespace picture {
class PdfFile;
}

namespace dialogs {

class PageChoiceDialog : public QDialog {
    Q_OBJECT
public:
    // Draws page index (0 for the first) to fit within box; a null image leaves it blank.
    using Thumbnail = std::function<QImage(int index, const QSize &box)>;

    static constexpr int kThumbnailSide = 128;

    PageChoiceDialog(int pageCount, Thumbnail thumbnail, QWidget *owner);

    // The page chosen with OK or a double click (0 for the first); nothing before that, or
    // after Cancel.
    std::optional<int> chosenPage() const { return m_chosen; }

    // Shows the dialog modal over owner for the pages of file and returns the page chosen.
    static std::optional<int> choosePage(const picture::PdfFile &file, QWidget *owner);

    void accept() override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Thumbnails are drawn one at a time from the event loop, and only for the pages in view,
    // so a long file opens at once and keeps only what the user has seen.
    void showNextThumbnail();
    void scheduleThumbnails();

    Thumbnail m_thumbnail;
    QListWidget *m_pages = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
    QTimer m_thumbnailTimer;
    QList<bool> m_drawn;
    std::optional<int> m_chosen;
};

} // namespace dialogs
