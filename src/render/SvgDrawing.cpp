// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/SvgDrawing.h"

#include "picture/PictureLimits.h"
#include "picture/SvgSanitizer.h"
#include "render/RecordingPaintDevice.h"

#include <QMutex>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>
#include <memory>
#include <optional>

namespace render {

using picture::PictureDocumentPtr;
using picture::PictureRefusal;
using picture::PictureRefused;
using picture::SanitizedSvg;
using picture::VectorFeatures;

namespace {

constexpr double kPixelsPerInch = 96;

// A length of the root element: pixels at 96 dpi, or a share of the viewport (relative).
struct RootLength {
    double pixels = 0;
    bool relative = false;
};

std::optional<RootLength> parseRootLength(const QString &text) {
    struct Unit {
        const char *suffix;
        double pixels;
    };
    // em and ex at the usual 16-pixel font: a root size has no font of its own to refer to.
    static const Unit units[] = {{"px", 1},
                                 {"pt", kPixelsPerInch / 72},
                                 {"pc", kPixelsPerInch / 6},
                                 {"mm", kPixelsPerInch / 25.4},
                                 {"cm", kPixelsPerInch / 2.54},
                                 {"in", kPixelsPerInch},
                                 {"em", 16},
                                 {"ex", 8}};
    QString number = text.trimmed();
    RootLength length;
    double factor = 1;
    if (number.endsWith(QLatin1Char('%'))) {
        length.relative = true;
        number.chop(1);
    } else {
        for (const Unit &unit : units) {
            if (number.endsWith(QLatin1String(unit.suffix), Qt::CaseInsensitive)) {
                factor = unit.pixels;
                number.chop(2);
                break;
            }
        }
    }
    bool ok = false;
    const double value = number.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0) {
        return std::nullopt;
    }
    length.pixels = value * factor;
    return length;
}

std::optional<QRectF> parseViewBox(const QString &text) {
    const QStringList parts = QString(text)
                                  .replace(QLatin1Char(','), QLatin1Char(' '))
                                  .simplified()
                                  .split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (parts.size() != 4) {
        return std::nullopt;
    }
    double values[4] = {};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        values[i] = parts[i].toDouble(&ok);
        if (!ok || !std::isfinite(values[i])) {
            return std::nullopt;
        }
    }
    if (!(values[2] > 0 && values[3] > 0)) {
        return std::nullopt;
    }
    return QRectF(values[0], values[1], values[2], values[3]);
}

// The drawing's size at 100 %: its own width and height where they are absolute, the viewBox's
// proportions for a missing or relative one, the viewBox itself when neither is absolute.
std::optional<QSizeF> naturalSize(const SanitizedSvg &svg, const std::optional<QRectF> &viewBox,
                                  std::optional<PictureRefused> *refused) {
    const std::optional<RootLength> width = svg.width.isEmpty()
                                                ? std::optional<RootLength>(RootLength{0, true})
                                                : parseRootLength(svg.width);
    const std::optional<RootLength> height = svg.height.isEmpty()
                                                 ? std::optional<RootLength>(RootLength{0, true})
                                                 : parseRootLength(svg.height);
    if (!width || !height) {
        *refused =
            PictureRefused{PictureRefusal::Malformed, QStringLiteral("no usable width or height")};
        return std::nullopt;
    }
    if (!width->relative && !height->relative) {
        return QSizeF(width->pixels, height->pixels);
    }
    if (!viewBox) {
        *refused = PictureRefused{
            PictureRefusal::Empty,
            QStringLiteral("no size: relative or missing width and height, no viewBox")};
        return std::nullopt;
    }
    const double aspect = viewBox->height() / viewBox->width();
    if (!width->relative) {
        return QSizeF(width->pixels, width->pixels * aspect);
    }
    if (!height->relative) {
        return QSizeF(height->pixels / aspect, height->pixels);
    }
    return viewBox->size();
}

// Where the viewBox lands in a picture of size pixels: centred at one scale for both
// directions (the default "xMidYMid meet"), or stretched for "none".
QRectF drawingRect(const QSize &size, const QRectF &viewBox, const QString &preserveAspectRatio) {
    const QRectF whole(QPointF(0, 0), QSizeF(size));
    if (preserveAspectRatio.trimmed().startsWith(QLatin1String("none"))) {
        return whole;
    }
    const double scale =
        std::min(whole.width() / viewBox.width(), whole.height() / viewBox.height());
    if (!std::isfinite(scale)) {
        return whole;
    }
    QRectF rect(0, 0, viewBox.width() * scale, viewBox.height() * scale);
    rect.moveCenter(whole.center());
    return rect;
}

