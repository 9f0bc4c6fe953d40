// SPDX-License-Identifier: GPL-3.0-or-later
// Real metafiles made by other programs, when the shared corpus is beside the checkout: each
// loads or is refused cleanly, and each that loads looks coarsely like its reference rendering.
#include "picture/CorpusComparison.h"
#include "picture/PictureLoader.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QtTest>

using testing::coarseDifference;
using testing::inkedBounds;

namespace {

QString corpusDir() {
    return QStringLiteral(QUORVANE_CORPUS_DIR "/wmf");
}

// The part of our picture a reference shows, for references that do not show the whole
// drawing; null for the others. The text sample has no size of its own, and the program that
// made its reference sized the picture from a rough guess of the text's extent: it ends at
// x = 172 and y = 316, in the middle of the lines drawn at x = 150 and above the last line at
// y = 320. Ours holds everything the file draws (260 x 340); the reference is at our scale.
QRect partShownByReference(const QString &fileName) {
    if (fileName == QLatin1String("libwmf-examples_text.wmf")) {
        return QRect(0, 0, 172, 316);
    }
    return {};
}

double aspect(const QRect &rect) {
    return double(rect.width()) / rect.height();
}

} // namespace

class TestWmfCorpus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void metafileLooksLikeItsReference_data();
    void metafileLooksLikeItsReference();
};

void TestWmfCorpus::initTestCase() {
    if (!QFileInfo(corpusDir()).isDir()) {
        QSKIP("the shared metafile corpus is not beside this checkout");
    }
}

void TestWmfCorpus::metafileLooksLikeItsReference_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reference");
    const QDir dir(corpusDir());
    const QStringList files = dir.entryList({QStringLiteral("*.wmf")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const QString reference =
            dir.filePath(QStringLiteral("reference/") + QFileInfo(file).completeBaseName() +
                         QStringLiteral(".png"));
        QTest::addRow("%s", qPrintable(file))
            << dir.filePath(file) << (QFileInfo::exists(reference) ? reference : QString());
    }
}

void TestWmfCorpus::metafileLooksLikeItsReference() {
    QFETCH(QString, path);
    QFETCH(QString, reference);

    const picture::PictureLoadResult result = picture::loadPictureFile(path);
    if (!result.ok()) {
        // Refusing is allowed, but only with the fixed message.
        QVERIFY(result.image.isNull());
        QVERIFY(picture::refusalMessage(result.refusal) == picture::pictureLoadErrorText() ||
                picture::refusalMessage(result.refusal) == picture::pictureTooLargeErrorText());
        QVERIFY2(reference.isEmpty(), "a file with a reference rendering must load");
        return;
    }
    if (reference.isEmpty()) {
        return; // no reference: loading without harm is all there is to check
    }
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!expected.isNull());
    const QRect shown = partShownByReference(QFileInfo(path).fileName());
    const QImage image = shown.isNull() ? result.image : result.image.copy(shown);
    const QRect ours = inkedBounds(image);
    const QRect theirs = inkedBounds(expected);
    QVERIFY2(!ours.isEmpty(), "the rendering is blank");

    // The references are trimmed to the drawing and at another scale; compare the drawings.
    const double aspectRatio = aspect(ours) / aspect(theirs);
    const double difference = coarseDifference(image, expected);
    qInfo("%s: aspect ratio %.2f of the reference's, coarse difference %.3f",
          qPrintable(QFileInfo(path).fileName()), aspectRatio, difference);
    constexpr double kAspectTolerance = 1.25;
    QVERIFY2(aspectRatio > 1 / kAspectTolerance && aspectRatio < kAspectTolerance,
             "the drawing's proportions differ");
    QVERIFY2(difference < 0.12, "the drawing differs from the reference");
}

QTEST_MAIN(TestWmfCorpus)
#include "tst_wmfcorpus.moc"
