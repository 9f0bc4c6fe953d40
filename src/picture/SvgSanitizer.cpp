// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/SvgSanitizer.h"

#include "picture/SvgUseColours.h"

#include <QBuffer>
#include <QImageReader>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <array>
#include <vector>
#include <zlib.h>

namespace picture {

namespace {

enum class Inflated { Ok, Damaged, TooLarge };

// Inflates one gzip member, refusing to grow past kMaxSvgTextBytes: a few kilobytes can claim
// gigabytes.
Inflated inflateGzip(QByteArrayView bytes, QByteArray *out) {
    z_stream stream{};
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) {
        return Inflated::Damaged;
    }
    std::array<char, 64 * 1024> chunk{};
    qsizetype consumed = 0;
    Inflated result = Inflated::Damaged;
    for (;;) {
        if (stream.avail_in == 0 && consumed < bytes.size()) {
            const qsizetype step = std::min<qsizetype>(bytes.size() - consumed, 1 << 20);
            stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data() + consumed));
            stream.avail_in = uInt(step);
            consumed += step;
        }
        stream.next_out = reinterpret_cast<Bytef *>(chunk.data());
        stream.avail_out = uInt(chunk.size());
        const int status = inflate(&stream, Z_NO_FLUSH);
        const qsizetype produced = qsizetype(chunk.size()) - qsizetype(stream.avail_out);
        if (out->size() + produced > kMaxSvgTextBytes) {
            result = Inflated::TooLarge;
            break;
        }
        out->append(chunk.data(), produced);
        if (status == Z_STREAM_END) {
            result = Inflated::Ok;
            break;
        }
        // Out of input before the end of the stream: the file was cut short.
        const bool stalled =
            status == Z_BUF_ERROR && stream.avail_in == 0 && consumed == bytes.size();
        if ((status != Z_OK && status != Z_BUF_ERROR) || stalled) {
            break;
        }
    }
    inflateEnd(&stream);
    return result;
}

QStringView localName(QStringView qualifiedName) {
    const qsizetype colon = qualifiedName.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? qualifiedName : qualifiedName.mid(colon + 1);
}

// An embedded picture that Qt SVG decodes as it does (the base64 text after the last
// "base64,") into a bitmap kind within the size limits. An embedded SVG would be drawn by a
// second renderer that does not pass through this copy.
bool isUsableEmbeddedImage(QStringView href) {
    if (!href.startsWith(QLatin1String("data:"))) {
        return false;
    }
    const qsizetype marker = href.lastIndexOf(QLatin1String("base64,"));
    if (marker < 0) {
        return false;
    }
    QByteArray data = QByteArray::fromBase64(href.mid(marker + 7).toLatin1());
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    static const std::array<QByteArray, 8> bitmapKinds = {"bmp", "gif", "jpeg", "jpg",
                                                          "png", "tif", "tiff", "webp"};
    const QByteArray format = reader.format();
    if (std::find(bitmapKinds.begin(), bitmapKinds.end(), format) == bitmapKinds.end()) {
        return false;
    }
    const QSize size = reader.size();
    return isVectorPictureSizeAllowed(size.width(), size.height());
}

// Whether Qt SVG would resolve this reference inside the file. An <image> loads any other
// value as a local file path (even "#name"); elsewhere only "#name" refers inside the file.
bool isInternalReference(QStringView element, QStringView value) {
    const QStringView href = value.trimmed();
    if (localName(element) == QLatin1String("image")) {
        return isUsableEmbeddedImage(href);
    }
    return href.startsWith(QLatin1Char('#'));
}

bool isAnimation(QStringView element) {
    return element == QLatin1String("animate") || element == QLatin1String("animateColor") ||
           element == QLatin1String("animateMotion") ||
           element == QLatin1String("animateTransform") || element == QLatin1String("set");
}

bool isHref(const QXmlStreamAttribute &attribute) {
    return localName(attribute.qualifiedName()) == QLatin1String("href");
}

