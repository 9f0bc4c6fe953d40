// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/RenderServer.h"

#include "picture/PictureLimits.h"
#include "picture/PictureLoader.h"
#include "picture/RenderChannel.h"
#include "picture/RenderProtocol.h"
#include "render/PdfPages.h"
#include "render/SvgDrawing.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <utility>
#include <variant>

namespace render {

namespace {

using picture::PictureRefused;
using picture::SharedImage;
using picture::protocol::Answer;
using picture::protocol::OpenKind;
using picture::protocol::Reader;
using picture::protocol::Request;
using picture::protocol::Writer;

// What one answer holds: its message and the pixels beside it.
struct Reply {
    // Left empty when the request gets no answer at all, as Release does; serve then sends nothing
    // back.
    QByteArray message;
    // Set only beside a Done message that ends with this buffer's layout, so message and pixels
    // have to travel together.
    std::optional<SharedImage> pixels;
};

Reply refusedWith(const PictureRefused &why) {
    return Reply{Writer(quint32(Answer::Refused)).refused(why).message(), std::nullopt};
}

// The answer to a request that cannot be carried out and has no refusal to give, such as an
// incomplete message or an unknown id. Unlike an empty Reply, it is sent.
Reply nothing() {
    return Reply{Writer(quint32(Answer::Nothing)).message(), std::nullopt};
}

// The image copied into a shared buffer, row by row; none when memory runs short.
std::optional<SharedImage> shared(const QImage &image) {
    std::optional<SharedImage> copy = picture::createSharedImage(image.size(), image.format());
    if (!copy) {
        return std::nullopt;
    }
    // Four bytes a pixel, so the image must be in a 32-bit format: a row 100 pixels wide copies
    // 400 bytes. Going by rows lets the two images differ in bytes per line.
    const size_t rowBytes = size_t(image.width()) * 4;
    for (int row = 0; row < image.height(); ++row) {
        std::memcpy(copy->image.scanLine(row), image.constScanLine(row), rowBytes);
    }
    return copy;
}

// Turns one request message into one Reply and keeps what Open loaded in m_held, under the id it
// answered with. Later requests name that id until Release drops it. serve and serveInProcess both
// run on this class and differ only in how they pass the reply on.
class Server {
public:
    explicit Server(bool inProcess = false) : m_inProcess(inProcess) {}

    Reply handle(const QByteArray &message) {
        Reader reader(message);
        const quint32 code = reader.u32();
        switch (Request(code)) {
        case Request::Open:
            return open(reader);
        case Request::Render:
            return renderPart(reader);
        case Request::PageSize:
            return pageSize(reader);
        case Request::Thumbnail:
            return thumbnail(reader);
        case Request::DecodeRaster:
            return decodeRaster(reader);
        case Request::Release:
            // Erasing an unknown id does nothing, so a second Release of the same id is harmless.
            // The sender must not wait for an answer.
            m_held.erase(reader.u32());
            return Reply{};
        case Request::Crash:
        case Request::Hang:
#ifdef QUORVANE_RENDER_TEST_REQUESTS
            if (Request(code) == Request::Crash) {
                // Served in process, an abort would end the whole program, so Crash is answered
                // with Nothing there.
                if (m_inProcess) {
                    break;
                }
                std::abort();
            }
            for (;;) {
                std::this_thread::sleep_for(std::chrono::hours(1));
            }
#endif
            break;
        }
        // Codes that match no case end up here too, as the switch has no default.
        return nothing();
    }

private:
    using Held = std::variant<VectorDrawingPtr, PdfPages>;

