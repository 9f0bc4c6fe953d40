// The display-format window: how the X and Y readouts are written, changed live while the
// window is open and kept with Apply.
#pragma once

#include "platform/FormInstance.h"

#include <QDialog>

class frmXYformat : public QDialog {
    Q_OBJECT
public:
    // The window has no owner: the argument is ignored.
    explicit frmXYformat(QWidget *owner);
    static platform::FormInstance<frmXYformat> &instance();

    // The current patterns, as the pattern labels show them.
    QString xPattern() const;
    QString yPattern() const;

    void showModelessUnowned();
};
