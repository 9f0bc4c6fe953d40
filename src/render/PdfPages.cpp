// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/PdfPages.h"

#include "picture/PdfDocument.h"
#include "picture/PictureLimits.h"
#include "render/RecordingPaintDevice.h"

#include <QMutex>
#include <QPainter>
#include <QVariant>
#include <cmath>
#include <cstring>
#include <poppler-qt6.h>

namespace render {

using picture::PictureDocumentPtr;
using picture::PictureRefusal;
using picture::PictureRefused;
using picture::VectorFeatures;

namespace {

constexpr double kPixelsPerInch = 96;
constexpr double kPointsPerInch = 72;
constexpr qsizetype kHeaderWindow = 1024;
// The end marker is looked for in this many last bytes, which tolerates some trailing data. open()
// takes the smaller of this and the file size, because last() must not be asked for more bytes
// than there are.
constexpr qsizetype kTrailerWindow = 1024;

void ignorePopplerMessage(const QString &, const QVariant &) {}

// Callers may pass null when they do not want the reason. The public calls first clear the value
// with nullopt, so an old refusal cannot survive a success.
void setRefused(std::optional<PictureRefused> *out, std::optional<PictureRefused> refused) {
    if (out) {
        *out = std::move(refused);
    }
}

} // namespace

// The Poppler document, shared by the file and its page documents; Poppler's calls on one
// document are made one at a time.
struct PdfPages::Private {
    std::unique_ptr<Poppler::Document> document;
    // Not recursive: render() and record() lock it themselves and must be called without it, while
    // pageSize() below does not lock and relies on its caller holding it.
    QMutex mutex;

    // The page's size at 100 %, in pixels (not rounded).
    QSizeF pageSize(const Poppler::Page &page) const {
        // A page of 612 by 792 points becomes 816 by 1056 pixels.
        return page.pageSizeF() * (kPixelsPerInch / kPointsPerInch);
    }

    // The page scaled by (scaleX, scaleY) from 100 %, only `pixels`; null on failure or once
    // stop is set (Poppler asks between the page's drawing operations).
    QImage render(int index, double scaleX, double scaleY, const QRect &pixels,
                  const std::atomic_bool *stop = nullptr) {
        const QMutexLocker lock(&mutex);
        const std::unique_ptr<Poppler::Page> page = document->page(index);
        // The flag is tested after the lock is obtained, so a request cancelled while waiting
        // behind another render ends here without drawing.
        if (!page || (stop != nullptr && stop->load())) {
            return QImage();
        }
        // Poppler hands the flag's address back in a QVariant. A null address, from a caller that
        // gave no flag, means the render is never stopped.
        const auto stopped = [](const QVariant &flag) {
            const auto *set = flag.value<const std::atomic_bool *>();
            return set != nullptr && set->load(std::memory_order_relaxed);
        };
        // The scale is expressed through the resolution, so a scale of 2 renders at 192 dpi, and
        // the rectangle is counted in pixels of the page at that resolution. The two null
        // arguments are the callbacks for partial updates, which are not wanted.
        QImage image =
            page->renderToImage(kPixelsPerInch * scaleX, kPixelsPerInch * scaleY, pixels.x(),
                                pixels.y(), pixels.width(), pixels.height(), Poppler::Page::Rotate0,
                                nullptr, nullptr, stopped, QVariant::fromValue(stop));
        // The flag may have been set during the render, so whatever came back is dropped rather
        // than passed off as a finished page.
        if (stop != nullptr && stop->load()) {
            return QImage();
        }
        // renderInto() compares the format and copies four bytes a pixel, so it depends on this
        // conversion.
        if (!image.isNull() && image.format() != QImage::Format_RGB32) {
            image.convertTo(QImage::Format_RGB32);
        }
        return image;
    }

