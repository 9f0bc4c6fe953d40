// SPDX-License-Identifier: GPL-3.0-or-later
// The one tile cache of every vector picture (metafiles, SVG, PDF): draws the visible part of
// the picture rendered at the device's own scale, within a pixel budget, and keeps the last
// render (with a margin around the part shown) so repaints and small moves at the same scale
// cost one image copy. Each view (the picture surface, the loupe) holds one for its document.
// In the background mode a view's GUI thread never renders: a draw whose render is not kept
// shows the last render (or the picture at 100 %) scaled and has the render made on the
// cache's own threads; a newer draw stops renders nobody will see.
#pragma once

#include "picture/PictureDocument.h"

#include <QImage>
#include <QMutex>
#include <QObject>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QThreadPool>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class QPainter;

namespace picture {

class VectorTileCache {
public:
    // Renders the picture scaled by (scaleX, scaleY) from its 100 % size, only the device
    // pixels `pixels` of that scaled picture; white where nothing is drawn.
    using Render = std::function<QImage(double scaleX, double scaleY, const QRect &pixels)>;
    // Told, on the thread that made the cache, that a render is in: the area of the target it
    // covers (as given to the draw that asked for it) is to be painted again.
    using Ready = std::function<void(const QRectF &area)>;

    VectorTileCache();
    ~VectorTileCache();
    VectorTileCache(const VectorTileCache &) = delete;
    VectorTileCache &operator=(const VectorTileCache &) = delete;

    // From now on a draw of a document (by its shared pointer) renders on the cache's threads
    // and calls ready when the render is in.
    void renderInBackground(Ready ready);
    // True while a render asked for is still being made.
    bool rendering() const;
    // False while what the last draw showed waits for its render (only its margin may).
    bool seenIsSharp() const;

    // Draws the part source (picture pixels of the picture whose 100 % rendering is natural)
    // into target (the painter's logical coordinates), rendering only what the painter's clip
    // and device show (and a margin of half that around it); at 100 % on a device of ratio 1
    // it draws natural itself. Beyond kMaxVectorRenderPixels the render is made coarser and
    // drawn enlarged.
    void draw(QPainter &painter, const QRectF &target, const QRectF &source, const QImage &natural,
              const Render &render) const;
    // The same for a document, rendered by its renderPart().
    void draw(QPainter &painter, const QRectF &target, const QRectF &source,
              const PictureDocument &document) const;
    // The same; in the background mode, without waiting for the render.
    void draw(QPainter &painter, const QRectF &target, const QRectF &source,
              const PictureDocumentPtr &document);

    // Forgets the kept render and stops any being made: the next draw is of another picture.
    void clear();

    // Draws as draw() does, rendering only what is seen and keeping nothing: for a document
    // drawn directly rather than through a view's cache.
    static void drawOnce(QPainter &painter, const QRectF &target, const QRectF &source,
                         const QImage &natural, const Render &render);
    // The same for a vector document: its 100 % image and its renderPart.
    static void drawOnce(QPainter &painter, const QRectF &target, const QRectF &source,
                         const PictureDocument &document);

private:
    struct Tile {
        double scaleX = 0;
        double scaleY = 0;
        QRect pixels;
        QImage image;
    };
    // What one draw needs: the scale rendered at and the device pixels of it that are seen.
    struct Plan {
        double toTargetX = 0;
        double toTargetY = 0;
        double scaleX = 0;
        double scaleY = 0;
        bool coarser = false;
        QRect pixels;
        QRect wanted; // pixels with the margin kept for small moves
    };
    // A render being made on the cache's threads.
    struct Request {
        double scaleX = 0;
        double scaleY = 0;
        QRect pixels;
        QRectF area; // the target's area it covers
        bool margin = false;
        quint64 generation = 0;
        std::shared_ptr<std::atomic_bool> stop;
    };
    // Empty when nothing is to be drawn; natural is drawn as it is when plan.scale is 1.
    static std::optional<Plan> plan(QPainter &painter, const QRectF &target, const QRectF &source,
                                    const QImage &natural, bool withMargin);
    static void drawTile(QPainter &painter, const QRectF &target, const QRectF &source,
                         const Tile &tile, const QRect &pixels, double toTargetX, double toTargetY,
                         bool smooth);
    // kept null: nothing is kept and no margin rendered.
    static void drawPart(QPainter &painter, const QRectF &target, const QRectF &source,
                         const QImage &natural, const Render &render, Tile *kept);
    // Shows what there is until the render is in: the picture at 100 %, then the last render,
    // both scaled.
    void drawStandIn(QPainter &painter, const QRectF &target, const QRectF &source,
                     const QImage &natural, const Plan &plan) const;
    void startRender(const PictureDocumentPtr &document, Request request);
    void renderFinished(const Request &request, const QImage &image,
                        const PictureDocumentPtr &document);
    void stopPending();

    mutable QMutex m_mutex;
    mutable Tile m_last;
    Ready m_ready;
    std::optional<Request> m_pending;
    QRect m_wanted;      // the pending render's pixels with their margin
    QRectF m_wantedArea; // and the target's area they cover
    quint64 m_generation = 0;
    QObject m_receiver; // where finished renders are handed back, on the cache's thread
    QThreadPool m_pool;
};

} // namespace picture
