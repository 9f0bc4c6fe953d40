// tbToolBar: the main window's four keyed buttons. A click is reported by the button's key;
// the crosshair button keeps its own pressed state.
#pragma once

#include <QToolBar>

namespace mainwindow {

class MainToolbar final : public QToolBar {
    Q_OBJECT
public:
    explicit MainToolbar(QWidget *parent);

    // The button with the given key, or null.
    QAction *button(const QString &key) const;

signals:
    void buttonClick(const QString &key);
};

} // namespace mainwindow