    // Loads a document and keeps it under a new id. A PDF file answers with id and page count; an
    // SVG or a single PDF page answers with id, size and features, followed by the image's layout
    // when withImage is set. All fields are read before any is judged, so an incomplete message is
    // turned away before its bytes are parsed.
    Reply open(Reader &reader) {
        const OpenKind kind = OpenKind(reader.u32());
        const QByteArray bytes = reader.bytes();
        const int page = reader.i32();
        const bool withImage = reader.u32() != 0;
        if (!reader.complete()) {
            return nothing();
        }
        std::optional<PictureRefused> why;
        if (kind == OpenKind::PdfFile) {
            std::optional<PdfPages> file = PdfPages::open(bytes, &why);
            if (!file) {
                return refusedWith(why.value_or(PictureRefused{}));
            }
            // Read before the move below, which leaves *file without its content.
            const int pages = file->pageCount();
            const quint32 id = keep(std::move(*file));
            return Reply{Writer(quint32(Answer::Done)).u32(id).i32(pages).message(), std::nullopt};
        }
        VectorDrawingPtr drawing;
        if (kind == OpenKind::Svg) {
            drawing = loadSvgDrawing(bytes, &why);
        } else if (kind == OpenKind::PdfPage) {
            // The opened file lasts only for this block; the drawing taken from it is what gets
            // kept.
            if (std::optional<PdfPages> file = PdfPages::open(bytes, &why)) {
                drawing = file->drawing(page, &why);
            }
        } else {
            return nothing();
        }
        if (!drawing) {
            return refusedWith(why.value_or(PictureRefused{}));
        }
        Writer answer{quint32(Answer::Done)};
        if (!withImage) {
            // The features are sent empty here and no layout follows, but the order of the fields
            // stays the same as with an image.
            answer.u32(keep(drawing)).size(drawing->size()).features({});
            return Reply{answer.message(), std::nullopt};
        }
        // The picture at 100 % is drawn straight into the buffer the program maps: one copy.
        std::optional<SharedImage> image =
            picture::createSharedImage(drawing->size(), QImage::Format_RGB32);
        // Stands in when no shared buffer could be made. renderNatural has to refuse this null
        // image, because image is dereferenced below without another check.
        QImage none;
        if (std::optional<PictureRefused> refused =
                renderNatural(*drawing, image ? image->image : none)) {
            return refusedWith(*refused);
        }
        // Kept only once the drawing has rendered, so a refused picture leaves nothing in m_held.
        answer.u32(keep(drawing)).size(drawing->size()).features(drawing->recordFeatures());
        picture::protocol::writeLayout(answer, image->layout);
        return Reply{answer.message(), std::move(image)};
    }

    Reply renderPart(Reader &reader) {
        const quint32 id = reader.u32();
        const double scaleX = reader.f64();
        const double scaleY = reader.f64();
        const QRect pixels = reader.rect();
        const VectorDrawingPtr drawing = drawingOf(id);
        // isfinite turns away NaN and infinity, which a damaged message could carry.
        const auto fits = [](double scale) {
            return std::isfinite(scale) && scale > 0 && scale <= picture::kMaxVectorScaledSide;
        };
        // The area is multiplied in 64 bits: 65536 by 65536 is 4294967296, which an int cannot
        // hold. isEmpty comes first and rules out zero and negative sides, whose product could
        // pass as a small area.
        if (!reader.complete() || !drawing || !fits(scaleX) || !fits(scaleY) || pixels.isEmpty() ||
            qint64(pixels.width()) * pixels.height() > picture::kMaxVectorRenderPixels) {
            return nothing();
        }
        std::optional<SharedImage> tile =
            picture::createSharedImage(pixels.size(), QImage::Format_RGB32);
        if (!tile || !drawing->renderInto(tile->image, scaleX, scaleY, pixels.topLeft())) {
            return nothing();
        }
        Writer answer{quint32(Answer::Done)};
        picture::protocol::writeLayout(answer, tile->layout);
        return Reply{answer.message(), std::move(tile)};
    }

    Reply pageSize(Reader &reader) {
        const quint32 id = reader.u32();
        const int index = reader.i32();
        const PdfPages *file = fileOf(id);
        if (!reader.complete() || file == nullptr) {
            return nothing();
        }
        return Reply{Writer(quint32(Answer::Done)).size(file->pageSize(index)).message(),
                     std::nullopt};
    }

    Reply thumbnail(Reader &reader) {
        const quint32 id = reader.u32();
        const int index = reader.i32();
        const QSize box = reader.size();
        const PdfPages *file = fileOf(id);
        if (!reader.complete() || file == nullptr || box.isEmpty() ||
            qint64(box.width()) * box.height() > picture::kMaxVectorRenderPixels) {
            return nothing();
        }
        const QImage image = file->thumbnail(index, box);
        std::optional<SharedImage> pixels = image.isNull() ? std::nullopt : shared(image);
        if (!pixels) {
            return nothing();
        }
        Writer answer{quint32(Answer::Done)};
        picture::protocol::writeLayout(answer, pixels->layout);
        return Reply{answer.message(), std::move(pixels)};
    }

