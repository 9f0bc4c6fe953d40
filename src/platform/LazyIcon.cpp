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

// The icon theme's name and Qt's own file of a dialog button's icon.
struct ButtonIcon {
    QStyle::StandardPixmap which;
    const char *themeName;
    const char *file;
};
constexpr ButtonIcon kButtonIcons[] = {
    {QStyle::SP_DialogOkButton, "dialog-ok", "ok"},
    {QStyle::SP_DialogCancelButton, "dialog-cancel", "cancel"},
    {QStyle::SP_DialogYesButton, "dialog-ok", "yes"},
    {QStyle::SP_DialogNoButton, "dialog-cancel", "no"},
    {QStyle::SP_DialogCloseButton, "window-close", "close"},
    {QStyle::SP_DialogApplyButton, "dialog-ok-apply", "apply"},
    {QStyle::SP_DialogSaveButton, "document-save", "save"},
    {QStyle::SP_DialogOpenButton, "document-open", "open"},
    {QStyle::SP_DialogHelpButton, "help-contents", "help"},
    {QStyle::SP_DialogResetButton, "edit-clear", "clear"},
    {QStyle::SP_DialogDiscardButton, "edit-delete", "delete"},
};

// The base style would add Qt's PNG files by name, which has Qt ask every image plugin
// (Qt SVG, TIFF, WebP) what the file is, the first time a message box shows its buttons;
// read as the PNGs they are, they load none.
std::optional<QIcon> buttonIcon(QStyle::StandardPixmap which) {
    for (const ButtonIcon &button : kButtonIcons) {
        if (button.which != which) {
            continue;
        }
        QIcon themed = QIcon::fromTheme(QLatin1String(button.themeName));
        if (!themed.isNull()) {
            return themed;
        }
        QStringList files;
        for (const char *size : {"16", "32", "128"}) {
            files << QStringLiteral(
                         ":/qt-project.org/styles/commonstyle/images/standardbutton-%1-%2.png")
                         .arg(QLatin1String(button.file), QLatin1String(size));
        }
        return iconFromFiles(files);
    }
    return std::nullopt;
}

// Hands out the base style's standard icons lazily, and the dialog buttons' from their files
// read by their own format; everything else is the base style's.
class LazyIconStyle final : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    QIcon standardIcon(StandardPixmap which, const QStyleOption *option,
                       const QWidget *widget) const override {
        if (std::optional<QIcon> button = buttonIcon(which)) {
            return *button;
        }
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
