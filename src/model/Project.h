// SPDX-License-Identifier: GPL-3.0-or-later
// One piece of work as a project file and the recovery copy keep it: the picture's own bytes,
// the calibration with its reference rows, the display format, the point list and the zoom.
#pragma once

#include "model/Calibration.h"
#include "model/DisplayFormat.h"
#include "model/ReferenceRow.h"

#include <QByteArray>
#include <QString>
#include <optional>

namespace model {

struct ProjectPicture {
    QByteArray bytes; // the file's own bytes, whatever its kind; a pasted bitmap as PNG
    QString name;     // the file's name without its folder, for information; empty if pasted
    int pdfPage = 0;  // the page shown, 0 for the first (and for every other kind)

    friend bool operator==(const ProjectPicture &a, const ProjectPicture &b) {
        return a.bytes == b.bytes && a.name == b.name && a.pdfPage == b.pdfPage;
    }
};

struct Project {
    std::optional<ProjectPicture> picture;
    Calibration calibration;
    ReferenceRows referenceRows;
    DisplayFormat format;
    QString pointList; // lines ended by CR LF, the header line included
    double zoom = 1;
};

// The largest PDF page number a project may name; a file has far fewer.
constexpr int kMaxProjectPdfPage = 1 << 20;

} // namespace model
