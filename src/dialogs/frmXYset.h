// The calibration window: four reference rows, each a value, a power-of-ten exponent and a
// position read off the picture, turned into the picture-to-graph mapping on OK.
#pragma once

#include "platform/FormInstance.h"

#include <QDialog>

class frmXYset : public QDialog {
    Q_OBJECT
public:
    explicit frmXYset(QWidget *owner);
    static platform::FormInstance<frmXYset> &instance();

    // A left click on the picture: the selected row's position takes x (X rows) or y (Y rows).
    void receivePicturePosition(float x, float y);
};
