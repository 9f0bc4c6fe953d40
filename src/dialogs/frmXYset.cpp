#include "dialogs/frmXYset.h"

frmXYset::frmXYset(QWidget *owner) : QDialog(owner) {}

platform::FormInstance<frmXYset> &frmXYset::instance() {
    static platform::FormInstance<frmXYset> form;
    return form;
}

void frmXYset::receivePicturePosition(float, float) {}
