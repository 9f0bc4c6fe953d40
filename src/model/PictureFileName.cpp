// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/PictureFileName.h"

#include <QStringView>
#include <array>

namespace model {

namespace {

constexpr std::array<QStringView, 11> kThreeLetterEndings = {
    u"bmp", u"ico", u"jpg", u"jpe", u"gif", u"wmf", u"emf", u"png", u"tif", u"svg", u"pdf"};
constexpr std::array<QStringView, 3> kFourLetterEndings = {u"jpeg", u"tiff", u"webp"};

// N is deduced from the argument, so one body serves both tables although their element counts
// differ.
template <std::size_t N>
bool endsInOneOf(QStringView path, const std::array<QStringView, N> &endings) {
    for (const QStringView ending : endings) {
        // The length test keeps right() from being asked for more characters than the path has; a
        // path such as "a" just moves on to the next ending.
        if (path.size() >= ending.size() &&
            path.right(ending.size()).compare(ending, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}

} // namespace

bool isPictureFile(const QString &path) {
    return endsInOneOf(path, kThreeLetterEndings) || endsInOneOf(path, kFourLetterEndings);
}

} // namespace model
