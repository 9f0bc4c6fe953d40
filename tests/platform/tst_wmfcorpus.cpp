// Real metafiles made by other programs, when the shared corpus is beside the checkout: each
// loads or is refused cleanly, and each that loads looks coarsely like its reference rendering.
#include "platform/PictureLoader.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QtTest>

namespace {

QString corpusDir() {
    return QStringLiteral(QUORVANE_CORPUS_DIR "/wmf");
}

// The smallest rectangle holding every pixel that is not near white.
QRect inkedBounds(const QImage &image) {
    QRect bounds;
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(line[x]) < 245) {
                bounds |= QRect(x, y, 1, 1);
            }
        }
    }
    return bounds;
}

// Both pictures trimmed to their drawing, shrunk to a coarse grid of grey levels and compared:
// the mean difference, 0 for equal and 1 for black against white.
double coarseDifference(const QImage &ours, const QImage &reference) {
    constexpr int kGrid = 24;
    const auto coarse = [](const QImage &image) {
        const QImage trimmed = image.copy(inkedBounds(image));
        return trimmed.scaled(kGrid, kGrid, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_Grayscale8);
    };
    const QImage a = coarse(ours);
    const QImage b = coarse(reference);
    double sum = 0;
    for (int y = 0; y < kGrid; ++y) {
        for (int x = 0; x < kGrid; ++x) {
            sum += qAbs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x]));
        }
    }
    return sum / (kGrid * kGrid * 255.0);
}

// How far a drawing's width-to-height ratio may stray from its reference's. The reference of
// the text sample ends at its right edge in the middle of the rotated lines the file draws
// there; our picture shows them whole, so it is wider.
double aspectTolerance(const QString &fileName) {
    return fileName == QLatin1String("libwmf-examples_text.wmf") ? 1.4 : 1.25;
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

    const platform::PictureLoadResult result = platform::loadPictureFile(path);
    if (!result.ok()) {
        // Refusing is allowed, but only with the fixed message.
        QVERIFY(result.image.isNull());
        QVERIFY(result.error == platform::pictureLoadErrorText() ||
                result.error == platform::pictureTooLargeErrorText());
        QVERIFY2(reference.isEmpty(), "a file with a reference rendering must load");
        return;
    }
    if (reference.isEmpty()) {
        return; // no reference: loading without harm is all there is to check
    }
    const QImage expected = QImage(reference).convertToFormat(QImage::Format_RGB32);
    QVERIFY(!expected.isNull());
    const QRect ours = inkedBounds(result.image);
    const QRect theirs = inkedBounds(expected);
    QVERIFY2(!ours.isEmpty(), "the rendering is blank");

    // The references are trimmed to the drawing and at another scale; compare the drawings.
    const double aspectRatio = aspect(ours) / aspect(theirs);
    const double difference = coarseDifference(result.image, expected);
    qInfo("%s: aspect ratio %.2f of the reference's, coarse difference %.3f",
          qPrintable(QFileInfo(path).fileName()), aspectRatio, difference);
    const double tolerance = aspectTolerance(QFileInfo(path).fileName());
    QVERIFY2(aspectRatio > 1 / tolerance && aspectRatio < tolerance,
             "the drawing's proportions differ");
    QVERIFY2(difference < 0.12, "the drawing differs from the reference");
}

QTEST_MAIN(TestWmfCorpus)
#include "tst_wmfcorpus.moc"
