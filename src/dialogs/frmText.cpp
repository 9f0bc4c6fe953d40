#include "dialogs/frmText.h"

frmText::frmText(QWidget *owner) : QDialog(owner) {}

platform::FormInstance<frmText> &frmText::instance() {
    static platform::FormInstance<frmText> form;
    return form;
}

void frmText::appendPoint(const QString &, const QString &) {}
QString frmText::pointText() const { return {}; }
