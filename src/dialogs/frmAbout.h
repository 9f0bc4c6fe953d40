// The About box: the program icon, title and version, closed by its one button.
#pragma once

#include "platform/FormInstance.h"

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *owner);
    static platform::FormInstance<frmAbout> &instance();

    // Shows the box modal over its owner and returns when it has been closed.
    void showModal();

    // Esc: the OK button is also the cancel button.
    void reject() override;

private:
    void Form_Load();
    void cmdOK_Click();

    QLabel *picIcon = nullptr;
    QLabel *lblTitle = nullptr;
    QLabel *lblVersion = nullptr;
    QFrame *Line1_0 = nullptr;
    QPushButton *cmdOK = nullptr;
};
