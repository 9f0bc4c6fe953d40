// SPDX-License-Identifier: GPL-3.0-or-later
// A read-only view of another device that gives nothing more once a stop flag is set: a
// decoder reading through it ends at its next read (its next block of rows or bytes) instead of
// decoding a picture nobody wants any more.
#pragma once

#include <QIODevice>
#include <atomic>

namespace picture {

class StoppableDevice final : public QIODevice {
public:
    // device must be open for reading and outlive this; stop may be null (never stops).
    StoppableDevice(QIODevice &device, const std::atomic_bool *stop);

    bool isSequential() const override { return m_device.isSequential(); }
    qint64 size() const override { return m_device.size(); }
    bool seek(qint64 position) override;
    bool stopped() const { return m_stop != nullptr && m_stop->load(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QIODevice &m_device;
    const std::atomic_bool *m_stop;
};

} // namespace picture
