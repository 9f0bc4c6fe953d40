// The point list window: the collected points as editable text, one "x,y" line each.
#pragma once

#include "platform/FormInstance.h"

#include <QDialog>

class frmText : public QDialog {
    Q_OBJECT
public:
    explicit frmText(QWidget *owner);
    static platform::FormInstance<frmText> &instance();

    // Adds the line x + "," + y at the end of the list.
    void appendPoint(const QString &xText, const QString &yText);
    // The list as a file receives it: every line ended by CR LF.
    QString pointText() const;
};
