// SPDX-License-Identifier: GPL-3.0-or-later
#include "main_window/PointMarkers.h"

#include "main_window/PictureSurface.h"
#include "model/InverseReadout.h"
#include "model/PointListLines.h"
#include "model/Workspace.h"
#include "picture/Twips.h"

#include <QAction>
#include <QRectF>
#include <algorithm>
#include <vector>

namespace mainwindow {

namespace {

// Points just off the picture still show a marker's arm at its edge.
constexpr double kMarginTwips = 150;

bool isLineEnd(QChar c) {
    return c == u'\r' || c == u'\n';
}

} // namespace

PointMarkers::PointMarkers(model::Workspace &workspace, PictureSurface &surface, QAction &shown,
                           QObject *parent)
    : QObject(parent), m_workspace(workspace), m_surface(surface), m_shown(shown) {
    connect(&m_shown, &QAction::toggled, this, &PointMarkers::refresh);
    connect(&m_workspace, &model::Workspace::pointListChanged, this, [this] { followList(); });
    connect(&m_workspace, &model::Workspace::pointAppended, this, &PointMarkers::addLine);
    connect(&m_workspace, &model::Workspace::calibrationChanged, this, &PointMarkers::refresh);
    connect(&m_surface, &PictureSurface::documentChanged, this, &PointMarkers::refresh);
}

// An unchanged colour costs nothing; a new one has to go through refresh, because the surface
// takes the colour only together with the full set of markers.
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
    // The picture's rectangle grows by the margin on each side, edges included: for a picture 9600
    // twips wide, x may run from -150 to 9750.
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

std::optional<QPointF> PointMarkers::positionOfLine(QStringView line) const {
    const std::optional<model::PointValues> point = model::readPointLine(line);
    return point ? positionOnPicture(*point) : std::nullopt;
}

void PointMarkers::readLines(const QString &text, qsizetype from, qsizetype to,
                             std::vector<qsizetype> &starts,
                             std::vector<std::optional<QPointF>> &positions) const {
    // Lines end with CR LF, LF or CR, as the list is read everywhere; up to the text's end the
    // line after a last line end counts too (it is empty), as it does there.
    const bool toEnd = to == text.size();
    qsizetype start = from;
    while (start < to || (toEnd && start == to)) {
        qsizetype end = start;
        while (end < to && !isLineEnd(text[end])) {
            ++end;
        }
        starts.push_back(start);
        positions.push_back(positionOfLine(QStringView(text).mid(start, end - start)));
        if (end == to) {
            break;
        }
        start =
            end + (text[end] == u'\r' && end + 1 < text.size() && text[end + 1] == u'\n' ? 2 : 1);
    }
}

void PointMarkers::refresh() {
    m_following = m_shown.isChecked() && m_surface.document();
    m_lineStarts.clear();
    m_positions.clear();
    m_text = m_following ? m_workspace.pointList() : QString();
    if (m_following) {
        readLines(m_text, 0, m_text.size(), m_lineStarts, m_positions);
    }
    showMarkers();
}

void PointMarkers::followList(qsizetype knownPrefix, bool show) {
    if (!m_following) {
        refresh();
        return;
    }
    const QString text = m_workspace.pointList();
    const QString &old = m_text;
    const qsizetype shorter = std::min(old.size(), text.size());
    // What stayed at both ends, compared as memory: the edit is somewhere between.
    qsizetype prefix = std::min(knownPrefix, shorter);
    while (prefix < shorter && old[prefix] == text[prefix]) {
        ++prefix;
    }
    qsizetype suffix = 0;
    while (suffix < shorter - prefix &&
           old[old.size() - 1 - suffix] == text[text.size() - 1 - suffix]) {
        ++suffix;
    }
    const auto lineAt = [this](qsizetype offset) {
        return qsizetype(std::upper_bound(m_lineStarts.begin(), m_lineStarts.end(), offset) -
                         m_lineStarts.begin()) -
               1;
    };
    // From the line before the first changed one, whose start no edit can move (a CR and an
    // LF typed apart join into one line end), to the line after the last changed one, which
    // starts inside what stayed.
    const qsizetype first = std::max<qsizetype>(0, lineAt(prefix) - 1);
    const qsizetype after = lineAt(old.size() - suffix) + 1;
    const qsizetype lineCount = qsizetype(m_lineStarts.size());
    const qsizetype from = m_lineStarts[std::size_t(first)];
    const qsizetype oldTo = after < lineCount ? m_lineStarts[std::size_t(after)] : old.size();
    const qsizetype shift = text.size() - old.size();
    std::vector<qsizetype> starts;
    std::vector<std::optional<QPointF>> positions;
    readLines(text, from, oldTo + shift, starts, positions);

    const auto firstAt = std::size_t(first);
    const auto afterAt = std::size_t(std::min(after, lineCount));
    m_lineStarts.erase(m_lineStarts.begin() + firstAt, m_lineStarts.begin() + afterAt);
    m_lineStarts.insert(m_lineStarts.begin() + firstAt, starts.begin(), starts.end());
    for (std::size_t i = firstAt + starts.size(); i < m_lineStarts.size(); ++i) {
        m_lineStarts[i] += shift;
    }
    m_positions.erase(m_positions.begin() + firstAt, m_positions.begin() + afterAt);
    m_positions.insert(m_positions.begin() + firstAt, positions.begin(), positions.end());
    m_text = text;
    if (show) {
        showMarkers();
    }
}

void PointMarkers::showMarkers() {
    std::vector<QPointF> markers;
    if (m_following) {
        markers.reserve(m_positions.size());
        for (const std::optional<QPointF> &at : m_positions) {
            if (at) {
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
    const qsizetype kept = m_text.size();
    QStringView line(pointLine);
    while (line.endsWith(u'\n') || line.endsWith(u'\r')) {
        line.chop(1);
    }
    if (const std::optional<model::PointValues> point = model::readPointLine(line)) {
        if (const std::optional<QPointF> at = positionOnPicture(*point)) {
            m_surface.addMarker(*at);
        }
    }
    // The lines kept for the next edit follow, without showing the markers again.
    if (m_following) {
        followList(kept, false);
    }
}

} // namespace mainwindow
