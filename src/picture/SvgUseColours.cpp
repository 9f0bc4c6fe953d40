// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/SvgUseColours.h"

#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <algorithm>
#include <vector>

namespace picture {

namespace {

// Counts distinct pairs of content and colour, not <use> elements: many uses can share one copy.
constexpr int kMaxCopies = 256;

QStringView localName(QStringView qualifiedName) {
    const qsizetype colon = qualifiedName.lastIndexOf(QLatin1Char(':'));
    return colon < 0 ? qualifiedName : qualifiedName.mid(colon + 1);
}

// Animations must be skipped here because sanitizeSvg skips them: both passes number the <use>
// elements as they meet them, and one counted in a single pass would shift every later reference.
bool isSkippedWhole(QStringView element) {
    return element == QLatin1String("animate") || element == QLatin1String("animateColor") ||
           element == QLatin1String("animateMotion") ||
           element == QLatin1String("animateTransform") || element == QLatin1String("set") ||
           element == QLatin1String("image");
}

// Accepts any prefix, so href and xlink:href both match; the first in the tag wins.
QString hrefOf(const QXmlStreamAttributes &attributes) {
    for (const QXmlStreamAttribute &attribute : attributes) {
        if (localName(attribute.qualifiedName()) == QLatin1String("href")) {
            return attribute.value().trimmed().toString();
        }
    }
    return {};
}

// Looks through every attribute value, which covers fill, stroke and a style list alike.
bool paintsInCurrentColour(const QXmlStreamAttributes &attributes) {
    return std::any_of(attributes.begin(), attributes.end(), [](const QXmlStreamAttribute &a) {
        return a.value().contains(QLatin1String("currentcolor"), Qt::CaseInsensitive);
    });
}

// An element with an id being read: whether anything in it paints in currentColor.
struct OpenTarget {
    QString id;
    // The number of open elements including this one, so the root has depth 1.
    int depth;
    qint64 start;
};

struct TargetFacts {
    bool inheritsColour = false; // paints in currentColor, and sets no colour of its own
    qint64 size = 0;             // its bytes in the file
};

} // namespace

// A colour in the style wins over the attribute, as in CSS: color="red" with style="fill:none;
// color: blue" gives "blue".
QString ownColour(QStringView colourAttribute, QStringView style) {
    // The property must follow the start or a semicolon, otherwise "stop-color:red" would count as
    // a colour.
    static const QRegularExpression declaration(QStringLiteral("(?:^|;)\\s*color\\s*:\\s*([^;]+)"),
                                                QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = declaration.match(style);
    if (match.hasMatch()) {
        return match.captured(1).trimmed();
    }
    return colourAttribute.trimmed().toString();
}

// Works in two stages. The first walks the whole file, noting each <use> with the colour in force
// there and which ids hold content that inherits its colour. Only then are uses matched to
// content, because a <use> may stand before the element it refers to.
UseColourPlan planUseColours(const QByteArray &xml) {
    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    QHash<QString, TargetFacts> targets;
    // Every id in the file, so that a made-up id cannot collide with one defined further down.
    QSet<QString> ids;
    struct Use {
        QString target;
        QString colour;
    };
    std::vector<Use> uses;
    std::vector<QString> colours; // the colour in force at each open element
    std::vector<int> colourSetAt; // the depth of the element that set it, 0 for none
    std::vector<OpenTarget> open;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            const QStringView element = localName(reader.qualifiedName());
            const QXmlStreamAttributes attributes = reader.attributes();
            if (isSkippedWhole(element)) {
                // This also consumes the end tag, so the stacks below get neither a push nor a pop
                // for the element.
                reader.skipCurrentElement();
                continue;
            }
            const QString own = ownColour(attributes.value(QLatin1String("color")),
                                          attributes.value(QLatin1String("style")));
            const QString inForce =
                !own.isEmpty() ? own : (colours.empty() ? QString() : colours.back());
            colours.push_back(inForce);
            const int depth = int(colours.size());
            // Where the colour in force was set: here, or further up.
            colourSetAt.push_back(!own.isEmpty()        ? depth
                                  : colourSetAt.empty() ? 0
                                                        : colourSetAt.back());
            const QString id = attributes.value(QLatin1String("id")).toString();
            if (!id.isEmpty()) {
                ids.insert(id);
                // Pushed before the paint test, so an element that itself paints in currentColor
                // counts as its own content.
                open.push_back({id, depth, reader.characterOffset()});
            }
            if (paintsInCurrentColour(attributes)) {
                // The colour of a <use> reaches content that sets none from where it begins.
                for (const OpenTarget &target : open) {
                    // With a target at depth 3, a colour set at depth 2 or none at all (0) comes
                    // from outside it, so a copy can replace it. One set at depth 3 or deeper
                    // belongs to the content and stays.
                    if (colourSetAt.back() < target.depth) {
                        targets[target.id].inheritsColour = true;
                    }
                }
            }
            if (element == QLatin1String("use")) {
                const QString href = hrefOf(attributes);
                // Stored even when the reference is not internal, since the index in this list is
                // the place that sanitizeSvg looks up.
                uses.push_back(
                    {href.startsWith(QLatin1Char('#')) ? href.mid(1) : QString(), inForce});
            }
        } else if (token == QXmlStreamReader::EndElement) {
            // Compared before the pop below, while the stack still counts the element that is
            // ending.
            if (!open.empty() && open.back().depth == int(colours.size())) {
                targets[open.back().id].size = reader.characterOffset() - open.back().start;
                open.pop_back();
            }
            if (!colours.empty()) {
                colours.pop_back();
                colourSetAt.pop_back();
            }
        }
    }
    // No plan for broken XML; sanitizeSvg reads the same source and reports the error itself.
    if (reader.hasError()) {
        return {};
    }

    UseColourPlan plan;
    // Keyed by the colour's text, so "red" and "#f00" get separate copies.
    QHash<QPair<QString, QString>, QString> made;
    int copies = 0;
    qint64 grown = 0;
    for (std::size_t i = 0; i < uses.size(); ++i) {
        const Use &use = uses[i];
        const auto target = targets.constFind(use.target);
        // No colour in force: currentColor is black, as Qt SVG draws it already.
        if (use.colour.isEmpty() || target == targets.constEnd() || !target->inheritsColour) {
            continue;
        }
        const QPair<QString, QString> key(use.target, use.colour);
        QString copyId = made.value(key);
        if (copyId.isEmpty()) {
            // For a file of 10000 bytes the copied content may add up to 10000. The loop goes on
            // after a copy is turned down, because a later <use> may share a copy already made or
            // need a smaller one.
            if (copies >= kMaxCopies || grown + target->size > qint64(xml.size())) {
                continue;
            }
            // The first copy of "dot" becomes "dot-in-colour-1", or "dot-in-colour-2" if the file
            // already uses that id.
            for (int n = copies + 1; copyId.isEmpty() || ids.contains(copyId); ++n) {
                copyId = use.target + QStringLiteral("-in-colour-%1").arg(n);
            }
            ids.insert(copyId);
            made.insert(key, copyId);
            plan.copies[use.target].append({copyId, use.colour});
            ++copies;
            grown += target->size;
        }
        // A <use> without an entry here keeps the reference it was written with.
        plan.references.insert(int(i), copyId);
    }
    return plan;
}

} // namespace picture