    // What the page draws at 100 %, through Poppler's QPainter back-end; the raster back-end
    // stays the one pages are shown with.
    VectorFeatures record(int index, const QSize &size) {
        const QMutexLocker lock(&mutex);
        const std::unique_ptr<Poppler::Page> page = document->page(index);
        if (!page) {
            return {};
        }
        // The back-end is a setting of the shared document. It is switched and put back under the
        // same lock, so no other render can run with the wrong one.
        const Poppler::Document::RenderBackend shown = document->renderBackend();
        document->setRenderBackend(Poppler::Document::QPainterBackend);
        VectorFeatures features = recordDrawing(size, [&page](QPainter &painter) {
            page->renderToPainter(&painter, kPixelsPerInch, kPixelsPerInch);
        });
        document->setRenderBackend(shown);
        return features;
    }
};

namespace {

// Shares ownership of the open document with the PdfPages it came from, so it still works after
// that object is gone. The shared mutex also serialises it with other drawings of the same file.
class PdfPageDrawing final : public VectorDrawing {
public:
    PdfPageDrawing(std::shared_ptr<PdfPages::Private> file, int index, const QSize &size)
        : m_file(std::move(file)), m_index(index), m_size(size) {}

    QSize size() const override { return m_size; }

    // Rendered in bands: Poppler holds its own copy of what it renders, so a large part would
    // otherwise take twice its memory at once.
    bool renderInto(QImage &into, double scaleX, double scaleY, const QPoint &origin,
                    const std::atomic_bool *stop = nullptr) const override {
        // 16,777,216 pixels, or 64 MiB at four bytes each.
        constexpr qint64 kBandPixels = qint64(16) << 20;
        if (into.isNull() || into.format() != QImage::Format_RGB32) {
            return false;
        }
        // An image 4000 pixels wide gets bands of 4194 rows; at a height of 10000 the last band
        // has the remaining 1612. An image wider than a whole band still advances by one row, so
        // the loop ends.
        const int bandRows = int(std::clamp<qint64>(kBandPixels / into.width(), 1, into.height()));
        for (int top = 0; top < into.height(); top += bandRows) {
            const QRect band(origin.x(), origin.y() + top, into.width(),
                             std::min(bandRows, into.height() - top));
            // The lock is taken anew for every band, so other calls on the file can run in
            // between.
            const QImage part = m_file->render(m_index, scaleX, scaleY, band, stop);
            // A null image from a failed or stopped render fails this test too. Equal size and
            // format are what make the copy below stay within both images. On failure the bands
            // already copied remain in the target, so the caller must discard it.
            if (part.size() != band.size() || part.format() != into.format()) {
                return false;
            }
            // Copied by rows because the two images may pad their lines differently.
            for (int row = 0; row < band.height(); ++row) {
                std::memcpy(into.scanLine(top + row), part.constScanLine(row),
                            size_t(into.width()) * 4);
            }
        }
        return true;
    }

