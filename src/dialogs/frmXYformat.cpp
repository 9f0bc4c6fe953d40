#include "dialogs/frmXYformat.h"

frmXYformat::frmXYformat(QWidget *) : QDialog(nullptr) {}

platform::FormInstance<frmXYformat> &frmXYformat::instance() {
    static platform::FormInstance<frmXYformat> form;
    return form;
}

QString frmXYformat::xPattern() const { return {}; }
QString frmXYformat::yPattern() const { return {}; }
void frmXYformat::showModelessUnowned() { show(); }
