// SPDX-License-Identifier: GPL-3.0-or-later
// Replays every input the picture fuzzers ever found trouble with: each must now load or be
// refused with the fixed message, through the loader and through the metafile player alone.
#include "picture/PictureLoader.h"
#include "picture/wmf/WmfDocument.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QtTest>

namespace {

QString findingsDir() {
    return QStringLiteral(QUORVANE_TEST_DATA "/fuzz/picture");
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
    const QDir dir(findingsDir());
    const QStringList files =
        dir.entryList({QStringLiteral("*.bin")}, QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &file : files) {
        QTest::addRow("%s", qPrintable(file)) << dir.filePath(file);
    }
    if (files.isEmpty()) {
        QSKIP("no fuzz findings are kept");
    }
}

void TestPictureFuzzRegressions::findingIsHandled() {
    QFETCH(QString, path);
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();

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

    // The fuzzer played metafiles into a small image; do the same.
    if (const auto document = picture::wmf::WmfDocument::parse(bytes)) {
        QImage image(document->naturalSize().boundedTo(QSize(192, 192)), QImage::Format_RGB32);
        QVERIFY(!image.isNull());
        image.fill(Qt::white);
        QPainter painter(&image);
        document->play(painter, image.size());
    }
}

QTEST_MAIN(TestPictureFuzzRegressions)
#include "tst_picturefuzzregressions.moc"
