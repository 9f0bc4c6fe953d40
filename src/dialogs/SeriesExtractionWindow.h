// SPDX-License-Identifier: GPL-3.0-or-later
// The series extraction window, 系列の自動抽出: the user picks a series' colour on the picture,
// chooses lines, markers or both, an area and an X step, previews the points found and adds
// them to the point list in one step. The window asks; the picture code finds; the main window
// shows the preview and owns the point list.
#pragma once

#include "picture/PictureDocument.h"
#include "picture/SeriesExtraction.h"

#include <QDialog>
#include <QPointF>
#include <QRectF>
#include <QStringList>
#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace model {
class Workspace;
}
namespace platform {
class Services;
}
namespace picture {
class SeriesExtractionJob;
}

namespace dialogs {

class SeriesExtractionWindow final : public QDialog {
    Q_OBJECT
public:
    SeriesExtractionWindow(model::Workspace &workspace, platform::Services &services,
                           QWidget *owner);
    ~SeriesExtractionWindow() override;

    // The messages the window gives.
    static QString noCalibrationText();
    static QString refusalText(picture::SeriesRefusal refusal);
    static QString badStepText();

    // The picture the series is read from; a new one drops the preview and the area.
    void setPicture(picture::PictureDocumentPtr document);
    // The same picture let go of while a newer one decodes (null), or back after that gave no
    // picture: a running extraction stops, but the area, the colour and where it was picked
    // and the preview stay, so the user's work is there again when the picture is.
    void setSamePicture(picture::PictureDocumentPtr document);
    // The colour of the mark or line at position (picture twips), as when the window opens on
    // the reading position or a click follows 色を拾う; the trace starts there.
    void takeColourAt(QPointF twips);
    // Whether the next click on the picture picks the colour.
    bool isPicking() const;
    // The area to look in, picture twips; a null rectangle goes back to the plot area.
    void setArea(const QRectF &twips);
    // The area as used now (the plot area of the calibration unless one was dragged), twips.
    QRectF areaTwips() const;
    // The points of the last preview, twips, in X order.
    const std::vector<QPointF> &previewTwips() const { return m_preview; }
    // Runs the extraction with what the window shows; the preview follows when it ends.
    void preview();
    bool isExtracting() const;
    void cancelExtraction();

    // Esc: stops a running extraction, or closes the window leaving the list as it was.
    void reject() override;

signals:
    void calibrationRequested();
    // The preview points or the area changed: the picture shows them anew.
    void previewChanged();
    // An extraction has run long enough to show; extractionEnded follows in any case.
    void extractionSlow();
    void extractionEnded();
    // "追加": these point lines ("X,Y", no line ends) go to the end of the point list.
    void pointsAdded(const QStringList &lines);

protected:
    void hideEvent(QHideEvent *event) override;

private:
    bool isCalibrated() const;
    void showCalibrationState();
    void showColour();
    void showCount();
    void showAreaText();
    void startPicking(bool on);
    void finishExtraction(const picture::SeriesPoints &points);
    void clearPreview();
    void addPoints();
    // The X step in picture pixels and the X of one sample; empty when "各画素".
    std::optional<std::pair<double, double>> stepPixels(bool *valid) const;
    QRectF plotAreaTwips() const;

    model::Workspace &m_workspace;
    platform::Services &m_services;
    picture::PictureDocumentPtr m_document;
    std::unique_ptr<picture::SeriesExtractionJob> m_job;
    std::optional<QRgb> m_colour;
    std::optional<QPointF> m_seedTwips;
    QRectF m_draggedArea;
    std::vector<QPointF> m_preview;

    QLabel *m_calibrationNote = nullptr;
    QPushButton *m_calibrationButton = nullptr;
    QWidget *m_controls = nullptr;
    QLabel *m_swatch = nullptr;
    QPushButton *m_pickButton = nullptr;
    QSpinBox *m_tolerance = nullptr;
    QCheckBox *m_lines = nullptr;
    QCheckBox *m_markers = nullptr;
    QLabel *m_areaLabel = nullptr;
    QPushButton *m_plotAreaButton = nullptr;
    QRadioButton *m_everyPixel = nullptr;
    QRadioButton *m_everyStep = nullptr;
    QLabel *m_stepCaption = nullptr;
    QLineEdit *m_step = nullptr;
    QPushButton *m_previewButton = nullptr;
    QLabel *m_count = nullptr;
    QPushButton *m_addButton = nullptr;
    QPushButton *m_closeButton = nullptr;
};

} // namespace dialogs