// The copy's writing: what is written goes to the XML and into every recording open, so that
// content that <use> elements need in another colour can be written again after its end.
class CopyWriter {
public:
    explicit CopyWriter(QByteArray *xml) : m_writer(xml) {}

    void startDocument() { m_writer.writeStartDocument(); }
    void endDocument() { m_writer.writeEndDocument(); }

    void startElement(const QString &name, const QList<QPair<QString, QString>> &attributes) {
        write({Token::Start, name, attributes, {}});
    }
    void endElement() { write({Token::End, {}, {}, {}}); }
    void characters(const QString &text, bool cdata) {
        write({cdata ? Token::CData : Token::Text, {}, {}, text});
    }

    // Records the element about to be started, to its end.
    void beginRecording(const QString &id) { m_recordings.push_back({id, m_depth, {}}); }

    // Whether the element that just ended is the one the last recording began with, and its id.
    bool closesRecording() const {
        return !m_recordings.empty() && m_recordings.back().depth == m_depth;
    }
    QString closedId() const { return m_recordings.back().id; }

    // Writes the recording just closed again, once per copy, inside a <defs> of their own so
    // that nothing is drawn twice: under the copy's id and with its colour; the copies'
    // inner elements keep no id, which stays the original's.
    void writeCopies(const QList<UseColourPlan::Copy> &copies) {
        const Recording recording = std::move(m_recordings.back());
        m_recordings.pop_back();
        startElement(QStringLiteral("defs"), {});
        for (const UseColourPlan::Copy &copy : copies) {
            bool root = true;
            for (const Token &token : recording.tokens) {
                if (token.kind != Token::Start) {
                    write(token);
                    continue;
                }
                QList<QPair<QString, QString>> attributes;
                for (const auto &attribute : token.attributes) {
                    if (attribute.first == u"id" ||
                        (root && (attribute.first == u"color" || attribute.first == u"style"))) {
                        continue;
                    }
                    attributes.append(attribute);
                }
                if (root) {
                    attributes.append({QStringLiteral("id"), copy.id});
                    attributes.append({QStringLiteral("color"), copy.colour});
                    for (const auto &attribute : token.attributes) {
                        if (attribute.first == u"style") {
                            attributes.append(attribute);
                        }
                    }
                }
                write({Token::Start, token.name, attributes, {}});
                root = false;
            }
        }
        endElement();
    }

private:
    struct Token {
        enum Kind { Start, End, Text, CData } kind;
        QString name;
        QList<QPair<QString, QString>> attributes;
        QString text;
    };
    struct Recording {
        QString id;
        int depth;
        std::vector<Token> tokens;
    };

    void write(const Token &token) {
        switch (token.kind) {
        case Token::Start:
            m_writer.writeStartElement(token.name);
            for (const auto &attribute : token.attributes) {
                m_writer.writeAttribute(attribute.first, attribute.second);
            }
            ++m_depth;
            break;
        case Token::End:
            m_writer.writeEndElement();
            --m_depth;
            break;
        case Token::Text:
            m_writer.writeCharacters(token.text);
            break;
        case Token::CData:
            m_writer.writeCDATA(token.text);
            break;
        }
        for (Recording &recording : m_recordings) {
            recording.tokens.push_back(token);
        }
    }

    QXmlStreamWriter m_writer;
    std::vector<Recording> m_recordings;
    int m_depth = 0;
};

} // namespace

bool isGzip(QByteArrayView bytes) {
    return bytes.size() >= 2 && quint8(bytes[0]) == 0x1F && quint8(bytes[1]) == 0x8B;
}

