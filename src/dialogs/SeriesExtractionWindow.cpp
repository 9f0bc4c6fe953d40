// SPDX-License-Identifier: GPL-3.0-or-later
#include "dialogs/SeriesExtractionWindow.h"

#include "dialogs/DialogFrame.h"
#include "model/Readout.h"
#include "model/Workspace.h"
#include "picture/SeriesExtractionJob.h"
#include "picture/Twips.h"
#include "platform/MessageBox.h"
#include "platform/ProgramFacts.h"
#include "platform/Services.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

namespace dialogs {

namespace {

// A push button in a dialog is auto-default unless told otherwise, and Enter in the step field
// would then press one.
QPushButton *button(QWidget *parent, const char *name, const QString &caption) {
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

} // namespace

// The job is created in the initializer list because showCount() asks it whether it is running,
// and the constructor already reaches showCount() through showCalibrationState().
SeriesExtractionWindow::SeriesExtractionWindow(model::Workspace &workspace,
                                               platform::Services &services, QWidget *owner)
    : QDialog(owner), m_workspace(workspace), m_services(services),
      m_job(std::make_unique<picture::SeriesExtractionJob>()) {
    setObjectName(QStringLiteral("seriesExtractionWindow"));
    setWindowTitle(QStringLiteral("系列の自動抽出"));
    applyDialogFrame(*this, picture::twipsRect(9000, 3000, 5400, 4200), Ownership::Owned);

    auto *outer = new QVBoxLayout(this);
    m_calibrationNote = new QLabel(noCalibrationText(), this);
    m_calibrationNote->setObjectName(QStringLiteral("calibrationNote"));
    m_calibrationNote->setWordWrap(true);
    m_calibrationButton = button(this, "calibrationButton", QStringLiteral("ＸＹ座標入力..."));
    outer->addWidget(m_calibrationNote);
    outer->addWidget(m_calibrationButton, 0, Qt::AlignLeft);

    // Everything that needs a calibration sits in this one child widget, so a single setEnabled()
    // in showCalibrationState() switches it all. The calibration button and the close button are
    // outside it and stay usable.
    m_controls = new QWidget(this);
    m_controls->setObjectName(QStringLiteral("extractionControls"));
    outer->addWidget(m_controls);
    auto *grid = new QGridLayout(m_controls);
    grid->setContentsMargins(0, 0, 0, 0);

    grid->addWidget(new QLabel(QStringLiteral("色:"), m_controls), 0, 0);
    m_swatch = new QLabel(m_controls);
    m_swatch->setObjectName(QStringLiteral("colourSwatch"));
    m_swatch->setFixedSize(picture::twipsToPixels(900, 300));
    m_swatch->setFrameShape(QFrame::Box);
    m_swatch->setAutoFillBackground(true);
    m_swatch->setAccessibleName(QStringLiteral("系列の色"));
    grid->addWidget(m_swatch, 0, 1);
    m_pickButton = button(m_controls, "pickColourButton", QStringLiteral("色を拾う"));
    m_pickButton->setCheckable(true);
    grid->addWidget(m_pickButton, 0, 2);

    grid->addWidget(new QLabel(QStringLiteral("許容差:"), m_controls), 1, 0);
    m_tolerance = new QSpinBox(m_controls);
    m_tolerance->setObjectName(QStringLiteral("toleranceBox"));
    m_tolerance->setRange(1, 100);
    m_tolerance->setValue(25);
    m_tolerance->setAccessibleName(QStringLiteral("色の許容差"));
    grid->addWidget(m_tolerance, 1, 1);

    auto *kinds = new QHBoxLayout;
    m_lines = new QCheckBox(QStringLiteral("線"), m_controls);
    m_lines->setObjectName(QStringLiteral("linesCheck"));
    m_lines->setChecked(true);
    m_markers = new QCheckBox(QStringLiteral("マーカー"), m_controls);
    m_markers->setObjectName(QStringLiteral("markersCheck"));
    kinds->addWidget(m_lines);
    kinds->addWidget(m_markers);
    kinds->addStretch();
    grid->addWidget(new QLabel(QStringLiteral("抽出:"), m_controls), 2, 0);
    grid->addLayout(kinds, 2, 1, 1, 2);

    grid->addWidget(new QLabel(QStringLiteral("範囲:"), m_controls), 3, 0);
    m_areaLabel = new QLabel(m_controls);
    m_areaLabel->setObjectName(QStringLiteral("areaLabel"));
    grid->addWidget(m_areaLabel, 3, 1);
    m_plotAreaButton = button(m_controls, "plotAreaButton", QStringLiteral("プロット領域"));
    grid->addWidget(m_plotAreaButton, 3, 2);

    auto *steps = new QHBoxLayout;
    m_everyPixel = new QRadioButton(QStringLiteral("各画素"), m_controls);
    m_everyPixel->setObjectName(QStringLiteral("everyPixelOption"));
    m_everyPixel->setChecked(true);
    m_everyStep = new QRadioButton(m_controls);
    m_everyStep->setObjectName(QStringLiteral("stepOption"));
    m_stepCaption = new QLabel(m_controls);
    m_step = new QLineEdit(m_controls);
    m_step->setObjectName(QStringLiteral("stepEdit"));
    // Matches the option checked at the start; from then on the toggled signal of the step option
    // switches the field.
    m_step->setEnabled(false);
    auto *group = new QButtonGroup(this);
    group->addButton(m_everyPixel);
    group->addButton(m_everyStep);
    steps->addWidget(m_everyPixel);
    steps->addWidget(m_everyStep);
    steps->addWidget(m_stepCaption);
    steps->addWidget(m_step);
    grid->addWidget(new QLabel(QStringLiteral("間隔:"), m_controls), 4, 0);
    grid->addLayout(steps, 4, 1, 1, 2);

    m_previewButton = button(m_controls, "previewButton", QStringLiteral("プレビュー"));
    m_count = new QLabel(m_controls);
    m_count->setObjectName(QStringLiteral("countLabel"));
    grid->addWidget(m_previewButton, 5, 0);
    grid->addWidget(m_count, 5, 1, 1, 2);

    auto *buttons = new QHBoxLayout;
    m_addButton = button(this, "addButton", QStringLiteral("追加"));
    m_addButton->setEnabled(false);
    m_closeButton = button(this, "closeButton", QStringLiteral("閉じる"));
    buttons->addStretch();
    buttons->addWidget(m_addButton);
    buttons->addWidget(m_closeButton);
    outer->addLayout(buttons);

    connect(m_calibrationButton, &QPushButton::clicked, this,
            &SeriesExtractionWindow::calibrationRequested);
    // Connected to toggled, not clicked, so a change made by code and one made by the user take
    // the same path.
    connect(m_pickButton, &QPushButton::toggled, this, &SeriesExtractionWindow::startPicking);
    // An empty rectangle forgets the dragged area, and areaTwips() falls back to the plot area.
    connect(m_plotAreaButton, &QPushButton::clicked, this, [this] { setArea(QRectF()); });
    connect(m_everyStep, &QRadioButton::toggled, m_step, &QLineEdit::setEnabled);
    connect(m_previewButton, &QPushButton::clicked, this, &SeriesExtractionWindow::preview);
    connect(m_addButton, &QPushButton::clicked, this, &SeriesExtractionWindow::addPoints);
    connect(m_closeButton, &QPushButton::clicked, this, &SeriesExtractionWindow::reject);
    // What the preview shows is what the window asked; a changed question drops it.
    for (QCheckBox *box : {m_lines, m_markers}) {
        connect(box, &QCheckBox::toggled, this, &SeriesExtractionWindow::clearPreview);
    }
    connect(m_tolerance, &QSpinBox::valueChanged, this, &SeriesExtractionWindow::clearPreview);
    connect(m_everyStep, &QRadioButton::toggled, this, &SeriesExtractionWindow::clearPreview);
    // textEdited reports only the user's typing; the default that showCalibrationState() writes
    // does not come through here.
    connect(m_step, &QLineEdit::textEdited, this, &SeriesExtractionWindow::clearPreview);
    connect(m_job.get(), &picture::SeriesExtractionJob::becameSlow, this,
            &SeriesExtractionWindow::extractionSlow);
    connect(m_job.get(), &picture::SeriesExtractionJob::finished, this,
            &SeriesExtractionWindow::finishExtraction);
    connect(&m_workspace, &model::Workspace::calibrationChanged, this,
            &SeriesExtractionWindow::showCalibrationState);
    connect(&m_workspace, &model::Workspace::referenceRowsChanged, this,
            &SeriesExtractionWindow::showAreaText);

    // Must run once by hand: it fills the empty step field and sets the captions, which otherwise
    // change only with the calibration.
    showCalibrationState();
    showColour();
    showCount();
    showAreaText();
}

SeriesExtractionWindow::~SeriesExtractionWindow() = default;

QString SeriesExtractionWindow::noCalibrationText() {
    return QStringLiteral("座標が設定されていません。先にＸＹ座標入力で軸を設定してください。");
}

QString SeriesExtractionWindow::refusalText(picture::SeriesRefusal refusal) {
    switch (refusal) {
    case picture::SeriesRefusal::AreaOutsidePicture:
        return QStringLiteral("範囲がピクチャの外にあります。");
    case picture::SeriesRefusal::NothingOfColour:
        return QStringLiteral("範囲の中にこの色の線やマーカーがありません。");
    case picture::SeriesRefusal::TooManyCandidates:
        return QStringLiteral("この色の候補が多すぎます (100,000 点を超えます)。"
                              "背景の色を拾っていないか確かめてください。");
    case picture::SeriesRefusal::Cancelled:
        return QStringLiteral("抽出を中止しました。");
    }
    return QString();
}

QString SeriesExtractionWindow::badStepText() {
    return QStringLiteral("間隔が正しくありません。正の数 (対数軸では 1 より大きい倍率) を入力して"
                          "ください。");
}

bool SeriesExtractionWindow::isCalibrated() const {
    // The start state reads raw twips; any calibration replaces it.
    const model::Calibration &c = m_workspace.calibration();
    // The comparison is exact: slopes of 1, intercepts of 0 and no logarithmic axis count as not
    // calibrated, while a slope of 1.001 already counts as calibrated.
    return !(c.xSlope == 1 && c.ySlope == 1 && c.xIntercept == 0 && c.yIntercept == 0 && !c.xLog &&
             !c.yLog);
}

void SeriesExtractionWindow::showCalibrationState() {
    const bool calibrated = isCalibrated();
    m_calibrationNote->setVisible(!calibrated);
    m_calibrationButton->setVisible(!calibrated);
    m_controls->setEnabled(calibrated);
    const bool logX = m_workspace.calibration().xLog;
    m_everyStep->setText(logX ? QStringLiteral("X 倍率") : QStringLiteral("X 間隔"));
    m_everyStep->setAccessibleName(m_everyStep->text());
    m_step->setAccessibleName(m_everyStep->text());
    // A step the user typed survives a new calibration; only an empty field, or the uncalibrated
    // state, gets the default back.
    if (m_step->text().isEmpty() || !calibrated) {
        // On a logarithmic axis the step is a factor, and 1 would not move along it at all, so the
        // default there is 10, one decade.
        m_step->setText(logX ? QStringLiteral("10") : QStringLiteral("1"));
    }
    clearPreview();
    showAreaText();
}

void SeriesExtractionWindow::setPicture(picture::PictureDocumentPtr document) {
    // Handing over the document already shown changes nothing: the area, the seed and the preview
    // stay.
    if (document == m_document) {
        return;
    }
    // The running job searches the old document, so it is ended before that document is replaced.
    cancelExtraction();
    m_document = std::move(document);
    // The dragged area and the seed are places on the old picture and mean nothing on the new one.
    // The picked colour is kept and can be used again.
    m_draggedArea = QRectF();
    m_seedTwips.reset();
    clearPreview();
    showAreaText();
}

// Exchanges the document but keeps the area, the seed and the preview, whose positions still hold
// on the same picture. Only a running extraction ends, as it works on the document being replaced.
void SeriesExtractionWindow::setSamePicture(picture::PictureDocumentPtr document) {
    cancelExtraction();
    m_document = std::move(document);
}

void SeriesExtractionWindow::takeColourAt(QPointF twips) {
    // Picking ends with the first click, even when there is no document to read a colour from.
    startPicking(false);
    if (!m_document) {
        return;
    }
    const QPointF at = twips / picture::kTwipsPerPixel;
    m_colour = picture::seriesColourNear(*m_document, at);
    // Kept in twips like the other positions here; preview() converts it to the pixels the query
    // takes.
    m_seedTwips = twips;
    showColour();
    clearPreview();
}

bool SeriesExtractionWindow::isPicking() const {
    return m_pickButton->isChecked();
}

void SeriesExtractionWindow::startPicking(bool on) {
    // setChecked() emits toggled, which calls this method again; the second call finds the state
    // already equal and ends there.
    if (m_pickButton->isChecked() != on) {
        m_pickButton->setChecked(on);
    }
}

void SeriesExtractionWindow::setArea(const QRectF &twips) {
    // A drag up or to the left gives a negative width or height; normalized() turns it into the
    // same area with positive sides.
    m_draggedArea = twips.normalized();
    clearPreview();
    showAreaText();
    // clearPreview() signals only when it dropped points, but the area has changed in either case,
    // so listeners are told here too.
    emit previewChanged();
}

// Builds the area from the position texts of the four reference rows: rows 0 and 1 give the two X
// positions, rows 2 and 3 the two Y positions. A null rectangle means that they give no usable
// area.
QRectF SeriesExtractionWindow::plotAreaTwips() const {
    const model::ReferenceRows &rows = m_workspace.referenceRows();
    bool ok[4] = {false, false, false, false};
    double at[4];
    for (int i = 0; i < 4; ++i) {
        at[i] = rows[std::size_t(i)].positionText.toDouble(&ok[i]);
    }
    // One unreadable position is enough to give up the area, since each of the four fixes one
    // side.
    if (!(ok[0] && ok[1] && ok[2] && ok[3])) {
        return QRectF();
    }
    // The rows may be in either order: X positions 3000 and 600 still give a left edge of 600 and
    // a width of 2400.
    const QRectF area = QRectF(QPointF(at[0], at[2]), QPointF(at[1], at[3])).normalized();
    // Rows that were never clicked span nothing: the whole picture is the plot then.
    return area.width() >= picture::kTwipsPerPixel && area.height() >= picture::kTwipsPerPixel
               ? area
               : QRectF();
}

// The area the next extraction searches: the dragged one first, else the plot area. A null result
// stands for the whole picture, and showAreaText() names the three cases in the same order.
QRectF SeriesExtractionWindow::areaTwips() const {
    if (!m_draggedArea.isNull()) {
        return m_draggedArea;
    }
    return plotAreaTwips();
}

void SeriesExtractionWindow::showAreaText() {
    m_areaLabel->setText(!m_draggedArea.isNull()     ? QStringLiteral("ドラッグした範囲")
                         : !plotAreaTwips().isNull() ? QStringLiteral("プロット領域")
                                                     : QStringLiteral("ピクチャ全体"));
    // The button only undoes a drag, so it is off when there is none.
    m_plotAreaButton->setEnabled(!m_draggedArea.isNull());
}

void SeriesExtractionWindow::showColour() {
    QPalette palette = m_swatch->palette();
    // The swatch fills its background with the Window colour, so that is the role to set; before a
    // colour is picked it shows the palette's Base colour.
    palette.setColor(QPalette::Window,
                     m_colour ? QColor(*m_colour) : palette.color(QPalette::Base));
    m_swatch->setPalette(palette);
    m_swatch->setToolTip(m_colour ? QColor(*m_colour).name() : QString());
}

void SeriesExtractionWindow::showCount() {
    // Running is tested first: preview() empties the points before it starts the job, and the
    // label would otherwise go blank during the search.
    if (m_job->isRunning()) {
        m_count->setText(QStringLiteral("抽出しています..."));
    } else if (m_preview.empty()) {
        m_count->setText(QString());
    } else {
        m_count->setText(QStringLiteral("%1 点が見つかりました").arg(m_preview.size()));
    }
    // Add needs finished points, so this is refreshed wherever the preview or the job's state
    // changes.
    m_addButton->setEnabled(!m_preview.empty() && !m_job->isRunning());
}

std::optional<std::pair<double, double>> SeriesExtractionWindow::stepPixels(bool *valid) const {
    *valid = true;
    // No value with valid still true means a sample at every pixel; no value with valid false
    // means an entry that cannot be used. Callers have to look at valid first.
    if (!m_everyStep->isChecked()) {
        return std::nullopt;
    }
    const model::Calibration &c = m_workspace.calibration();
    bool ok = false;
    // Read with the C locale, so the decimal sign is a point whatever language the system uses.
    const double typed = QLocale::c().toDouble(m_step->text().trimmed(), &ok);
    // On a logarithmic axis the step is a factor: a constant distance on the picture.
    const double change = c.xLog ? (ok && typed > 1 ? std::log(typed) : 0) : typed;
    // Written as !(change > 0) so that a NaN is refused as well. A log factor of 1 or less has
    // become 0 above and ends here too, and a zero slope would divide by zero below.
    if (!ok || !(change > 0) || !std::isfinite(change) || c.xSlope == 0) {
        *valid = false;
        return std::nullopt;
    }
    // The slope is the change of X per twip, or of its natural logarithm on a log axis. With slope
    // 0.01 and intercept -20, a step of 5 is 500 twips and X is 0 at 2000 twips. With a log slope
    // of 0.001, a factor of 10 is ln 10 / 0.001, about 2303 twips. The absolute value covers an
    // axis whose values fall to the right.
    const double stepTwips = std::abs(change / c.xSlope);
    // Samples fall where X is a whole number of steps (from 0, or from 1 on a log axis).
    const double originTwips = -c.xIntercept / c.xSlope;
    // Checked again after the divisions: a finite step over a tiny slope can still overflow to
    // infinity.
    if (!std::isfinite(stepTwips) || !std::isfinite(originTwips) ||
        stepTwips < picture::kTwipsPerPixel / 100) {
        *valid = false;
        return std::nullopt;
    }
    return std::make_pair(stepTwips / picture::kTwipsPerPixel,
                          originTwips / picture::kTwipsPerPixel);
}

// Checks the entries, gathers them into a query in pixels and starts the job; the points arrive
// later in finishExtraction(). Each refusal returns before anything is changed, so an earlier
// preview stays on show.
void SeriesExtractionWindow::preview() {
    if (!isCalibrated() || !m_document) {
        return;
    }
    const QString title = platform::applicationTitle();
    if (!m_colour) {
        m_services.messageBox().show(QStringLiteral("先に「色を拾う」で系列の色を選んでください。"),
                                     platform::MsgIcon::Information, title);
        return;
    }
    if (!m_lines->isChecked() && !m_markers->isChecked()) {
        m_services.messageBox().show(QStringLiteral("「線」か「マーカー」を選んでください。"),
                                     platform::MsgIcon::Information, title);
        return;
    }
    bool valid = true;
    const auto step = stepPixels(&valid);
    if (!valid) {
        m_services.messageBox().show(badStepText(), platform::MsgIcon::Critical, title);
        return;
    }
    picture::SeriesQuery query;
    query.colour = *m_colour;
    query.tolerance = m_tolerance->value();
    const QRectF area = areaTwips();
    // A null area is passed on as it is, which leaves the whole picture to be searched.
    query.area = area.isNull() ? QRectF()
                               : QRectF(area.topLeft() / picture::kTwipsPerPixel,
                                        area.size() / picture::kTwipsPerPixel);
    query.lines = m_lines->isChecked();
    query.markers = m_markers->isChecked();
    // Without a step the query keeps its own defaults for both fields.
    if (step) {
        query.stepPixels = step->first;
        query.stepOrigin = step->second;
    }
    if (m_seedTwips) {
        query.seed = *m_seedTwips / picture::kTwipsPerPixel;
    }
    // Has to come before the start: finishExtraction() appends to m_preview, and old points would
    // be mixed with the new ones.
    clearPreview();
    m_job->start(m_document, query);
    // clearPreview() refreshed the label before the job ran, so it is refreshed once more to show
    // the search and keep Add off.
    showCount();
}

bool SeriesExtractionWindow::isExtracting() const {
    return m_job->isRunning();
}

void SeriesExtractionWindow::cancelExtraction() {
    // With nothing running no extractionEnded goes out, so callers such as setPicture() and
    // hideEvent() can call this freely.
    if (!m_job->isRunning()) {
        return;
    }
    m_job->cancel();
    showCount();
    emit extractionEnded();
}

void SeriesExtractionWindow::finishExtraction(const picture::SeriesPoints &points) {
    // Sent first, and for a refusal too, so listeners hear of the end before a message box opens.
    emit extractionEnded();
    if (points.refusal) {
        showCount();
        m_services.messageBox().show(refusalText(*points.refusal), platform::MsgIcon::Information,
                                     platform::applicationTitle());
        return;
    }
    // The job works in pixels and the preview is kept in twips, so each point is scaled back.
    // Their order by X is also the order in which addPoints() writes the lines.
    for (const QPointF &p : picture::seriesInXOrder(points)) {
        m_preview.push_back(p * picture::kTwipsPerPixel);
    }
    showCount();
    emit previewChanged();
}

void SeriesExtractionWindow::clearPreview() {
    // With no points to drop only the label and the Add button are refreshed; previewChanged is
    // held back, or each key typed in the step field would send it.
    if (m_preview.empty()) {
        showCount();
        return;
    }
    m_preview.clear();
    showCount();
    emit previewChanged();
}

void SeriesExtractionWindow::addPoints() {
    QStringList lines;
    model::ReadoutTexts texts;
    for (const QPointF &p : m_preview) {
        // Read out as a click there reads it, so the lines are what clicking would collect.
        const model::ReadoutOutcome outcome =
            model::readout(float(p.x()), float(p.y()), m_workspace.xPattern(),
                           m_workspace.yPattern(), m_workspace.calibration(), texts);
        // A point that cannot be read out is left out, and the others are still added.
        if (outcome.ok) {
            // Texts of 12.5 and 3 become the line "12.5,3".
            lines.append(texts.xText + u',' + texts.yText);
        }
    }
    // The lines already hold the texts, so the points can go before the signal; a slot of
    // pointsAdded then finds the preview empty and Add switched off.
    clearPreview();
    // When no point could be read out, no signal is sent and listeners never get an empty list.
    if (!lines.isEmpty()) {
        emit pointsAdded(lines);
    }
}

void SeriesExtractionWindow::reject() {
    // While a search runs, Esc or the close button only stops it and the window stays open; the
    // next one hides it.
    if (m_job->isRunning()) {
        cancelExtraction();
        return;
    }
    // Hides directly instead of calling QDialog::reject(), so the dialog's rejected and finished
    // signals are not sent.
    hide();
}

// Cleans up here because the window can also be hidden from outside, without reject(). The search
// ends first, then picking, and the preview is dropped, so the window comes back with no points
// and the pick button up.
void SeriesExtractionWindow::hideEvent(QHideEvent *event) {
    cancelExtraction();
    startPicking(false);
    clearPreview();
    QDialog::hideEvent(event);
}

} // namespace dialogs
