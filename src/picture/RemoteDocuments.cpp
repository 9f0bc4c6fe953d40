// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/RemoteDocuments.h"

#include "picture/VectorTileCache.h"

namespace picture {

namespace {

using protocol::Answer;
using protocol::Reader;
using protocol::Request;
using protocol::Writer;

// Keeps a reference to the client, so the client must outlive the document. After construction
// only m_object changes, when a render has to open the drawing again.
class RemoteVectorDocument final : public PictureDocument {
public:
    RemoteVectorDocument(RenderClient &client, RemoteObject object, QImage image,
                         VectorFeatures features)
        : m_client(client), m_object(std::move(object)), m_image(std::move(image)),
          m_features(std::move(features)) {}
    // Only queues the id for the next request, so destroying a document does not wait for a render
    // under way.
    ~RemoteVectorDocument() override { m_client.release(m_object); }

    const QImage &image() const override { return m_image; }
    bool isVector() const override { return true; }
    const VectorFeatures &vectorFeatures() const override { return m_features; }

    void draw(QPainter &painter, const QRectF &target, const QRectF &source) const override {
        VectorTileCache::drawOnce(painter, target, source, *this);
    }

    // Asked of the process; a part it could not draw (it died or took too long) is null, the
    // view keeps what it shows, and the next part asked for is tried afresh.
    QImage renderPart(double scaleX, double scaleY, const QRect &pixels,
                      const std::atomic_bool *stop = nullptr) const override {
        if (pixels.isEmpty()) {
            return QImage();
        }
        // Blocks until the answer, a stop or the time limit. The id is handed in by askAbout
        // because the drawing may have to be opened again first, which gives it a new one.
        const RenderClient::Reply reply = m_client.askAbout(
            m_object,
            [&](quint32 id) {
                return Writer(quint32(Request::Render))
                    .u32(id)
                    .f64(scaleX)
                    .f64(scaleY)
                    .rect(pixels)
                    .message();
            },
            stop, m_client.renderTimeoutMs());
        if (!reply.answered()) {
            return QImage();
        }
        Reader reader(reply.message);
        if (Answer(reader.u32()) != Answer::Done) {
            return QImage();
        }
        // The tile must have exactly the size asked for: with 256 x 256 pixels asked, an answer of
        // 256 x 255 gives a null image.
        QImage tile = imageOfReply(reader, reply);
        return tile.size() == pixels.size() ? tile : QImage();
    }

private:
    RenderClient &m_client;
    // Mutable because renderPart is const while askAbout writes a new id and generation here,
    // under the client's request mutex.
    mutable RemoteObject m_object; // its place in the process, kept by the client
    QImage m_image;
    VectorFeatures m_features;
};

// out may be null when the caller does not want the reason; std::nullopt clears what an earlier
// call left there.
void setRefused(std::optional<PictureRefused> *out, std::optional<PictureRefused> refused) {
    if (out) {
        *out = std::move(refused);
    }
}

} // namespace

// Both results are Malformed and differ only in their text. Anything but Stopped counts as a
// failure, even Answered, which callers pass when a refusal could not be read whole.
PictureRefused refusedForOutcome(RenderClient::Outcome outcome) {
    return outcome == RenderClient::Outcome::Stopped
               ? PictureRefused{PictureRefusal::Malformed, QStringLiteral("stopped")}
               : PictureRefused{PictureRefusal::Malformed,
                                QStringLiteral("the render process failed")};
}

QImage imageOfReply(Reader &reader, const RenderClient::Reply &reply) {
    // Callers take the fields before the layout first, as the reader only moves forward. The
    // pixels are not touched unless the whole answer was read.
    const protocol::ImageLayout layout = protocol::readLayout(reader);
    if (!reader.complete()) {
        return QImage();
    }
    return reply.pixels.as(layout);
}

PictureDocumentPtr openRemoteDrawing(RenderClient &client, protocol::OpenKind kind,
                                     const QByteArray &bytes, int page,
                                     const std::atomic_bool *stop,
                                     std::optional<PictureRefused> *refused) {
    setRefused(refused, std::nullopt);
    RemoteObject object{kind, bytes, page, 0, 0};
    Writer open{quint32(Request::Open)};
    // The last value is 1 here, where features and image are read from the answer; askAbout sends
    // 0 when reopening and reads only the id.
    open.u32(quint32(kind)).bytes(bytes).i32(page).u32(1);
    const RenderClient::Reply reply =
        client.ask(open.message(), stop, RenderClient::kOpenTimeoutMs);
    if (!reply.answered()) {
        setRefused(refused, refusedForOutcome(reply.outcome));
        return nullptr;
    }
    Reader reader(reply.message);
    const Answer answer = Answer(reader.u32());
    if (answer == Answer::Refused) {
        const PictureRefused why = reader.refused();
        setRefused(refused, reader.complete() ? why : refusedForOutcome(reply.outcome));
        return nullptr;
    }
    object.id = reader.u32();
    // Set before the failure path below, because release ignores an object whose generation is 0.
    object.generation = reply.generation;
    const QSize size = reader.size();
    VectorFeatures features = reader.features();
    QImage image = answer == Answer::Done ? imageOfReply(reader, reply) : QImage();
    // An answer other than Done also ends here, its image being null.
    if (image.isNull() || image.size() != size) {
        client.release(object);
        setRefused(refused, refusedForOutcome(RenderClient::Outcome::Failed));
        return nullptr;
    }
    return std::make_shared<RemoteVectorDocument>(client, std::move(object), std::move(image),
                                                  std::move(features));
}

QImage decodeRemoteRaster(RenderClient &client, const QByteArray &bytes, qint64 limitBytes,
                          qint64 heldBytes, const std::atomic_bool *stop,
                          std::optional<PictureRefused> *refused, bool *needsRoom) {
    setRefused(refused, std::nullopt);
    *needsRoom = false;
    Writer decode{quint32(Request::DecodeRaster)};
    // The byte counts travel as doubles, which hold whole numbers exactly up to 2^53.
    decode.bytes(bytes).f64(double(limitBytes)).f64(double(heldBytes));
    const RenderClient::Reply reply =
        client.ask(decode.message(), stop, RenderClient::kOpenTimeoutMs);
    if (!reply.answered()) {
        setRefused(refused, refusedForOutcome(reply.outcome));
        return QImage();
    }
    Reader reader(reply.message);
    const Answer answer = Answer(reader.u32());
    if (answer == Answer::Refused) {
        const PictureRefused why = reader.refused();
        setRefused(refused, reader.complete() ? why : refusedForOutcome(reply.outcome));
        return QImage();
    }
    // refused stays empty here, so the caller can tell a picture that needs room from one that was
    // turned down.
    if (answer == Answer::NeedsRoom && reader.complete()) {
        *needsRoom = true;
        return QImage();
    }
    QImage image = answer == Answer::Done ? imageOfReply(reader, reply) : QImage();
    if (image.isNull()) {
        setRefused(refused, refusedForOutcome(RenderClient::Outcome::Failed));
    }
    return image;
}

} // namespace picture
