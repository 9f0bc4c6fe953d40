// The clipboard's picture, behind an interface so tests can put one there.
#pragma once

#include <QImage>

namespace platform {

class ClipboardService {
public:
    virtual ~ClipboardService() = default;
    // The clipboard's bitmap, or a null image when it holds none.
    virtual QImage image() const = 0;
};

class QtClipboardService final : public ClipboardService {
public:
    QImage image() const override;
};

} // namespace platform
