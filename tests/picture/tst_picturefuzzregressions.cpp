// SPDX-License-Identifier: GPL-3.0-or-later
// Replays every input the picture fuzzers ever found trouble with, one table of (folder,
// loader): the picture findings through the loader and the metafile player alone, the
// metafile findings through their own kind's loader. Each must load or be refused cleanly.
#include "picture/PictureLoader.h"
#include "picture/emf/EmfDocument.h"
#include "picture/wmf/WmfDocument.h"
#include "picture/wmf/WmfRender.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

// Where findings are kept, the files that are findings there, and the loader they go through.
struct FindingFolder {
    const char *folder; // below the test data
    const char *pattern;
    const char *loader;
};

constexpr FindingFolder kFindingFolders[] = {
    {"fuzz/picture", "*.bin", "picture"},
    {"fuzz/wmf", "*.wmf", "wmf"},
    {"emf/fuzz", "*", "emf"},
};

// Through the picture loader: a document, a page choice, or a refusal with the fixed message;
// then, as the fuzzer did, through the metafile player into a small image.
void replayThroughLoader(const QByteArray &bytes) {
    const picture::PictureLoadResult result = picture::loadPictureBytes(bytes);
    if (result.ok()) {
        QVERIFY(!result.image.isNull());
        QCOMPARE(result.document->size(), result.image.size());
    } else if (result.needsPageChoice()) {
        QVERIFY(result.document == nullptr);
        QVERIFY(result.pages->pageCount() >= 2);
    } else {
        QVERIFY(result.image.isNull());
        QVERIFY(result.document == nullptr);
        QVERIFY(picture::refusalMessage(result.refusal) == picture::pictureLoadErrorText() ||
                picture::refusalMessage(result.refusal) == picture::pictureTooLargeErrorText());
    }

    if (const auto document = picture::wmf::WmfDocument::parse(bytes)) {
        QImage image(document->naturalSize().boundedTo(QSize(192, 192)), QImage::Format_RGB32);
        QVERIFY(!image.isNull());
        image.fill(Qt::white);
        QPainter painter(&image);
        document->play(painter, image.size());
    }
}

// Through the WMF renderer: an image exactly when there is no refusal, and a reason otherwise.
void replayThroughWmf(const QByteArray &bytes) {
    QString message;
    std::optional<picture::PictureRefusal> kind;
    const QImage image = picture::wmf::renderWmf(bytes, &message, &kind);
    QCOMPARE(image.isNull(), kind.has_value());
    QCOMPARE(message.isEmpty(), !kind.has_value());
}

// Through the EMF loader, and a part of what loads drawn again magnified.
void replayThroughEmf(const QByteArray &bytes) {
    const picture::PictureDocumentPtr document = picture::emf::loadEmfDocument(bytes);
    if (document) {
        QImage part(128, 128, QImage::Format_RGB32);
        QPainter painter(&part);
        document->draw(painter, QRectF(0, 0, 128, 128),
                       QRectF(QPointF(0, 0), QSizeF(document->size()) / 4));
    }
}

} // namespace

class TestPictureFuzzRegressions : public QObject {
    Q_OBJECT

private slots:
    void findingIsHandled_data();
    void findingIsHandled();
};

void TestPictureFuzzRegressions::findingIsHandled_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("loader");
    int rows = 0;
    for (const FindingFolder &folder : kFindingFolders) {
        const QDir dir(QStringLiteral(QUORVANE_TEST_DATA "/") + QLatin1String(folder.folder));
        const QStringList files =
            dir.entryList({QLatin1String(folder.pattern)}, QDir::Files | QDir::Hidden, QDir::Name);
        for (const QString &file : files) {
            if (file.endsWith(QLatin1String(".md"))) {
                continue;
            }
            QTest::addRow("%s/%s", folder.folder, qPrintable(file))
                << dir.filePath(file) << QString::fromLatin1(folder.loader);
            ++rows;
        }
    }
    if (rows == 0) {
        QSKIP("no fuzz findings are kept");
    }
}

void TestPictureFuzzRegressions::findingIsHandled() {
    QFETCH(QString, path);
    QFETCH(QString, loader);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    if (loader == QLatin1String("picture")) {
        replayThroughLoader(bytes);
    } else if (loader == QLatin1String("wmf")) {
        replayThroughWmf(bytes);
    } else {
        QCOMPARE(loader, QStringLiteral("emf"));
        replayThroughEmf(bytes);
    }
}

QTEST_MAIN(TestPictureFuzzRegressions)
#include "tst_picturefuzzregressions.moc"