SanitizedSvg sanitizeSvg(const QByteArray &bytes) {
    SanitizedSvg result;
    QByteArray inflated;
    if (isGzip(bytes)) {
        switch (inflateGzip(bytes, &inflated)) {
        case Inflated::Ok:
            break;
        case Inflated::TooLarge:
            result.refused = refusedAsTooLarge();
            return result;
        case Inflated::Damaged:
            result.refused =
                PictureRefused{PictureRefusal::Malformed, QStringLiteral("damaged compression")};
            return result;
        }
    }
    const QByteArray &source = isGzip(bytes) ? inflated : bytes;
    const UseColourPlan colours = planUseColours(source);
    QXmlStreamReader reader(source);
    // Names and namespace declarations are copied exactly as written.
    reader.setNamespaceProcessing(false);
    QByteArray xml;
    CopyWriter writer(&xml);
    writer.startDocument();
    int depth = 0;
    int uses = 0;
    bool sawRoot = false;
    while (!reader.atEnd() && !result.refused) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QStringView element = reader.qualifiedName();
            const QXmlStreamAttributes attributes = reader.attributes();
            if (depth == 0) {
                if (sawRoot || localName(element) != QLatin1String("svg")) {
                    result.refused = PictureRefused{PictureRefusal::NotThisKind,
                                                    QStringLiteral("not an SVG drawing")};
                    break;
                }
                sawRoot = true;
                result.width = attributes.value(QLatin1String("width")).toString();
                result.height = attributes.value(QLatin1String("height")).toString();
                result.viewBox = attributes.value(QLatin1String("viewBox")).toString();
                result.preserveAspectRatio =
                    attributes.value(QLatin1String("preserveAspectRatio")).toString();
            }
            // A chart is read off a still picture: Qt SVG plays animations by the clock, so
            // each re-render would show the drawing at another moment.
            if (isAnimation(localName(element))) {
                reader.skipCurrentElement();
                break;
            }
            // A picture whose reference goes outside the file is left out whole.
            if (localName(element) == QLatin1String("image") &&
                std::any_of(attributes.begin(), attributes.end(),
                            [&element](const QXmlStreamAttribute &attribute) {
                                return isHref(attribute) &&
                                       !isInternalReference(element, attribute.value());
                            })) {
                ++result.removedReferences;
                reader.skipCurrentElement();
                break;
            }
            ++depth;
            QList<QPair<QString, QString>> written;
            for (const QXmlStreamNamespaceDeclaration &declaration :
                 reader.namespaceDeclarations()) {
                written.append({declaration.prefix().isEmpty()
                                    ? QStringLiteral("xmlns")
                                    : QStringLiteral("xmlns:") + declaration.prefix().toString(),
                                declaration.namespaceUri().toString()});
            }
            // A <use> of content drawn in its colour refers to the copy in that colour.
            const QString colouredCopy = localName(element) == QLatin1String("use")
                                             ? colours.references.value(uses++)
                                             : QString();
            for (const QXmlStreamAttribute &attribute : attributes) {
                if (isHref(attribute) && !isInternalReference(element, attribute.value())) {
                    ++result.removedReferences;
                    continue;
                }
                written.append({attribute.qualifiedName().toString(),
                                isHref(attribute) && !colouredCopy.isEmpty()
                                    ? QLatin1Char('#') + colouredCopy
                                    : attribute.value().toString()});
            }
            const QString id = attributes.value(QLatin1String("id")).toString();
            if (!id.isEmpty() && colours.copies.contains(id)) {
                writer.beginRecording(id);
            }
            writer.startElement(element.toString(), written);
            break;
        }
        case QXmlStreamReader::EndElement:
            writer.endElement();
            --depth;
            if (writer.closesRecording()) {
                // The id is the one of the element that just ended.
                writer.writeCopies(colours.copies.value(writer.closedId()));
            }
            break;
        case QXmlStreamReader::Characters:
            if (depth > 0) {
                writer.characters(reader.text().toString(), reader.isCDATA());
            }
            break;
        default:
            // The DTD (its entities already expanded), comments, processing instructions
            // such as a style sheet link, and entities the reader could not resolve: an
            // external entity is a reference outside the file.
            break;
        }
    }
    if (!result.refused && (reader.hasError() || !sawRoot)) {
        result.refused = PictureRefused{PictureRefusal::Malformed, QStringLiteral("malformed XML")};
    }
    if (result.refused) {
        return result;
    }
    writer.endDocument();
    result.xml = std::move(xml);
    return result;
}

} // namespace picture
