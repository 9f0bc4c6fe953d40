// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's status bar with its five panels (status text, the readout, the colour
// panel, the date and the time) and one click notification naming the panel. Panel 1 shows its
// own text (the zoom, or "ｽﾃｰﾀｽ") unless a note is in force; each note ends on its own.
#pragma once

#include <QStatusBar>
#include <array>
#include <vector>

class QLabel;
class QTimer;

namespace mainwindow {

class ReadoutLabel;

// The panels, numbered from 1 in their order on the bar.
enum class StatusPanel { Status = 1, Readout, Colour, Date, Time };

// The notes panel 1 shows for a while over its own text.
enum class StatusNote { Loading, NothingToSnap, SettingsKept };

class StatusPanels final : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int PanelCount = 5;

    explicit StatusPanels(QWidget *parent);

    // For panel 1 this is its own text, shown whenever no note is in force.
    void setPanelText(StatusPanel which, const QString &text);
    // Shows text in panel 1 until endNote, or for milliseconds when that is above 0. The newest
    // note in force is shown; when it ends, the one before it or the panel's own text is back,
    // whatever was shown in between. Showing a note again makes it the newest.
    void showNote(StatusNote which, const QString &text, int milliseconds = 0);
    void endNote(StatusNote which);
    bool noteShown(StatusNote which) const;
    // Puts the colour panel's picture in; called once the window has shown.
    void showPictures();
    // The whole text: panel 1 shortens a text too wide for it only where it draws it, keeping a
    // parenthesised end such as "(Esc で中止)" whole.
    QString panelText(StatusPanel which) const;
    QLabel *panel(StatusPanel which) const;

    // The font the bar is drawn in, with a Japanese Gothic standing in where it is missing.
    static QFont panelFont();
    // Panel 1's own text while the picture is at 100 %.
    static QString restingStatusText();

signals:
    void panelClicked(mainwindow::StatusPanel which);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Note {
        StatusNote which;
        QString text;
        QTimer *timer; // owned by the bar; null for a note that lasts until it is ended
    };

    void showDateAndTime();
    void fitReadoutPanel();
    void showStatusText();

    std::array<QLabel *, PanelCount> m_panels{};
    ReadoutLabel *m_readout = nullptr; // panel 2, also in m_panels
    QTimer *m_clock = nullptr;
    QString m_statusText;
    std::vector<Note> m_notes; // oldest first
};

} // namespace mainwindow
