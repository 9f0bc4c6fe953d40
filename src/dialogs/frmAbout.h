// The About box: program icon, title and version.
#pragma once

#include "platform/FormInstance.h"

#include <QDialog>

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *owner);
    static platform::FormInstance<frmAbout> &instance();

    // Shows the box modally over its owner and returns when it is closed.
    void showModal();
};
