// SPDX-License-Identifier: GPL-3.0-or-later
// The collected points drawn on the picture: every X,Y line of the point list, at the position
// the current calibration reads those values, kept up to date as the list, the calibration,
// the picture, the line colour and 表示 > 点の表示 change.
#pragma once

#include <QColor>
#include <QObject>
#include <QPointF>
#include <QSizeF>
#include <optional>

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
    void addLine(const QString &pointLine);
    std::optional<QPointF> positionOnPicture(const model::PointValues &point) const;

    model::Workspace &m_workspace;
    PictureSurface &m_surface;
    QAction &m_shown;
    QColor m_colour;
};

} // namespace mainwindow
