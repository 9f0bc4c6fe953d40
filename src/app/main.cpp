// Quorvane: reads graph coordinates off a picture of a chart.
#include "main_window/frmMain.h"

#include <QApplication>

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    return runQuorvane(app);
}
