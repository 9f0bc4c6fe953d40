// SPDX-License-Identifier: GPL-3.0-or-later
// Real enhanced metafiles made by other programs, when the shared corpus is beside the
// checkout: each loads or is refused cleanly, and each that loads looks coarsely like its
// reference rendering and can be drawn again magnified.
#include "picture/CorpusComparison.h"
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

QString corpusDir() {
    return QStringLiteral(QUORVANE_CORPUS_DIR "/emf");
}

double aspect(const QRect &rect) {
    return double(rect.width()) / rect.height();
}

// Files we refuse although their reference shows a drawing, and why.
QString knownRefusal(const QString &fileName) {
    if (fileName == QLatin1String("libuemf_test_libuemf_p_ref.emf")) {
        // Its drawing is all EMF+ records, which we do not play; its EMF side draws nothing.
        return QStringLiteral("EMF+ only");
    }
    return {};
}

} // namespace

class TestEmfCorpus : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void metafileLooksLikeItsReference_data();
    void metafileLooksLikeItsReference();
};

void TestEmfCorpus::initTestCase() {
    if (!QFileInfo(corpusDir()).isDir()) {
        QSKIP("the shared enhanced metafile corpus is not beside this checkout");
    }
}

void TestEmfCorpus::metafileLooksLikeItsReference_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reference");
    const QDir dir(corpusDir());
    const QStringList files = dir.entryList({QStringLiteral("*.emf")}, QDir::Files, QDir::Name);
    for (const QString &file : files) {
        const QString reference =
            dir.filePath(QStringLiteral("reference/") + QFileInfo(file).completeBaseName() +
                         QStringLiteral(".png"));
        QTest::addRow("%s", qPrintable(file))
            << dir.filePath(file) << (QFileInfo::exists(reference) ? reference : QString());
    }
}

void TestEmfCorpus::metafileLooksLikeItsReference() {
    QFETCH(QString, path);
    QFETCH(QString, reference);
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
    const QRect ours = inkedBounds(document->image());
    const QRect theirs = inkedBounds(expected);
    QVERIFY2(!ours.isEmpty(), "the rendering is blank");

    // The references are trimmed to the drawing and at another scale; compare the drawings.
    const double aspectRatio = aspect(ours) / aspect(theirs);
    const double difference = coarseDifference(document->image(), expected);
    qInfo("%s: aspect ratio %.2f of the reference's, coarse difference %.3f", qPrintable(name),
          aspectRatio, difference);
    QVERIFY2(aspectRatio > 1 / 1.25 && aspectRatio < 1.25, "the drawing's proportions differ");
    QVERIFY2(difference < 0.12, "the drawing differs from the reference");
}

QTEST_MAIN(TestEmfCorpus)
#include "tst_emfcorpus.moc"
