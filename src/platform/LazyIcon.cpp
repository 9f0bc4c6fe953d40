// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LazyIcon.h"

#include <QApplication>
#include <QFileInfo>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOption>
#include <QWidget>
#include <optional>

namespace platform {

namespace {

class LazyIconEngine final : public QIconEngine {
public:
    explicit LazyIconEngine(std::function<QIcon()> make) : m_make(std::move(make)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    // Asked before anything is drawn; the icons made lazily are never empty, and answering
    // from the files would read them.
    bool isNull() override { return m_icon ? m_icon->isNull() : false; }
    QString key() const override { return QStringLiteral("quorvane-lazy"); }
    QIconEngine *clone() const override { return new LazyIconEngine(*this); }

private:
    LazyIconEngine(const LazyIconEngine &other) = default;

    const QIcon &icon() {
        if (!m_icon) {
            m_icon = m_make();
        }
        return *m_icon;
    }

    std::function<QIcon()> m_make;
    std::optional<QIcon> m_icon;
};

// Hands out the base style's standard icons lazily; everything else is the base style's.
class LazyIconStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption *option,
                       const QWidget *widget) const override {
        // The menu bar and the tool bar each make an extension button at once, which shows
        // only when the bar is too narrow; its icon is the one the window does not need yet.
        if (which != SP_ToolBarHorizontalExtensionButton &&
            which != SP_ToolBarVerticalExtensionButton) {
            return QProxyStyle::standardIcon(which, option, widget);
        }
        // For these icons a style reads only the option's common part (the direction).
        std::optional<QStyleOption> common;
        if (option != nullptr) {
            common.emplace(*option);
        }
        // The style or the widget may be gone by the time the icon is first drawn.
        const QPointer<QStyle> base(baseStyle());
        const QPointer<QWidget> forWidget(const_cast<QWidget *>(widget));
        return lazyIcon([base, forWidget, which, common] {
            return base ? base->standardIcon(which, common ? &*common : nullptr, forWidget.data())
                        : QIcon();
        });
    }
};

} // namespace

QIcon lazyIcon(std::function<QIcon()> make) {
    // QIcon owns the engine it is given.
    return QIcon(new LazyIconEngine(std::move(make)));
}

QIcon iconFromFiles(const QStringList &files) {
    QIcon icon;
    for (const QString &file : files) {
        QImageReader reader(file, QFileInfo(file).suffix().toLatin1());
        reader.setAutoDetectImageFormat(false);
        icon.addPixmap(QPixmap::fromImage(reader.read()));
    }
    return icon;
}

QIcon lazyIcon(const QStringList &files) {
    return lazyIcon([files] { return iconFromFiles(files); });
}

void installLazyStyleIcons(QApplication & /*application*/) {
    // The application owns the style it is given, and the proxy owns its base.
    QApplication::setStyle(new LazyIconStyle(QApplication::style()->name()));
}

} // namespace platform
