// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Workspace.h"

#include "model/PointListLines.h"

#include <QHash>

namespace model {

namespace {

// Holds the work being edited and announces its changes by signals. Setters store the value, emit
// their own signal and then go through noteChange(), which raises the revision that saving
// records. The format has a live and an applied copy, and the point list a live, a kept and a
// saved one, so edits can be taken back or compared. The patterns used by readout() are derived
// from the live format and have to be rebuilt whenever it changes.
QString pointListHeader() {
    return QStringLiteral("X,Y\r\n");
}

// The lines of a list that read as points, each with how often it occurs.
QHash<QString, int> pointLineCounts(QStringView text) {
    QHash<QString, int> counts;
    for (const QStringView line : text.split(u'\n')) {
        // Splitting at LF leaves the CR of a CR LF on the line. Dropping it lets the same point
        // match whichever of the two endings it has.
        const QStringView bare = line.endsWith(u'\r') ? line.chopped(1) : line;
        if (readPointLine(bare).has_value()) {
            ++counts[bare.toString()];
        }
    }
    return counts;
}

} // namespace

Workspace::Workspace(QObject *parent) : QObject(parent) {
    // A slope of 1 is part of the state that isCalibrated() takes as not calibrated, so the two
    // must change together.
    m_calibration.xSlope = 1;
    m_calibration.ySlope = 1;
    for (ReferenceRow &row : m_referenceRows) {
        row.valueText = QStringLiteral("0");
        row.exponentText = QStringLiteral("E+0");
        row.positionText = QStringLiteral("0");
    }
    m_pointList = pointListHeader();
    m_keptPointList = pointListHeader();
    updatePatterns();
}

std::optional<CalibrationRefusal> Workspace::calibrate(const ReferenceRows &rows, bool xLog,
                                                       bool yLog) {
    // The qualifier is needed because the member function of the same name hides the free one. A
    // refusal returns before anything is stored, so the old rows and calibration stay.
    const CalibrationOutcome outcome = model::calibrate(rows, xLog, yLog);
    if (!outcome.ok()) {
        return outcome.refusal;
    }
    setReferenceRows(rows);
    setCalibration(outcome.calibration);
    return std::nullopt;
}

void Workspace::setReferenceRows(const ReferenceRows &rows) {
    m_referenceRows = rows;
    emit referenceRowsChanged();
    noteChange();
}

void Workspace::setCalibration(const Calibration &calibration) {
    m_calibration = calibration;
    emit calibrationChanged();
    noteChange();
}

void Workspace::restoreWork(const Calibration &calibration, const ReferenceRows &rows,
                            const DisplayFormat &format, const QString &pointList) {
    takeCalibrationAndFormat(calibration, rows, format);
    setPointList(pointList);
    // Has to follow setPointList(), so that the kept copy is the restored list and not the one
    // before it.
    keepPointList();
}

void Workspace::takeCalibrationAndFormat(const Calibration &calibration, const ReferenceRows &rows,
                                         const DisplayFormat &format) {
    setReferenceRows(rows);
    setCalibration(calibration);
    setLiveFormat(Axis::X, format.x);
    setLiveFormat(Axis::Y, format.y);
    applyFormat();
}

void Workspace::notePictureChanged() {
    noteChange();
}

void Workspace::noteChange() {
    ++m_revision;
    emit workChanged();
}

void Workspace::markWorkSaved() {
    m_isProject = true;
    m_savedRevision = m_revision;
    markPointListSaved();
}

// Compares exactly with the identity mapping, so a calibration that works out to slopes 1 and
// intercepts 0 on linear axes counts as none.
bool Workspace::isCalibrated() const {
    const Calibration &c = m_calibration;
    return c.xSlope != 1 || c.ySlope != 1 || c.xIntercept != 0 || c.yIntercept != 0 || c.xLog ||
           c.yLog;
}

void Workspace::setLiveFormat(Axis axis, const AxisFormat &format) {
    if (m_liveFormat.axis(axis) == format) {
        return;
    }
    m_liveFormat.axis(axis) = format;
    // Rebuilt before the signal goes out, so a slot that asks for a readout already gets the new
    // format.
    updatePatterns();
    emit liveFormatChanged();
    noteChange();
}

// Does not raise the revision, because each change of the live format was counted when it was
// made.
void Workspace::applyFormat() {
    m_appliedFormat = m_liveFormat;
    emit appliedFormatChanged();
}

void Workspace::revertFormat() {
    if (m_liveFormat.x == m_appliedFormat.x && m_liveFormat.y == m_appliedFormat.y) {
        return;
    }
    m_liveFormat = m_appliedFormat;
    updatePatterns();
    emit liveFormatChanged();
    noteChange();
}

void Workspace::updatePatterns() {
    m_xPattern = formatPattern(m_liveFormat.x);
    m_yPattern = formatPattern(m_liveFormat.y);
}

void Workspace::setPointList(const QString &text) {
    if (text == m_pointList) {
        return;
    }
    m_pointList = text;
    emit pointListChanged();
    noteChange();
}

void Workspace::appendPoint(const QString &xText, const QString &yText) {
    const QString line = xText + u',' + yText + QLatin1String("\r\n");
    m_pointList += line;
    // Passes on only the new line and does not emit pointListChanged(), so a listener that shows
    // the list needs to follow both signals.
    emit pointAppended(line);
    noteChange();
}

void Workspace::keepPointList() {
    m_keptPointList = m_pointList;
    emit keptPointListChanged();
}

void Workspace::restorePointList() {
    setPointList(m_keptPointList);
}

// Compares how often each point line occurs, not just whether it does: a point listed twice live
// and once in the kept copy counts as dropped. Order and lines that are not points play no part.
bool Workspace::restoreDropsPoints() const {
    if (m_pointList == m_keptPointList) {
        return false;
    }
    const QHash<QString, int> kept = pointLineCounts(m_keptPointList);
    const QHash<QString, int> live = pointLineCounts(m_pointList);
    for (auto it = live.cbegin(); it != live.cend(); ++it) {
        if (it.value() > kept.value(it.key())) {
            return true;
        }
    }
    return false;
}

bool Workspace::holdsPoints() const {
    const QString trimmed = m_pointList.trimmed();
    // Any text besides the bare header counts, even a note that does not read as a point.
    return !trimmed.isEmpty() && trimmed != QLatin1String("X,Y");
}

bool Workspace::hasUnsavedPoints() const {
    return holdsPoints() && m_pointList != m_savedPointList;
}

void Workspace::markPointListSaved() {
    m_savedPointList = m_pointList;
}

ReadoutOutcome Workspace::readout(float x, float y) {
    // Uses the patterns of the live format, so a format shows in the readout before it is applied.
    // On failure m_readout keeps its last good texts and no signal is sent.
    ReadoutOutcome outcome = model::readout(x, y, m_xPattern, m_yPattern, m_calibration, m_readout);
    if (outcome.ok) {
        emit readoutChanged();
    }
    return outcome;
}

} // namespace model
