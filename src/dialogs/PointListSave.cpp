#include "dialogs/PointListSave.h"

namespace dialogs {

void savePointList() {}
QString WritePointsFile(const QString &) { return {}; }

} // namespace dialogs
