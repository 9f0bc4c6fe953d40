#include "model/PictureFileName.h"

#include <QStringView>

namespace model {

bool isPictureFile(const QString &path) {
    if (path.size() < 3) {
        return false;
    }
    const QStringView tail = QStringView(path).right(3);
    return tail == u"bmp" || tail == u"ico" || tail == u"jpg" || tail == u"wmf" || tail == u"gif";
}

} // namespace model
