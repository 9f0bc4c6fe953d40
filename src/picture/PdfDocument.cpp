// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/PdfDocument.h"

#include "picture/PictureLimits.h"
#include "picture/RecordingPaintDevice.h"
#include "picture/VectorTileCache.h"

#include <QMutex>
#include <QPainter>
#include <QVariant>
#include <cmath>
#include <cstring>
#include <poppler-qt6.h>

namespace picture {

namespace {

constexpr double kPixelsPerInch = 96;
constexpr double kPointsPerInch = 72;
constexpr qsizetype kHeaderWindow = 1024;
constexpr qsizetype kTrailerWindow = 1024;

void ignorePopplerMessage(const QString &, const QVariant &) {}

void setRefused(std::optional<PictureRefused> *out, std::optional<PictureRefused> refused) {
    if (out) {
        *out = std::move(refused);
    }
}

} // namespace

// The Poppler document, shared by the file and its page documents; Poppler's calls on one
// document are made one at a time.
struct PdfFile::Private {
    std::unique_ptr<Poppler::Document> document;
    QMutex mutex;

    // The page's size at 100 %, in pixels (not rounded).
    QSizeF pageSize(const Poppler::Page &page) const {
        return page.pageSizeF() * (kPixelsPerInch / kPointsPerInch);
    }

