// SPDX-License-Identifier: GPL-3.0-or-later
// What the program knows while it runs, typed and with change signals: the calibration and its
// reference rows, the display format, the point list and the last readout. Windows read and
// write it; they keep no state of their own.
#pragma once

#include "model/Calibrate.h"
#include "model/Calibration.h"
#include "model/DisplayFormat.h"
#include "model/Readout.h"
#include "model/ReferenceRow.h"

#include <QObject>
#include <QString>
#include <optional>

namespace model {

class Workspace final : public QObject {
    Q_OBJECT
public:
    // The start state: both slopes 1 (the readout shows the raw position in twips), every
    // reference row "0", no decimals, and a point list holding only its header.
    explicit Workspace(QObject *parent = nullptr);

    // ---- calibration
    const Calibration &calibration() const { return m_calibration; }
    // The rows as the calibration dialog shows them when it is opened again.
    const ReferenceRows &referenceRows() const { return m_referenceRows; }
    // Calibrates from rows; on success stores the new lines, both flags and the rows. A refusal
    // changes nothing and is returned.
    std::optional<CalibrationRefusal> calibrate(const ReferenceRows &rows, bool xLog, bool yLog);
    // Replaces the rows the dialog shows without calibrating.
    void setReferenceRows(const ReferenceRows &rows);
    // Replaces the lines directly (the calibrate rules are not applied).
    void setCalibration(const Calibration &calibration);
    // Whether the lines differ from the start state (the raw twips).
    bool isCalibrated() const;

    // ---- display format: the live choice is what the readout uses, the applied one what
    // reverting returns to.
    const DisplayFormat &liveFormat() const { return m_liveFormat; }
    const DisplayFormat &appliedFormat() const { return m_appliedFormat; }
    void setLiveFormat(Axis axis, const AxisFormat &format);
    void applyFormat();
    void revertFormat();
    // The live patterns the readout formats with.
    const QString &xPattern() const { return m_xPattern; }
    const QString &yPattern() const { return m_yPattern; }

    // ---- point list, every line ended by CR LF
    const QString &pointList() const { return m_pointList; }
    const QString &keptPointList() const { return m_keptPointList; }
    void setPointList(const QString &text);
    // Adds the line x + "," + y; the cost does not grow with the length of the list.
    void appendPoint(const QString &xText, const QString &yText);
    void keepPointList();
    void restorePointList();
    // Whether going back to the kept copy would drop points: a point line of the list that the
    // kept copy does not hold (edits that only remove or reorder lines drop none).
    bool restoreDropsPoints() const;

    // Whether the list holds a line besides the header.
    bool holdsPoints() const;

    // ---- the whole work at once, as a project brings it
    // Calibration lines, rows and format (live and applied) as given; the point list becomes
    // both the live list and its kept copy.
    void restoreWork(const Calibration &calibration, const ReferenceRows &rows,
                     const DisplayFormat &format, const QString &pointList);
    // The calibration lines, rows and format of another piece of work; the points stay.
    void takeCalibrationAndFormat(const Calibration &calibration, const ReferenceRows &rows,
                                  const DisplayFormat &format);
    // A new picture is part of the work as much as its calibration.
    void notePictureChanged();

    // ---- saved state: what quitting asks about
    // Whether the list holds points no save has written; a list of only the header, or
    // nothing at all, holds none.
    bool hasUnsavedPoints() const;
    // The list as it is now has been written to a file.
    void markPointListSaved();
    // Whether anything changed since the start, or since the work was last saved or opened as
    // a project: what a recovery copy is kept for.
    bool hasChangesSinceSave() const { return m_revision != m_savedRevision; }
    // Whether the work is a project (opened or saved as one) with changes since.
    bool hasUnsavedProjectChanges() const { return m_isProject && hasChangesSinceSave(); }
    // The whole work as it is now has been saved as a project, or was opened from one.
    void markWorkSaved();

    // ---- readout
    // Reads the position (twips of the picture) with the calibration and the live patterns;
    // on failure the last texts stay as they were.
    ReadoutOutcome readout(float x, float y);
    const QString &readoutX() const { return m_readout.xText; }
    const QString &readoutY() const { return m_readout.yText; }

signals:
    void calibrationChanged();
    void referenceRowsChanged();
    void liveFormatChanged();
    void appliedFormatChanged();
    // The whole list was replaced (set or restored); not emitted by appendPoint.
    void pointListChanged();
    // line ends with CR LF.
    void pointAppended(const QString &line);
    void keptPointListChanged();
    void readoutChanged();
    // Something a project keeps changed: the points, the calibration, the format or the
    // picture.
    void workChanged();

private:
    void updatePatterns();
    void noteChange();

    Calibration m_calibration;
    ReferenceRows m_referenceRows;
    DisplayFormat m_liveFormat;
    DisplayFormat m_appliedFormat;
    QString m_xPattern;
    QString m_yPattern;
    QString m_pointList;
    QString m_keptPointList;
    QString m_savedPointList;
    quint64 m_revision = 0;
    quint64 m_savedRevision = 0;
    bool m_isProject = false;
    ReadoutTexts m_readout;
};

} // namespace model