    VectorFeatures recordFeatures() const override { return m_file->record(m_index, m_size); }

private:
    std::shared_ptr<PdfPages::Private> m_file;
    int m_index;
    QSize m_size;
};

} // namespace

std::optional<PdfPages> PdfPages::open(const QByteArray &bytes,
                                       std::optional<PictureRefused> *refused) {
    // The checks run from cheap to costly, and the document is handed to Poppler after the header
    // and the end marker have passed.
    setRefused(refused, std::nullopt);
    if (!picture::looksLikePdf(bytes)) {
        setRefused(refused,
                   PictureRefused{PictureRefusal::NotThisKind, QStringLiteral("not a PDF file")});
        return std::nullopt;
    }
    // Poppler rebuilds a file cut short and shows what is left as if it were all.
    if (bytes.last(std::min(bytes.size(), kTrailerWindow)).indexOf("%%EOF") < 0) {
        setRefused(refused, PictureRefused{PictureRefusal::Malformed,
                                           QStringLiteral("cut short: no end-of-file marker")});
        return std::nullopt;
    }
    // Poppler's message handler is global to the process. A static initialiser installs it once,
    // even when several threads open files together.
    static const bool quiet = [] {
        Poppler::setDebugErrorFunction(ignorePopplerMessage, QVariant());
        return true;
    }();
    Q_UNUSED(quiet)
    auto file = std::make_shared<Private>();
    file->document = Poppler::Document::loadFromData(bytes);
    if (!file->document) {
        setRefused(refused, PictureRefused{PictureRefusal::Malformed, QStringLiteral("damaged")});
        return std::nullopt;
    }
    if (file->document->isLocked()) {
        setRefused(refused, PictureRefused{PictureRefusal::Malformed,
                                           QStringLiteral("locked by a password")});
        return std::nullopt;
    }
    if (file->document->numPages() < 1) {
        setRefused(refused, PictureRefused{PictureRefusal::Empty, QStringLiteral("no pages")});
        return std::nullopt;
    }
    // These settings need no lock, since nobody else holds the document yet.
    file->document->setRenderHint(Poppler::Document::Antialiasing);
    file->document->setRenderHint(Poppler::Document::TextAntialiasing);
    file->document->setPaperColor(Qt::white);
    return PdfPages(std::move(file));
}

int PdfPages::pageCount() const {
    const QMutexLocker lock(&d->mutex);
    return d->document->numPages();
}

QSize PdfPages::pageSize(int index) const {
    const QMutexLocker lock(&d->mutex);
    if (index < 0 || index >= d->document->numPages()) {
        return QSize();
    }
    const std::unique_ptr<Poppler::Page> page = d->document->page(index);
    if (!page) {
        return QSize();
    }
    // A hostile page may claim any size; only sizes an int holds are rounded.
    const QSizeF size = d->pageSize(*page);
    constexpr double kLargest = 1e8;
    // Written as a negated condition so that NaN, for which every comparison is false, is refused
    // as well. From 0.5 upwards a side rounds to at least 1, and anything below 1e8 fits an int.
    if (!(size.width() >= 0.5 && size.height() >= 0.5 && size.width() < kLargest &&
          size.height() < kLargest)) {
        return QSize();
    }
    return QSize(int(std::round(size.width())), int(std::round(size.height())));
}

QImage PdfPages::thumbnail(int index, const QSize &box) const {
    const QSize full = pageSize(index);
    if (full.isEmpty() || box.isEmpty()) {
        return QImage();
    }
    // The smaller ratio makes both sides fit. A 400 by 800 page in a 100 by 100 box has ratios
    // 0.25 and 0.125, giving 50 by 100. The ratio may exceed 1, so a small page is enlarged to the
    // box.
    const double scale =
        std::min(double(box.width()) / full.width(), double(box.height()) / full.height());
    // Rounding down stays within the box, and the minimum of 1 keeps a very narrow page from
    // losing a side.
    const QRect pixels(0, 0, std::max(1, int(std::floor(full.width() * scale))),
                       std::max(1, int(std::floor(full.height() * scale))));
    return d->render(index, scale, scale, pixels);
}

VectorDrawingPtr PdfPages::drawing(int index, std::optional<PictureRefused> *refused) const {
    setRefused(refused, std::nullopt);
    if (index < 0 || index >= pageCount()) {
        setRefused(refused,
                   PictureRefused{PictureRefusal::NotThisKind, QStringLiteral("no such page")});
        return nullptr;
    }
    // The exact size is read here instead of calling pageSize(), whose empty result would not tell
    // a damaged page from an oversized one.
    QSizeF exact;
    {
        const QMutexLocker lock(&d->mutex);
        const std::unique_ptr<Poppler::Page> page = d->document->page(index);
        exact = page ? d->pageSize(*page) : QSizeF();
    }
    // An unreadable page left the default QSizeF, whose sides are negative, and so fails here
    // along with NaN.
    if (!(exact.width() >= 0.5 && exact.height() >= 0.5)) {
        setRefused(refused,
                   PictureRefused{PictureRefusal::Malformed, QStringLiteral("damaged page")});
        return nullptr;
    }
    if (!picture::isVectorPictureSizeAllowed(std::round(exact.width()),
                                             std::round(exact.height()))) {
        setRefused(refused, picture::refusedAsTooLarge());
        return nullptr;
    }
    // Converted after the limit check, so sizes it refuses never reach the int casts.
    const QSize size(int(std::round(exact.width())), int(std::round(exact.height())));
    return std::make_shared<PdfPageDrawing>(d, index, size);
}

PictureDocumentPtr PdfPages::page(int index, std::optional<PictureRefused> *refused) const {
    // When this returns null, drawing() has already put the reason in refused.
    VectorDrawingPtr pageDrawing = drawing(index, refused);
    return pageDrawing ? documentOf(std::move(pageDrawing), refused) : nullptr;
}

} // namespace render
