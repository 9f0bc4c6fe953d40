// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/StoppableDevice.h"

namespace picture {

StoppableDevice::StoppableDevice(QIODevice &device, const std::atomic_bool *stop)
    : m_device(device), m_stop(stop) {
    // Unbuffered: every read of the decoder reaches readData, so none is served after a stop
    // from bytes read ahead before it.
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    QIODevice::seek(m_device.pos());
}

bool StoppableDevice::seek(qint64 position) {
    return !stopped() && m_device.seek(position) && QIODevice::seek(position);
}

qint64 StoppableDevice::readData(char *data, qint64 maxSize) {
    if (stopped()) {
        return -1;
    }
    return m_device.read(data, maxSize);
}

} // namespace picture
