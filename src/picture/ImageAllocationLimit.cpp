// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/ImageAllocationLimit.h"

#include <QImageReader>

namespace picture {

namespace {

// Guards Qt's limit, which is itself one value for the process.
std::mutex &limitTurn() {
    static std::mutex turn;
    return turn;
}

} // namespace

ScopedImageAllocationLimit::ScopedImageAllocationLimit(qint64 limitBytes)
    : m_turn(limitTurn()), m_previousMiB(QImageReader::allocationLimit()) {
    // Qt counts whole mebibytes; rounded up so that a picture at the limit still decodes.
    QImageReader::setAllocationLimit(int((limitBytes + (1 << 20) - 1) >> 20));
}

ScopedImageAllocationLimit::~ScopedImageAllocationLimit() {
    QImageReader::setAllocationLimit(m_previousMiB);
}

} // namespace picture
