#include "dialogs/frmAbout.h"

frmAbout::frmAbout(QWidget *owner) : QDialog(owner) {}

platform::FormInstance<frmAbout> &frmAbout::instance() {
    static platform::FormInstance<frmAbout> form;
    return form;
}

void frmAbout::showModal() { exec(); }
