/*
 * Joins the arguments after the first into one space-separated text.
 */
#include "main_window/StartFacts.h"

namespace mainwindow {

QString StartFacts::commandLineText(const QStringList &arguments) {
    return arguments.mid(1).join(u' ');
}

} // namespace mainwindow