    // The page scaled by (scaleX, scaleY) from 100 %, only `pixels`; null on failure or once
    // stop is set (Poppler asks between the page's drawing operations).
    QImage render(int index, double scaleX, double scaleY, const QRect &pixels,
                  const std::atomic_bool *stop = nullptr) {
        const QMutexLocker lock(&mutex);
        const std::unique_ptr<Poppler::Page> page = document->page(index);
        if (!page || (stop != nullptr && stop->load())) {
            return QImage();
        }
        const auto stopped = [](const QVariant &flag) {
            const auto *set = flag.value<const std::atomic_bool *>();
            return set != nullptr && set->load(std::memory_order_relaxed);
        };
        QImage image =
            page->renderToImage(kPixelsPerInch * scaleX, kPixelsPerInch * scaleY, pixels.x(),
                                pixels.y(), pixels.width(), pixels.height(), Poppler::Page::Rotate0,
                                nullptr, nullptr, stopped, QVariant::fromValue(stop));
        if (stop != nullptr && stop->load()) {
            return QImage();
        }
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

class PdfPageDocument final : public PictureDocument {
public:
    PdfPageDocument(std::shared_ptr<PdfFile::Private> file, int index, QImage image)
        : m_file(std::move(file)), m_index(index), m_image(std::move(image)),
          m_features(m_file->record(m_index, m_image.size())) {}

    const QImage &image() const override { return m_image; }
    bool isVector() const override { return true; }
    const VectorFeatures &vectorFeatures() const override { return m_features; }

    void draw(QPainter &painter, const QRectF &target, const QRectF &source) const override {
        VectorTileCache::drawOnce(painter, target, source, *this);
    }

    QImage renderPart(double scaleX, double scaleY, const QRect &pixels,
                      const std::atomic_bool *stop = nullptr) const override {
        return m_file->render(m_index, scaleX, scaleY, pixels, stop);
    }

private:
    std::shared_ptr<PdfFile::Private> m_file;
    int m_index;
    QImage m_image;
    VectorFeatures m_features; // recorded once, in the 100 % frame the image is drawn in
};

} // namespace

namespace {

// The page at 100 %, rendered in bands: Poppler holds its own copy of what it renders, so a
// page near the limit would otherwise take twice the limit at once.
QImage renderWholePage(PdfFile::Private &file, int index, const QSize &size, bool *outOfMemory) {
    constexpr qint64 kBandPixels = qint64(16) << 20;
    const int bandRows = int(std::max<qint64>(1, kBandPixels / size.width()));
    if (bandRows >= size.height()) {
        QImage image = file.render(index, 1, 1, QRect(QPoint(0, 0), size));
        return image.size() == size ? image : QImage();
    }
    QImage image(size, QImage::Format_RGB32);
    if (image.isNull()) {
        *outOfMemory = true;
        return image;
    }
    for (int top = 0; top < size.height(); top += bandRows) {
        const QRect band(0, top, size.width(), std::min(bandRows, size.height() - top));
        const QImage part = file.render(index, 1, 1, band);
        if (part.size() != band.size() || part.format() != image.format()) {
            return QImage();
        }
        for (int row = 0; row < band.height(); ++row) {
            std::memcpy(image.scanLine(top + row), part.constScanLine(row),
                        size_t(image.bytesPerLine()));
        }
    }
    return image;
}

} // namespace

bool looksLikePdf(QByteArrayView bytes) {
    return bytes.first(std::min(bytes.size(), kHeaderWindow)).indexOf("%PDF-") >= 0;
}

std::optional<PdfFile> PdfFile::open(const QByteArray &bytes,
                                     std::optional<PictureRefused> *refused) {
    setRefused(refused, std::nullopt);
    if (!looksLikePdf(bytes)) {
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
    file->document->setRenderHint(Poppler::Document::Antialiasing);
    file->document->setRenderHint(Poppler::Document::TextAntialiasing);
    file->document->setPaperColor(Qt::white);
    return PdfFile(std::move(file));
}

int PdfFile::pageCount() const {
    const QMutexLocker lock(&d->mutex);
    return d->document->numPages();
}

QSize PdfFile::pageSize(int index) const {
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
    if (!(size.width() >= 0.5 && size.height() >= 0.5 && size.width() < kLargest &&
          size.height() < kLargest)) {
        return QSize();
    }
    return QSize(int(std::round(size.width())), int(std::round(size.height())));
}

QImage PdfFile::thumbnail(int index, const QSize &box) const {
    const QSize full = pageSize(index);
    if (full.isEmpty() || box.isEmpty()) {
        return QImage();
    }
    const double scale =
        std::min(double(box.width()) / full.width(), double(box.height()) / full.height());
    const QRect pixels(0, 0, std::max(1, int(std::floor(full.width() * scale))),
                       std::max(1, int(std::floor(full.height() * scale))));
    return d->render(index, scale, scale, pixels);
}

PictureDocumentPtr PdfFile::page(int index, std::optional<PictureRefused> *refused) const {
    setRefused(refused, std::nullopt);
    if (index < 0 || index >= pageCount()) {
        setRefused(refused,
                   PictureRefused{PictureRefusal::NotThisKind, QStringLiteral("no such page")});
        return nullptr;
    }
    QSizeF exact;
    {
        const QMutexLocker lock(&d->mutex);
        const std::unique_ptr<Poppler::Page> page = d->document->page(index);
        exact = page ? d->pageSize(*page) : QSizeF();
    }
    if (!(exact.width() >= 0.5 && exact.height() >= 0.5)) {
        setRefused(refused,
                   PictureRefused{PictureRefusal::Malformed, QStringLiteral("damaged page")});
        return nullptr;
    }
    if (!isVectorPictureSizeAllowed(std::round(exact.width()), std::round(exact.height()))) {
        setRefused(refused, refusedAsTooLarge());
        return nullptr;
    }
    const QSize size(int(std::round(exact.width())), int(std::round(exact.height())));
    bool outOfMemory = false;
    QImage image = renderWholePage(*d, index, size, &outOfMemory);
    if (outOfMemory) {
        setRefused(refused, refusedAsTooLarge());
        return nullptr;
    }
    if (image.isNull()) {
        setRefused(refused,
                   PictureRefused{PictureRefusal::Malformed, QStringLiteral("damaged page")});
        return nullptr;
    }
    return std::make_shared<PdfPageDocument>(d, index, std::move(image));
}

} // namespace picture
