// SPDX-License-Identifier: GPL-3.0-or-later
// The colour a <use> hands down to what it draws: content that paints in currentColor takes
// the colour of the <use> (gnuplot's point markers are drawn so). Qt SVG takes currentColor
// where the content is defined instead, so each such <use> is pointed at a copy of its
// content that carries the colour itself.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

namespace picture {

struct UseColourPlan {
    struct Copy {
        QString id;     // the copy's id, unique in the file
        QString colour; // the colour it carries, as the <use> gave it
    };
    // By the id of the content: the copies to write after it.
    QHash<QString, QList<Copy>> copies;
    // By the place of a <use> among all <use> elements in the file (0 for the first): the id
    // it refers to instead.
    QHash<int, QString> references;
};

// What to copy for the file's XML. Past a few hundred copies, or copies that would together
// grow the file by more than it holds itself, the rest are left as they are.
UseColourPlan planUseColours(const QByteArray &xml);

// The colour an element sets for itself (its color attribute, or color in its style); empty
// when it sets none.
QString ownColour(QStringView colourAttribute, QStringView style);

} // namespace picture
