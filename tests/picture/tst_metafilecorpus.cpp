// SPDX-License-Identifier: GPL-3.0-or-later
// Real metafiles made by other programs, when the shared corpus is beside the checkout, one
// table with a kind column: each loads or is refused cleanly, each enhanced one that loads can
// be drawn again magnified, and each that loads looks coarsely like its reference rendering.
#include "picture/CorpusComparison.h"
#include "picture/PictureLoader.h"
#include "picture/emf/EmfDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QtTest>

using testing::coarseDifference;
using testing::inkedBounds;

namespace {

QString corpusDir(const QString &kind) {
    return QStringLiteral(QUORVANE_CORPUS_DIR "/") + kind;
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

// Files we refuse although their reference shows a drawing, and why.
QString knownRefusal(const QString &fileName) {
    if (fileName == QLatin1String("libuemf_test_libuemf_p_ref.emf")) {
        // Its drawing is all EMF+ records, which we do not play; its EMF side draws nothing.
        return QStringLiteral("EMF+ only");
    }
    return {};
}

double aspect(const QRect &rect) {
    return double(rect.width()) / rect.height();
}

// The references are trimmed to the drawing and at another scale; compare the drawings.
void compareWithReference(const QImage &image, const QImage &expected, const QString &name) {
    const QRect ours = inkedBounds(image);
    const QRect theirs = inkedBounds(expected);
    QVERIFY2(!ours.isEmpty(), "the rendering is blank");
    const double aspectRatio = aspect(ours) / aspect(theirs);
    const double difference = coarseDifference(image, expected);
    qInfo("%s: aspect ratio %.2f of the reference's, coarse difference %.3f", qPrintable(name),
          aspectRatio, difference);
    constexpr double kAspectTolerance = 1.25;
    QVERIFY2(aspectRatio > 1 / kAspectTolerance && aspectRatio < kAspectTolerance,
             "the drawing's proportions differ");
    QVERIFY2(difference < 0.12, "the drawing differs from the reference");
}

// A Windows metafile through the picture loader: refused only with the fixed message and only
// without a reference.
void checkWindowsMetafile(const QString &path, const QString &reference) {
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
    const QString name = QFileInfo(path).fileName();
    const QRect shown = partShownByReference(name);
    compareWithReference(shown.isNull() ? result.image : result.image.copy(shown), expected, name);
}

// An enhanced metafile through its loader: refused only with a reason and only where the
// reference is blank too (or the refusal is known), drawn again magnified when it loads.
void checkEnhancedMetafile(const QString &path, const QString &reference) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString name = QFileInfo(path).fileName();
    std::optional<picture::PictureRefusal> error;
    const picture::PictureDocumentPtr document =
        picture::emf::loadEmfDocument(file.readAll(), &error);
    const QImage expected =
        reference.isEmpty() ? QImage() : QImage(reference).convertToFormat(QImage::Format_RGB32);
    // A blank reference: the reference renderer gave up on the file too.
    const bool blankReference = expected.isNull() || inkedBounds(expected).isEmpty();
    if (!document) {
        QVERIFY(error.has_value());
        QVERIFY2(blankReference || !knownRefusal(name).isEmpty(),
                 "a file with a reference rendering must load");
        return;
    }
    // Every file that loads draws again magnified without harm.
    QImage part(400, 400, QImage::Format_RGB32);
    QPainter painter(&part);
    document->draw(painter, QRectF(0, 0, 400, 400),
                   QRectF(QPointF(0, 0), QSizeF(document->size()) / 8));
    painter.end();
    if (blankReference) {
        return;
    }
    compareWithReference(document->image(), expected, name);
}

} // namespace

class TestMetafileCorpus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void metafileLooksLikeItsReference_data();
    void metafileLooksLikeItsReference();
};

void TestMetafileCorpus::initTestCase() {
    if (!QFileInfo(corpusDir(QStringLiteral("wmf"))).isDir() &&
        !QFileInfo(corpusDir(QStringLiteral("emf"))).isDir()) {
        QSKIP("the shared metafile corpus is not beside this checkout");
    }
}

void TestMetafileCorpus::metafileLooksLikeItsReference_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reference");
    for (const char *kindName : {"wmf", "emf"}) {
        const QString kind = QString::fromLatin1(kindName);
        const QDir dir(corpusDir(kind));
        const QStringList files =
            dir.entryList({QStringLiteral("*.") + kind}, QDir::Files, QDir::Name);
        for (const QString &file : files) {
            const QString reference =
                dir.filePath(QStringLiteral("reference/") + QFileInfo(file).completeBaseName() +
                             QStringLiteral(".png"));
            QTest::addRow("%s/%s", qPrintable(kind), qPrintable(file))
                << kind << dir.filePath(file)
                << (QFileInfo::exists(reference) ? reference : QString());
        }
    }
}

void TestMetafileCorpus::metafileLooksLikeItsReference() {
    QFETCH(QString, kind);
    QFETCH(QString, path);
    QFETCH(QString, reference);
    if (kind == QLatin1String("wmf")) {
        checkWindowsMetafile(path, reference);
    } else {
        checkEnhancedMetafile(path, reference);
    }
}

QTEST_MAIN(TestMetafileCorpus)
#include "tst_metafilecorpus.moc"