// The drawing without its text. Qt SVG paints text as glyph outlines, which would read as small
// closed shapes: the copy the drawing is recorded from leaves text out, so a label is never
// taken for a marker. Empty when the XML cannot be read again.
QByteArray withoutText(const QByteArray &xml) {
    QByteArray out;
    QXmlStreamReader reader(xml);
    QXmlStreamWriter writer(&out);
    int skipping = 0;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() &&
            (skipping > 0 || reader.name() == u"text" || reader.name() == u"textArea")) {
            ++skipping;
            continue;
        }
        if (reader.isEndElement() && skipping > 0) {
            --skipping;
            continue;
        }
        if (skipping == 0) {
            writer.writeCurrentToken(reader);
        }
    }
    return reader.hasError() ? QByteArray() : out;
}

// What the drawing draws in the frame of its 100 % image, text left out.
VectorFeatures recordSvg(const QByteArray &xml, const QRectF &userBox, const QSize &size,
                         const QRectF &drawRect) {
    QSvgRenderer renderer;
    renderer.setFramesPerSecond(0);
    const QByteArray drawn = withoutText(xml);
    if (drawn.isEmpty() || !renderer.load(drawn) || !renderer.isValid()) {
        return {};
    }
    renderer.setViewBox(userBox);
    return recordDrawing(size, [&](QPainter &painter) { renderer.render(&painter, drawRect); });
}

class SvgDrawing final : public VectorDrawing {
public:
    SvgDrawing(std::unique_ptr<QSvgRenderer> renderer, const QSize &size, const QRectF &drawRect,
               QByteArray xml, const QRectF &userBox)
        : m_renderer(std::move(renderer)), m_size(size), m_drawRect(drawRect),
          m_xml(std::move(xml)), m_userBox(userBox) {}

    QSize size() const override { return m_size; }

    // The drawing played again at the scale asked for: its lines at that resolution.
    // Qt SVG cannot be stopped once it draws: a stopped render ends before it starts.
    bool renderInto(QImage &into, double scaleX, double scaleY, const QPoint &origin,
                    const std::atomic_bool *stop = nullptr) const override {
        into.fill(Qt::white);
        const QMutexLocker lock(&m_mutex);
        if (stop != nullptr && stop->load()) {
            return false;
        }
        QPainter painter(&into);
        painter.translate(-origin);
        painter.scale(scaleX, scaleY);
        m_renderer->render(&painter, m_drawRect);
        return true;
    }

    picture::VectorFeatures recordFeatures() const override {
        return recordSvg(m_xml, m_userBox, m_size, m_drawRect);
    }

private:
    mutable QMutex m_mutex; // the renderer keeps state while it draws
    std::unique_ptr<QSvgRenderer> m_renderer;
    QSize m_size;
    QRectF m_drawRect;
    QByteArray m_xml;
    QRectF m_userBox;
};

void setRefused(std::optional<PictureRefused> *out, std::optional<PictureRefused> refused) {
    if (out) {
        *out = std::move(refused);
    }
}

} // namespace

VectorDrawingPtr loadSvgDrawing(const QByteArray &bytes, std::optional<PictureRefused> *refused) {
    setRefused(refused, std::nullopt);
    const SanitizedSvg svg = picture::sanitizeSvg(bytes);
    if (svg.refused) {
        setRefused(refused, svg.refused);
        return nullptr;
    }
    std::optional<PictureRefused> sizeError;
    const std::optional<QRectF> viewBox = parseViewBox(svg.viewBox);
    const std::optional<QSizeF> exact = naturalSize(svg, viewBox, &sizeError);
    if (!exact) {
        setRefused(refused, sizeError);
        return nullptr;
    }
    if (!picture::isVectorPictureSizeAllowed(std::round(exact->width()),
                                             std::round(exact->height()))) {
        const bool tooSmall = exact->width() < 0.5 || exact->height() < 0.5;
        setRefused(refused,
                   tooSmall ? PictureRefused{PictureRefusal::Empty, QStringLiteral("empty size")}
                            : picture::refusedAsTooLarge());
        return nullptr;
    }
    const QSize size(int(std::round(exact->width())), int(std::round(exact->height())));
    auto renderer = std::make_unique<QSvgRenderer>();
    // A still picture: no animation timer.
    renderer->setFramesPerSecond(0);
    if (!renderer->load(svg.xml) || !renderer->isValid()) {
        setRefused(refused,
                   PictureRefused{PictureRefusal::Malformed, QStringLiteral("malformed SVG")});
        return nullptr;
    }
    // Without a viewBox a user unit is one pixel from the top-left corner.
    const QRectF userBox = viewBox ? *viewBox : QRectF(QPointF(0, 0), *exact);
    renderer->setViewBox(userBox);
    const QRectF drawRect = drawingRect(size, userBox, svg.preserveAspectRatio);
    return std::make_shared<SvgDrawing>(std::move(renderer), size, drawRect, svg.xml, userBox);
}

PictureDocumentPtr loadSvgDocument(const QByteArray &bytes,
                                   std::optional<PictureRefused> *refused) {
    VectorDrawingPtr drawing = loadSvgDrawing(bytes, refused);
    return drawing ? documentOf(std::move(drawing), refused) : nullptr;
}

} // namespace render
