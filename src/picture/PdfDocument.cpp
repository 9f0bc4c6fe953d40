// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/PdfDocument.h"

#include "picture/RemoteDocuments.h"
#include "picture/RenderClient.h"
#include "picture/RenderProtocol.h"

namespace picture {

namespace {

using protocol::Answer;
using protocol::OpenKind;
using protocol::Reader;
using protocol::Request;
using protocol::Writer;

// Checks a PDF's first and last bytes here, then leaves the reading and drawing to the render
// process. PdfFile::open sends the bytes and keeps the id from the reply in a Private, which
// copies of the PdfFile share. pageSize and thumbnail ask about that object and wait for the
// reply, while page opens a drawing of its own from the kept bytes. Reply fields have to be read
// in the order they were sent, starting with the Answer.
constexpr qsizetype kHeaderWindow = 1024;
// The end marker need not come last: up to 1019 bytes may follow its five.
constexpr qsizetype kTrailerWindow = 1024;
// A thumbnail or a page size is small work: one that takes longer is given up.
constexpr int kThumbnailTimeoutMs = 10000;

// Callers that do not want the reason pass null.
void setRefused(std::optional<PictureRefused> *out, std::optional<PictureRefused> refused) {
    if (out) {
        *out = std::move(refused);
    }
}

} // namespace

// The file as the render process holds it, and its bytes to open it again there.
struct PdfFile::Private {
    Private(RenderClient &owner, RemoteObject opened) : client(owner), object(std::move(opened)) {}
    ~Private() { client.release(object); }
    Private(const Private &) = delete;
    Private &operator=(const Private &) = delete;

    // Held by reference and used in the destructor, so the client must outlive every copy of the
    // PdfFile.
    RenderClient &client;
    mutable RemoteObject object;
    int pages = 0;
};

bool looksLikePdf(QByteArrayView bytes) {
    // The minimum keeps first() in range for files shorter than the window. The marker is searched
    // for, so other bytes may come before it.
    return bytes.first(std::min(bytes.size(), kHeaderWindow)).indexOf("%PDF-") >= 0;
}

std::optional<PdfFile> PdfFile::open(const QByteArray &bytes,
                                     std::optional<PictureRefused> *refused,
                                     const std::atomic_bool *stop) {
    return open(RenderClient::shared(), bytes, refused, stop);
}

std::optional<PdfFile> PdfFile::open(RenderClient &client, const QByteArray &bytes,
                                     std::optional<PictureRefused> *refused,
                                     const std::atomic_bool *stop) {
    // Cleared first, so that a refusal left from an earlier call does not survive a success.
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
    Writer open{quint32(Request::Open)};
    open.u32(quint32(OpenKind::PdfFile)).bytes(bytes).i32(0).u32(0);
    const RenderClient::Reply reply =
        client.ask(open.message(), stop, RenderClient::kOpenTimeoutMs);
    if (!reply.answered()) {
        setRefused(refused, refusedForOutcome(reply.outcome));
        return std::nullopt;
    }
    Reader reader(reply.message);
    const Answer answer = Answer(reader.u32());
    if (answer == Answer::Refused) {
        // Read before complete() is asked, so that a garbled refusal is not passed on as the
        // reason.
        const PictureRefused why = reader.refused();
        setRefused(refused, reader.complete() ? why : refusedForOutcome(reply.outcome));
        return std::nullopt;
    }
    // Built before the checks below, so that returning from them releases the remote object
    // through ~Private. The id is read here because it precedes the page count in the reply.
    auto file = std::make_shared<Private>(
        client, RemoteObject{OpenKind::PdfFile, bytes, 0, reply.generation, reader.u32()});
    file->pages = reader.i32();
    // Refusing a count below 1 means that index 0 is valid for any opened file.
    if (answer != Answer::Done || !reader.complete() || file->pages < 1) {
        setRefused(refused, refusedForOutcome(RenderClient::Outcome::Failed));
        return std::nullopt;
    }
    return PdfFile(std::move(file));
}

int PdfFile::pageCount() const {
    return d->pages;
}

QSize PdfFile::pageSize(int index) const {
    if (index < 0 || index >= d->pages) {
        return QSize();
    }
    // The request is built from the id the client hands in, not from one fixed beforehand. No stop
    // flag is passed, so a caller cannot cut the wait short; the time limit does.
    const RenderClient::Reply reply = d->client.askAbout(
        d->object,
        [index](quint32 id) {
            return Writer(quint32(Request::PageSize)).u32(id).i32(index).message();
        },
        nullptr, kThumbnailTimeoutMs);
    if (!reply.answered()) {
        return QSize();
    }
    Reader reader(reply.message);
    if (Answer(reader.u32()) != Answer::Done) {
        return QSize();
    }
    const QSize size = reader.size();
    return reader.complete() ? size : QSize();
}

QImage PdfFile::thumbnail(int index, const QSize &box, const std::atomic_bool *stop) const {
    if (index < 0 || index >= d->pages || box.isEmpty()) {
        return QImage();
    }
    const RenderClient::Reply reply = d->client.askAbout(
        d->object,
        [index, box](quint32 id) {
            return Writer(quint32(Request::Thumbnail)).u32(id).i32(index).size(box).message();
        },
        stop, kThumbnailTimeoutMs);
    if (!reply.answered()) {
        return QImage();
    }
    Reader reader(reply.message);
    if (Answer(reader.u32()) != Answer::Done) {
        return QImage();
    }
    const QImage image = imageOfReply(reader, reply);
    // The size is checked again on this side: for a 160 x 160 box, a 160 x 200 reply becomes a
    // null image.
    return image.width() <= box.width() && image.height() <= box.height() ? image : QImage();
}

PictureDocumentPtr PdfFile::page(int index, std::optional<PictureRefused> *refused,
                                 const std::atomic_bool *stop) const {
    setRefused(refused, std::nullopt);
    if (index < 0 || index >= d->pages) {
        setRefused(refused,
                   PictureRefused{PictureRefusal::NotThisKind, QStringLiteral("no such page")});
        return nullptr;
    }
    // Passes the file's bytes rather than the id of the open object, so the page does not rely on
    // this PdfFile staying alive.
    return openRemoteDrawing(d->client, OpenKind::PdfPage, d->object.bytes, index, stop, refused);
}

} // namespace picture