    Reply decodeRaster(Reader &reader) {
        const QByteArray bytes = reader.bytes();
        const double limit = reader.f64();
        const double held = reader.f64();
        // Written as negations so that NaN, which fails every comparison, is refused as well. The
        // upper bound on held keeps its conversion to qint64 below within range.
        if (!reader.complete() || !(limit > 0) || !(held >= 0 && held < 1e15)) {
            return nothing();
        }
        // The decoder is offered the shared buffer itself; one that takes it (and a format
        // converted in place) leaves nothing to copy.
        std::optional<SharedImage> offered;
        // Handed over, so the decoder holds the only reference and writes in place.
        const auto target = [&offered](const QSize &size, QImage::Format format) {
            offered = picture::createSharedImage(size, format);
            return offered ? std::exchange(offered->image, QImage()) : QImage();
        };
        // The limit is capped while still a double, so even an infinite one becomes a valid
        // qint64.
        picture::PictureLoadResult result = picture::decodeEncodedRaster(
            bytes, qint64(std::min(limit, double(picture::kMaxDecodedPictureBytes))), nullptr,
            qint64(held), target);
        // Asked before ok(), so that a lack of room gets its own answer and not a refusal.
        if (result.needsRoom) {
            return Reply{Writer{quint32(Answer::NeedsRoom)}.message(), std::nullopt};
        }
        if (!result.ok()) {
            return refusedWith(PictureRefused{
                result.refusal.value_or(picture::PictureRefusal::Malformed), QString()});
        }
        std::optional<SharedImage> pixels;
        // Equal addresses mean the decoded pixels already lie in the shared buffer. The format is
        // then taken from the result, since a conversion in place may have changed it after the
        // layout was made.
        if (offered && result.image.constBits() == offered->buffer.constData()) {
            offered->layout.format = result.image.format();
            pixels = std::move(offered);
        } else {
            // An unused buffer is freed before shared makes another, so the two never take up
            // memory together.
            offered.reset();
            pixels = shared(result.image);
        }
        // The decoded picture is let go before its buffer is sealed.
        result = picture::PictureLoadResult();
        if (!pixels) {
            return refusedWith(picture::refusedAsTooLarge());
        }
        Writer answer{quint32(Answer::Done)};
        picture::protocol::writeLayout(answer, pixels->layout);
        return Reply{answer.message(), std::move(pixels)};
    }

    quint32 keep(Held held) {
        // Ids start at 1 and count up; a released one is not handed out again unless the counter
        // wraps.
        const quint32 id = ++m_lastId;
        m_held.emplace(id, std::move(held));
        return id;
    }

    // Null both for an unknown id and for one that holds a PDF file, so callers need a single
    // check.
    VectorDrawingPtr drawingOf(quint32 id) const {
        const auto found = m_held.find(id);
        if (found == m_held.end()) {
            return nullptr;
        }
        const VectorDrawingPtr *drawing = std::get_if<VectorDrawingPtr>(&found->second);
        return drawing != nullptr ? *drawing : nullptr;
    }

    // Points into m_held, so it is valid only until that id is released.
    const PdfPages *fileOf(quint32 id) const {
        const auto found = m_held.find(id);
        return found == m_held.end() ? nullptr : std::get_if<PdfPages>(&found->second);
    }

    std::map<quint32, Held> m_held;
    quint32 m_lastId = 0;
    const bool m_inProcess;
};

} // namespace

// Answers requests one at a time, in the order they arrive. Returns 0 once readMessage yields no
// more and 1 when an answer cannot be written.
int serve(int socket) {
    Server server;
    while (const std::optional<QByteArray> request = picture::renderside::readMessage(socket)) {
        Reply reply = server.handle(*request);
        if (reply.message.isEmpty()) {
            continue; // a request answered by nothing
        }
        // The buffer is sealed before it goes, so the program maps pixels nobody can change;
        // this process's own mapping goes with the seal.
        if (reply.pixels) {
            reply.pixels->image = QImage();
        }
        // Replacing the whole reply drops the pixels too, so no layout is sent without its buffer.
        if (reply.pixels && !reply.pixels->buffer.seal()) {
            reply = nothing();
        }
        if (!picture::renderside::writeMessage(socket, reply.message,
                                               reply.pixels ? reply.pixels->buffer.fd() : -1)) {
            return 1;
        }
    }
    return 0;
}

// The returned function shares ownership of one Server, so ids from one call stay valid in the
// next, and in copies of the function.
picture::InProcessServer serveInProcess() {
    auto server = std::make_shared<Server>(true);
    return [server](const QByteArray &request) {
        // The first four bytes of a message are its length. A Release leaves the message empty,
        // hence the size check before slicing.
        Reply reply = server->handle(request);
        // Without its length, as the program reads an answer off its socket.
        picture::InProcessAnswer answer{
            reply.message.size() >= 4 ? reply.message.sliced(4) : QByteArray(), QImage()};
        if (reply.pixels) {
            // The image takes the buffer's memory over: nothing is copied.
            const picture::protocol::ImageLayout &layout = reply.pixels->layout;
            reply.pixels->image = QImage();
            answer.pixels = reply.pixels->buffer.takeImage(
                layout.size.width(), layout.size.height(), layout.bytesPerLine, layout.format);
            // Without pixels the layout in the message would describe nothing, so the answer
            // becomes Nothing.
            if (answer.pixels.isNull()) {
                answer.message = nothing().message.sliced(4);
            }
        }
        return answer;
    };
}

} // namespace render
