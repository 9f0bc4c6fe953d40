// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/PointMarkers.h"

#include "main_window/PictureSurface.h"
#include "model/InverseReadout.h"
#include "model/PointListLines.h"
#include "model/Workspace.h"
#include "picture/Twips.h"

#include <QAction>
#include <QRectF>
#include <vector>

namespace mainwindow {

namespace {

// Points just off the picture still show a marker's arm at its edge.
constexpr double kMarginTwips = 150;

} // namespace

PointMarkers::PointMarkers(model::Workspace &workspace, PictureSurface &surface, QAction &shown,
                           QObject *parent)
    : QObject(parent), m_workspace(workspace), m_surface(surface), m_shown(shown) {
    connect(&m_shown, &QAction::toggled, this, &PointMarkers::refresh);
    connect(&m_workspace, &model::Workspace::pointListChanged, this, &PointMarkers::refresh);
    connect(&m_workspace, &model::Workspace::pointAppended, this, &PointMarkers::addLine);
    connect(&m_workspace, &model::Workspace::calibrationChanged, this, &PointMarkers::refresh);
    connect(&m_surface, &PictureSurface::documentChanged, this, &PointMarkers::refresh);
}

void PointMarkers::setColour(const QColor &colour) {
    if (colour != m_colour) {
        m_colour = colour;
        refresh();
    }
}

std::optional<QPointF> PointMarkers::positionFor(const model::PointValues &point,
                                                 const model::Calibration &calibration,
                                                 QSizeF pictureTwips) {
    const model::AxisLine xAxis{calibration.xSlope, calibration.xIntercept, calibration.xLog};
    const model::AxisLine yAxis{calibration.ySlope, calibration.yIntercept, calibration.yLog};
    const std::optional<QPointF> at =
        model::picturePositionForValues(point.x, point.y, xAxis, yAxis);
    const QRectF reach = QRectF(QPointF(0, 0), pictureTwips)
                             .adjusted(-kMarginTwips, -kMarginTwips, kMarginTwips, kMarginTwips);
    if (!at || !reach.contains(*at)) {
        return std::nullopt;
    }
    return at;
}

std::optional<QPointF> PointMarkers::positionOnPicture(const model::PointValues &point) const {
    const picture::PictureDocumentPtr &document = m_surface.document();
    if (!document) {
        return std::nullopt;
    }
    return positionFor(point, m_workspace.calibration(),
                       QSizeF(document->size()) * picture::kTwipsPerPixel);
}

void PointMarkers::refresh() {
    std::vector<QPointF> markers;
    if (m_shown.isChecked() && m_surface.document()) {
        for (const model::PointValues &point : model::readPointLines(m_workspace.pointList())) {
            if (const std::optional<QPointF> at = positionOnPicture(point)) {
                markers.push_back(*at);
            }
        }
    }
    m_surface.setMarkers(std::move(markers), m_colour);
}

void PointMarkers::addLine(const QString &pointLine) {
    if (!m_shown.isChecked()) {
        return;
    }
    // One click adds one line: reading it alone keeps a click's cost flat in the list's length.
    QStringView line(pointLine);
    while (line.endsWith(u'\n') || line.endsWith(u'\r')) {
        line.chop(1);
    }
    if (const std::optional<model::PointValues> point = model::readPointLine(line)) {
        if (const std::optional<QPointF> at = positionOnPicture(*point)) {
            m_surface.addMarker(*at);
        }
    }
}

} // namespace mainwindow
