// sbStatusBar: the main window's status bar with its five panels (status text, the readout,
// the colour panel, the date and the time) and one click notification carrying the panel's
// 1-based index.
#pragma once

#include <QStatusBar>
#include <array>

class QLabel;
class QTimer;

namespace mainwindow {

class StatusPanels final : public QStatusBar {
    Q_OBJECT
public:
    static constexpr int PanelCount = 5;

    explicit StatusPanels(QWidget *parent);

    // index counts from 1, as the panels are numbered.
    void setPanelText(int index, const QString &text);
    QString panelText(int index) const;
    QLabel *panel(int index) const;

    // The font the bar is drawn in, with a Japanese Gothic standing in where it is missing.
    static QFont panelFont();

signals:
    void panelClick(int index);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showDateAndTime();

    std::array<QLabel *, PanelCount> m_panels{};
    QTimer *m_clock = nullptr;
};

} // namespace mainwindow
