// SPDX-License-Identifier: GPL-3.0-or-later
// The collected points drawn on the picture: every X,Y line of the point list, at the position
// the current calibration reads those values, kept up to date as the list, the calibration,
// the picture, the line colour and 表示 > 点の表示 change.
#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <QString>
#include <optional>
#include <vector>

class QAction;

namespace model {
struct Calibration;
struct PointValues;
class Workspace;
} // namespace model

namespace mainwindow {

class PictureSurface;

class PointMarkers final : public QObject {
    Q_OBJECT
public:
    // workspace, surface and shown (the checkable 点の表示) must outlive the markers.
    PointMarkers(model::Workspace &workspace, PictureSurface &surface, QAction &shown,
                 QObject *parent);

    void setColour(const QColor &colour);

    // Where calibration reads point, in twips of a picture of pictureTwips; empty when no
    // position reads it, or when it lies farther off the picture than a marker reaches.
    static std::optional<QPointF> positionFor(const model::PointValues &point,
                                              const model::Calibration &calibration,
                                              QSizeF pictureTwips);

private:
    void refresh();
    // The list changed: only the lines around what changed are read again. knownPrefix: how
    // much of the text as last read is known to have stayed (an appended line leaves it all);
    // show: whether the markers are shown again (an appended one is added on its own).
    void followList(qsizetype knownPrefix = 0, bool show = true);
    void addLine(const QString &pointLine);
    std::optional<QPointF> positionOnPicture(const model::PointValues &point) const;
    std::optional<QPointF> positionOfLine(QStringView line) const;
    // Reads the lines of text in [from, to) (to: the start of a line, or the text's end) into
    // starts and positions.
    void readLines(const QString &text, qsizetype from, qsizetype to,
                   std::vector<qsizetype> &starts,
                   std::vector<std::optional<QPointF>> &positions) const;
    void showMarkers();

    model::Workspace &m_workspace;
    PictureSurface &m_surface;
    QAction &m_shown;
    QColor m_colour;
    // The list as last read, where each of its lines starts and where its marker lies; kept
    // while markers are shown, so that an edit reads only the lines it touched.
    bool m_following = false;
    QString m_text;
    std::vector<qsizetype> m_lineStarts;
    std::vector<std::optional<QPointF>> m_positions;
};

} // namespace mainwindow
