// SPDX-License-Identifier: GPL-3.0-or-later
// The toolkit's floor for the start-up figures: the least a Qt Widgets program does to show a
// window, optionally after decoding a picture given on the command line with QImageReader and
// painting it (a PDF's first page through Poppler, an SVG through Qt SVG). Quorvane's start-up
// is measured against this program under the same X server. On its first painted picture it
// logs "picture shown" with the monotonic clock's nanoseconds, under the same logging category
// and rule as Quorvane ("quorvane.startup.info=true").
//
//   bench_minimal_window [PICTURE]   an empty window, or one showing the decoded picture
//   bench_minimal_window --text [PICTURE]
//                                    a window drawing one line of Japanese text: what the
//                                    first text costs any program (font set-up, one face),
//                                    over the decoded picture when one is given
#include <QApplication>
#include <QDeadlineTimer>
#include <QImage>
#include <QImageReader>
#include <QLoggingCategory>
#include <QPaintEvent>
#include <QPainter>
#include <QSvgRenderer>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <poppler-qt6.h>

namespace {

Q_LOGGING_CATEGORY(startupLog, "quorvane.startup", QtWarningMsg)

QImage readPicture(const QString &path) {
    if (path.endsWith(u".pdf", Qt::CaseInsensitive)) {
        const std::unique_ptr<Poppler::Document> document = Poppler::Document::load(path);
        if (!document || document->numPages() < 1) {
            return {};
        }
        const std::unique_ptr<Poppler::Page> page = document->page(0);
        return page ? page->renderToImage(96.0, 96.0) : QImage();
    }
    if (path.endsWith(u".svg", Qt::CaseInsensitive)) {
        QSvgRenderer renderer(path);
        if (!renderer.isValid()) {
            return {};
        }
        QImage image(renderer.defaultSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        renderer.render(&painter);
        return image;
    }
    return QImageReader(path).read();
}

class MinimalWindow final : public QWidget {
public:
    MinimalWindow(QImage picture, QString text)
        : m_picture(std::move(picture)), m_text(std::move(text)) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent *event) override {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().color(QPalette::Window));
        if (!m_picture.isNull()) {
            painter.drawImage(event->rect().topLeft(), m_picture, event->rect());
            if (!m_shownLogged) {
                m_shownLogged = true;
                qCInfo(startupLog, "picture shown %lld",
                       static_cast<long long>(
                           QDeadlineTimer::current(Qt::PreciseTimer).deadlineNSecs()));
            }
        }
        if (!m_text.isEmpty()) {
            painter.drawText(rect(), Qt::AlignCenter, m_text);
        }
    }

private:
    QImage m_picture;
    QString m_text;
    bool m_shownLogged = false;
};

} // namespace

int main(int argc, char *argv[]) {
    QApplication app(argc, argv);
    QImage picture;
    QString text;
    const QStringList arguments = QCoreApplication::arguments();
    qsizetype pictureAt = 1;
    if (arguments.size() > 1 && arguments.at(1) == u"--text") {
        text = QStringLiteral("ファイル(F)  編集(E)  表示(V)");
        pictureAt = 2;
    }
    if (arguments.size() > pictureAt) {
        picture = readPicture(arguments.at(pictureAt));
    }
    MinimalWindow window(std::move(picture), text);
    window.setWindowTitle(QStringLiteral("minimal window"));
    // The size of Quorvane's first showing (7500 x 5295 twips of client area at 96 dpi); with
    // text, at least as wide as the text, so its font is set up before the window shows, as
    // for any window that sizes a menu or a label to its caption.
    int width = 500;
    if (!text.isEmpty()) {
        width = std::max(width, window.fontMetrics().horizontalAdvance(text));
    }
    window.resize(width, 353);
    window.show();
    return QApplication::exec();
}
