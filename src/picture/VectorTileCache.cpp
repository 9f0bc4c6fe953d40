// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/VectorTileCache.h"

#include "picture/PictureLimits.h"

#include <QPaintDevice>
#include <QPainter>
#include <cmath>

namespace picture {

namespace {

// The device pixels of the picture at the given scale that cover part (picture pixels).
QRect pixelsCovering(const QRectF &part, double scaleX, double scaleY) {
    // The near edges round down and the far edges round up, so a pixel the part only touches is
    // still included. A part from x 10.5 to 20.25 at scale 1.5 spans 15.75 to 30.375 and gives
    // pixels 15 up to 31, a width of 16.
    const double left = std::floor(part.left() * scaleX);
    const double top = std::floor(part.top() * scaleY);
    const double right = std::ceil(part.right() * scaleX);
    const double bottom = std::ceil(part.bottom() * scaleY);
    return QRect(int(left), int(top), int(right - left), int(bottom - top));
}

} // namespace

namespace {
// Threads of a cache's own: a render of the view and, beside it, one being stopped.
constexpr int kRenderThreads = 2;
} // namespace

VectorTileCache::VectorTileCache() {
    m_pool.setMaxThreadCount(kRenderThreads);
}

VectorTileCache::~VectorTileCache() {
    // The flag is raised before the wait so that a running render can give up early and a queued
    // one returns at once. The jobs hold this and post to m_receiver, so the pool has to be idle
    // before the members go.
    stopPending();
    m_pool.waitForDone();
}

void VectorTileCache::renderInBackground(Ready ready) {
    // A non-empty m_ready is also the switch for the background mode: the shared-pointer draw()
    // tests it.
    m_ready = std::move(ready);
}

bool VectorTileCache::rendering() const {
    return m_pending.has_value();
}

bool VectorTileCache::seenIsSharp() const {
    // A margin request is started only after the render of the seen pixels has been stored in
    // m_last, so while it is pending the seen part is already sharp.
    return !m_pending || m_pending->margin;
}

void VectorTileCache::draw(QPainter &painter, const QRectF &target, const QRectF &source,
                           const QImage &natural, const Render &render) const {
    // The lock is held for the whole call, the render included, because drawPart() both reads
    // m_last and replaces it.
    const QMutexLocker lock(&m_mutex);
    drawPart(painter, target, source, natural, render, &m_last);
}

void VectorTileCache::draw(QPainter &painter, const QRectF &target, const QRectF &source,
                           const PictureDocument &document) const {
    draw(painter, target, source, document.image(),
         [&document](double scaleX, double scaleY, const QRect &pixels) {
             return document.renderPart(scaleX, scaleY, pixels);
         });
}

void VectorTileCache::draw(QPainter &painter, const QRectF &target, const QRectF &source,
                           const PictureDocumentPtr &document) {
    if (!document) {
        return;
    }
    if (!m_ready) {
        // Dereferencing picks the overload that takes a document by reference, which renders
        // before it returns.
        draw(painter, target, source, *document);
        return;
    }
    const QImage &natural = document->image();
    // The margin is planned here although the first render leaves it out; it is remembered in
    // m_wanted for the second one.
    const std::optional<Plan> seen = plan(painter, target, source, natural, true);
    if (!seen) {
        return;
    }
    if (seen->scaleX == 1 && seen->scaleY == 1) {
        painter.drawImage(target, natural, source);
        return;
    }
    {
        // This block ends before drawStandIn(), which locks the same non-recursive mutex; holding
        // it across that call would deadlock. The scales are compared exactly, as the same target,
        // source and device yield the same doubles again.
        const QMutexLocker lock(&m_mutex);
        if (m_last.scaleX == seen->scaleX && m_last.scaleY == seen->scaleY &&
            m_last.pixels.contains(seen->pixels)) {
            drawTile(painter, target, source, m_last, seen->pixels, seen->toTargetX,
                     seen->toTargetY, seen->coarser);
            return;
        }
    }
    drawStandIn(painter, target, source, natural, *seen);
    // A pending render that covers the seen pixels is left to finish. Starting over on each
    // repaint would stop it every time, and m_wanted still belongs to it.
    if (m_pending && m_pending->scaleX == seen->scaleX && m_pending->scaleY == seen->scaleY &&
        m_pending->pixels.contains(seen->pixels)) {
        return; // on its way
    }
    // What is seen first, at once; the margin for small moves once that is in.
    Request request;
    request.scaleX = seen->scaleX;
    request.scaleY = seen->scaleY;
    request.pixels = seen->pixels;
    // The pixel rectangle goes back to picture units by the scale and from there to the target.
    // With scale 2, toTargetX 2 and source.left() 100, pixel 220 is picture x 110 and lands 20 to
    // the right of target.left().
    request.area = QRectF(
        target.left() + (seen->pixels.left() / seen->scaleX - source.left()) * seen->toTargetX,
        target.top() + (seen->pixels.top() / seen->scaleY - source.top()) * seen->toTargetY,
        seen->pixels.width() / seen->scaleX * seen->toTargetX,
        seen->pixels.height() / seen->scaleY * seen->toTargetY);
    // Both are set before the render starts, since renderFinished() builds the margin request from
    // them.
    m_wanted = seen->wanted;
    m_wantedArea = QRectF(
        target.left() + (seen->wanted.left() / seen->scaleX - source.left()) * seen->toTargetX,
        target.top() + (seen->wanted.top() / seen->scaleY - source.top()) * seen->toTargetY,
        seen->wanted.width() / seen->scaleX * seen->toTargetX,
        seen->wanted.height() / seen->scaleY * seen->toTargetY);
    startRender(document, request);
}

void VectorTileCache::drawStandIn(QPainter &painter, const QRectF &target, const QRectF &source,
                                  const QImage &natural, const Plan &plan) const {
    const QRectF part(plan.pixels.left() / plan.scaleX, plan.pixels.top() / plan.scaleY,
                      plan.pixels.width() / plan.scaleX, plan.pixels.height() / plan.scaleY);
    // Rounding out to whole device pixels can carry the part slightly past the picture's edge,
    // where natural has nothing to show.
    const QRectF shown = part & QRectF(QPointF(0, 0), QSizeF(natural.size()));
    // Whole picture pixels around what is seen, so the scaled copy stays put as it moves.
    const QRectF whole = QRectF(QPointF(std::floor(shown.left()), std::floor(shown.top())),
                                QPointF(std::ceil(shown.right()), std::ceil(shown.bottom())));
    const auto toTarget = [&](const QRectF &picturePart) {
        return QRectF(target.left() + (picturePart.left() - source.left()) * plan.toTargetX,
                      target.top() + (picturePart.top() - source.top()) * plan.toTargetY,
                      picturePart.width() * plan.toTargetX, picturePart.height() * plan.toTargetY);
    };
    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The 100 % picture goes first because it covers all that is seen; the kept render is laid
    // over it where the two overlap.
    painter.drawImage(toTarget(whole), natural, whole);
    const QMutexLocker lock(&m_mutex);
    if (!m_last.image.isNull()) {
        // The kept render may have been made at another scale, so it is compared with the seen
        // part in picture units, using its own scale.
        const QRectF kept(m_last.pixels.left() / m_last.scaleX, m_last.pixels.top() / m_last.scaleY,
                          m_last.pixels.width() / m_last.scaleX,
                          m_last.pixels.height() / m_last.scaleY);
        // Only the kept pixels over what is seen: the kept render may be four times that.
        const QRectF over = kept & part;
        if (!over.isEmpty()) {
            // The source rectangle is in the kept image's own pixels, so the tile's origin is
            // subtracted. At a kept scale of 2 with pixels.left() 40, picture x 30 is scaled pixel
            // 60 and image column 20.
            const QRectF from((over.left() * m_last.scaleX) - m_last.pixels.left(),
                              (over.top() * m_last.scaleY) - m_last.pixels.top(),
                              over.width() * m_last.scaleX, over.height() * m_last.scaleY);
            painter.drawImage(toTarget(over), m_last.image, from);
        }
    }
    painter.restore();
}

void VectorTileCache::startRender(const PictureDocumentPtr &document, Request request) {
    stopPending();
    // The new number tells this render's result from that of a stopped one. The copies in
    // m_pending and in the job share one stop flag through the shared pointer, which is how
    // stopPending() reaches a running job.
    request.generation = ++m_generation;
    request.stop = std::make_shared<std::atomic_bool>(false);
    m_pending = request;
    // The job holds the document by its shared pointer, so the document outlives the render even
    // if the view lets go of it.
    m_pool.start([this, document, request] {
        // A job can be stopped while it still waits for a free thread.
        if (request.stop->load()) {
            return;
        }
        QImage image = document->renderPart(request.scaleX, request.scaleY, request.pixels,
                                            request.stop.get());
        // The queued call runs renderFinished() on the thread of m_receiver, so m_pending,
        // m_wanted and m_generation are not touched by the pool's threads and need no lock.
        QMetaObject::invokeMethod(
            &m_receiver,
            [this, request, image = std::move(image), document] {
                renderFinished(request, image, document);
            },
            Qt::QueuedConnection);
    });
}

void VectorTileCache::renderFinished(const Request &request, const QImage &image,
                                     const PictureDocumentPtr &document) {
    // Raising the stop flag cannot take back a result that is already queued, so the generation
    // decides whether it is still wanted.
    if (!m_pending || m_pending->generation != request.generation) {
        return; // stopped: a newer draw asked for another render
    }
    m_pending.reset();
    // An image of another size would not match the pixel rectangle that drawTile() relies on. The
    // earlier tile stays and m_ready is not called.
    if (image.size() != request.pixels.size()) {
        return;
    }
    {
        const QMutexLocker lock(&m_mutex);
        m_last = Tile{request.scaleX, request.scaleY, request.pixels, image};
    }
    // The margin flag keeps a margin render from asking for a further one. The two rectangles are
    // equal when plan() found no room for a margin, and then nothing more is rendered.
    if (!request.margin && m_wanted != request.pixels) {
        Request margin = request;
        margin.pixels = m_wanted;
        margin.area = m_wantedArea;
        margin.margin = true;
        // This comes before m_ready: a draw made from inside the callback may start a newer
        // render, which a later start here would stop.
        startRender(document, margin);
    }
    m_ready(request.area);
}

void VectorTileCache::stopPending() {
    // The job is told to stop but not waited for; with m_pending empty, renderFinished() ignores
    // whatever it still delivers.
    if (m_pending) {
        m_pending->stop->store(true);
        m_pending.reset();
    }
}

void VectorTileCache::clear() {
    // Stopping first means that no late result of the former picture is put into m_last. The empty
    // tile's pixels contain no planned rectangle, so the next draw cannot match it.
    stopPending();
    const QMutexLocker lock(&m_mutex);
    m_last = Tile{};
}

void VectorTileCache::drawOnce(QPainter &painter, const QRectF &target, const QRectF &source,
                               const QImage &natural, const Render &render) {
    drawPart(painter, target, source, natural, render, nullptr);
}

void VectorTileCache::drawOnce(QPainter &painter, const QRectF &target, const QRectF &source,
                               const PictureDocument &document) {
    drawOnce(painter, target, source, document.image(),
             [&document](double scaleX, double scaleY, const QRect &pixels) {
                 return document.renderPart(scaleX, scaleY, pixels);
             });
}

std::optional<VectorTileCache::Plan> VectorTileCache::plan(QPainter &painter, const QRectF &target,
                                                           const QRectF &source,
                                                           const QImage &natural, bool withMargin) {
    // Written as a negated test, this also turns away NaN sizes. The divisions below need a source
    // and a target larger than zero.
    if (!(source.width() > 0 && source.height() > 0 && target.width() > 0 && target.height() > 0) ||
        painter.device() == nullptr) {
        return std::nullopt;
    }
    Plan plan;
    plan.toTargetX = target.width() / source.width();
    plan.toTargetY = target.height() / source.height();
    const QTransform device = painter.deviceTransform();
    // The length of each transformed unit vector is the device scale along that axis, whatever the
    // rotation. Turned by 90 degrees at scale 2, m11 is 0 and m12 is 2, which gives 2.
    const double deviceX = std::hypot(device.m11(), device.m12());
    const double deviceY = std::hypot(device.m21(), device.m22());

    // Only what can be seen: the target within the painter's clip and its device (the
    // device's size times its pixel ratio: never less than its device pixels).
    QRectF visible = target;
    const QPaintDevice &paintDevice = *painter.device();
    const double ratio = std::max(1.0, paintDevice.devicePixelRatioF());
    const bool invertible = device.isInvertible();
    if (invertible) {
        visible &= device.inverted().mapRect(
            QRectF(0, 0, paintDevice.width() * ratio, paintDevice.height() * ratio));
    }
    if (painter.hasClipping()) {
        visible &= painter.clipBoundingRect();
    }
    // The visible rectangle moves from target to picture coordinates, the reverse of the mapping
    // used for drawing.
    QRectF part(source.left() + (visible.left() - target.left()) / plan.toTargetX,
                source.top() + (visible.top() - target.top()) / plan.toTargetY,
                visible.width() / plan.toTargetX, visible.height() / plan.toTargetY);
    part &= QRectF(QPointF(0, 0), QSizeF(natural.size()));
    if (!invertible || part.isEmpty()) {
        return std::nullopt;
    }

    // The scale is the enlargement into the target times that of the device: 100 picture pixels
    // drawn 300 wide on a device scale of 2 give 6.
    double scaleX = plan.toTargetX * deviceX;
    double scaleY = plan.toTargetY * deviceY;
    // Near-equal scales become exactly 1 because the callers test with ==. The plan's pixels stay
    // empty here, so a caller has to check the scale before using them.
    if (std::abs(scaleX - 1) < 1e-9 && std::abs(scaleY - 1) < 1e-9) {
        plan.scaleX = 1;
        plan.scaleY = 1;
        return plan;
    }
    // However small the source, the scaled picture's pixels stay well within an int.
    const double largestSide = std::max(natural.width(), natural.height());
    const double finest = kMaxVectorScaledSide / largestSide;
    const bool clamped = scaleX > finest || scaleY > finest;
    scaleX = std::min(scaleX, finest);
    scaleY = std::min(scaleY, finest);
    const double area = part.width() * scaleX * part.height() * scaleY;
    const bool overBudget = area > double(kMaxVectorRenderPixels);
    plan.coarser = clamped || overBudget;
    if (overBudget) {
        // The root is taken because the factor applies to both axes: at four times the budget each
        // scale is halved, leaving a quarter of the pixels.
        const double shrink = std::sqrt(double(kMaxVectorRenderPixels) / area);
        scaleX *= shrink;
        scaleY *= shrink;
    }
    plan.scaleX = scaleX;
    plan.scaleY = scaleY;
    plan.pixels = pixelsCovering(part, scaleX, scaleY);
    if (plan.pixels.isEmpty()) {
        return std::nullopt;
    }
    plan.wanted = plan.pixels;
    if (withMargin) {
        // A margin of half the part on every side, so the next small move of the loupe or the
        // view is drawn from this render.
        const QRect &pixels = plan.pixels;
        const QRect scaledPicture(0, 0, int(std::ceil(natural.width() * scaleX)),
                                  int(std::ceil(natural.height() * scaleY)));
        // Pixels of 200 x 100 at (300, 300) grow to 400 x 200 at (200, 250), four times the area,
        // before being cut to the picture. The final union guarantees that wanted contains pixels
        // despite any rounding, as drawing from the render requires.
        plan.wanted = pixels
                          .adjusted(-pixels.width() / 2, -pixels.height() / 2, pixels.width() / 2,
                                    pixels.height() / 2)
                          .intersected(scaledPicture)
                          .united(pixels);
        // The product is formed in 64 bits, and a margin over the budget is dropped whole rather
        // than trimmed.
        if (qint64(plan.wanted.width()) * plan.wanted.height() > kMaxVectorRenderPixels) {
            plan.wanted = pixels;
        }
    }
    return plan;
}

void VectorTileCache::drawTile(QPainter &painter, const QRectF &target, const QRectF &source,
                               const Tile &tile, const QRect &pixels, double toTargetX,
                               double toTargetY, bool smooth) {
    // The part's pixels of the tile, placed where they belong in the target.
    const QRectF covered(pixels.left() / tile.scaleX, pixels.top() / tile.scaleY,
                         pixels.width() / tile.scaleX, pixels.height() / tile.scaleY);
    const QRectF placed(target.left() + (covered.left() - source.left()) * toTargetX,
                        target.top() + (covered.top() - source.top()) * toTargetY,
                        covered.width() * toTargetX, covered.height() * toTargetY);
    painter.save();
    // The pixels were rounded outward, so the placed rectangle can stick out of the target by part
    // of a pixel; the clip cuts that off.
    painter.setClipRect(target, Qt::IntersectClip);
    // Smoothing is asked for only with a coarser render, which is enlarged. Otherwise the render
    // already has the device's scale, and filtering could only blur it.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    painter.drawImage(placed, tile.image, QRectF(pixels.translated(-tile.pixels.topLeft())));
    painter.restore();
}

void VectorTileCache::drawPart(QPainter &painter, const QRectF &target, const QRectF &source,
                               const QImage &natural, const Render &render, Tile *kept) {
    // Without a tile to keep, a margin would be wasted work, so the plan leaves it out.
    const std::optional<Plan> seen = plan(painter, target, source, natural, kept != nullptr);
    if (!seen) {
        return;
    }
    if (seen->scaleX == 1 && seen->scaleY == 1) {
        painter.drawImage(target, natural, source);
        return;
    }
    if (kept != nullptr && kept->scaleX == seen->scaleX && kept->scaleY == seen->scaleY &&
        kept->pixels.contains(seen->pixels)) {
        drawTile(painter, target, source, *kept, seen->pixels, seen->toTargetX, seen->toTargetY,
                 seen->coarser);
        return;
    }
    Tile tile{seen->scaleX, seen->scaleY, seen->wanted,
              render(seen->scaleX, seen->scaleY, seen->wanted)};
    // This also catches a null image, since wanted is never empty here. Nothing is drawn and the
    // tile kept so far survives.
    if (tile.image.size() != seen->wanted.size()) {
        return;
    }
    drawTile(painter, target, source, tile, seen->pixels, seen->toTargetX, seen->toTargetY,
             seen->coarser);
    // The tile is moved away only after it has been drawn.
    if (kept != nullptr) {
        *kept = std::move(tile);
    }
}

} // namespace picture
