// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/LazyIcon.h"

#include <QApplication>
#include <QImage>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Checks that icons from platform::lazyIcon put off reading their files and still draw what an
// ordinary QIcon draws. Two tests write single-colour PNG files into a temporary folder and
// compare pixmaps, sizes or pixels. The third takes an icon from the application style, installs
// the lazy style icons and compares the two, so its order of calls matters.
void writeIcon(const QString &path, const QColor &colour) {
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    QVERIFY(image.save(path, "PNG"));
}

} // namespace

class TestLazyIcon final : public QObject {
    Q_OBJECT
private slots:
    void readsItsFileOnlyWhenFirstDrawn();
    void drawsWhatAPlainIconDraws();
    void extensionButtonIconsAreTheStylesOwn();
};

// The file does not exist when the icon is made: an icon that read it then would stay empty.
void TestLazyIcon::readsItsFileOnlyWhenFirstDrawn() {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("late.png"));
    const QIcon icon = platform::lazyIcon(QStringList{path});
    // The icon counts as non-null though its file is still missing.
    QVERIFY(!icon.isNull());
    writeIcon(path, Qt::red);
    const QImage drawn = icon.pixmap(16, 16).toImage();
    QCOMPARE(drawn.size(), QSize(16, 16));
    // A red centre proves that the file written after the icon was made is the one drawn.
    QCOMPARE(drawn.pixelColor(8, 8), QColor(Qt::red));
}

void TestLazyIcon::drawsWhatAPlainIconDraws() {
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("small.png"));
    const QString large = dir.filePath(QStringLiteral("large.png"));
    writeIcon(small, Qt::blue);
    QImage big(32, 32, QImage::Format_ARGB32);
    big.fill(Qt::green);
    QVERIFY(big.save(large, "PNG"));
    QIcon plain;
    plain.addFile(small);
    plain.addFile(large);
    const QIcon lazy = platform::lazyIcon(QStringList{small, large});
    // The sizes must agree before anything has been drawn from the lazy icon.
    QCOMPARE(lazy.availableSizes(), plain.availableSizes());
    for (const int side : {16, 32}) {
        QCOMPARE(lazy.pixmap(side, side).toImage(), plain.pixmap(side, side).toImage());
    }
    // The largest file is 32 x 32, so a request for 64 x 64 covers a size that no file reaches.
    QCOMPARE(lazy.actualSize(QSize(64, 64)), plain.actualSize(QSize(64, 64)));
}

void TestLazyIcon::extensionButtonIconsAreTheStylesOwn() {
    // Taken before the install call below, since afterwards the style hands out the replacement.
    const QIcon before =
        QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    platform::installLazyStyleIcons(*qApp);
    const QIcon lazy =
        QApplication::style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton);
    QVERIFY(!lazy.isNull());
    QCOMPARE(lazy.pixmap(16, 16).toImage(), before.pixmap(16, 16).toImage());
}

QTEST_MAIN(TestLazyIcon)
#include "tst_lazyicon.moc"
