// SPDX-License-Identifier: GPL-3.0-or-later
// The clipboard's picture, behind an interface so tests can put one there.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace platform {

class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    // The clipboard's bitmap, or a null image when it holds none.
    virtual QImage image() const = 0;
    // The clipboard's data of this type (such as "image/png" or "image/svg+xml") as it was put
    // there; empty when it holds none.
    virtual QByteArray data(const QString &mimeType) const = 0;
};

class QtClipboardService final : public ClipboardService {
public:
    QImage image() const override;
    QByteArray data(const QString &mimeType) const override;
};

} // namespace platform
