// SPDX-License-Identifier: GPL-3.0-or-later
// The About box: the program icon, title and version, closed by its one button.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

namespace dialogs {

class AboutDialog final : public QDialog {
    Q_OBJECT
public:
    // Centred on its owner (or the screen without one).
    explicit AboutDialog(QWidget *owner);

    // Shows the box modal over its owner and returns when it has been closed.
    void showModal();

private:
    QLabel *m_iconLabel = nullptr;
    QLabel *m_titleLabel = nullptr;
    QLabel *m_versionLabel = nullptr;
    QFrame *m_separatorLine = nullptr;
    QPushButton *m_okButton = nullptr;
};

} // namespace dialogs
