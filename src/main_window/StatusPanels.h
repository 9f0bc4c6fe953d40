// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's status bar with its five panels (status text, the readout, the colour
// panel, the date and the time) and one click notification naming the panel.
#pragma once

#include <QStatusBar>
#include <array>

class QLabel;
class QTimer;

namespace mainwindow {

// The panels, numbered from 1 in their order on the bar.
enum class StatusPanel { Status = 1, Readout, Colour, Date, Time };

class StatusPanels final : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int PanelCount = 5;

    explicit StatusPanels(QWidget *parent);

    void setPanelText(StatusPanel which, const QString &text);
    // Puts the colour panel's picture in; called once the window has shown.
    void showPictures();
    QString panelText(StatusPanel which) const;
    QLabel *panel(StatusPanel which) const;

    // The font the bar is drawn in, with a Japanese Gothic standing in where it is missing.
    static QFont panelFont();

signals:
    void panelClicked(mainwindow::StatusPanel which);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showDateAndTime();
    void fitReadoutPanel();

    std::array<QLabel *, PanelCount> m_panels{};
    QTimer *m_clock = nullptr;
};

} // namespace mainwindow
