// SPDX-License-Identifier: GPL-3.0-or-later
// The file-name rule for pictures: the last three or four characters, in any letter case.
#include "model/PictureFileName.h"

#include <QTest>

using namespace model;

// Checks which paths isPictureFile accepts, judged by how the path text ends. One table holds the
// paths and the expected answers, and one test compares them row by row.
class TestPictureFileName : public QObject {
    Q_OBJECT

private slots:
    void decides_data();
    void decides();
};

void TestPictureFileName::decides_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("taken");

    QTest::addRow("gif") << "/home/user/plot.gif" << true;
    QTest::addRow("bmp") << "C:\\graphs\\plot.bmp" << true;
    QTest::addRow("ico") << "plot.ico" << true;
    QTest::addRow("jpg") << "plot.jpg" << true;
    QTest::addRow("wmf") << "plot.wmf" << true;
    QTest::addRow("png") << "plot.png" << true;
    QTest::addRow("tif") << "scan.tif" << true;
    QTest::addRow("tiff") << "scan.tiff" << true;
    QTest::addRow("webp") << "shot.webp" << true;
    QTest::addRow("jpeg") << "photo.jpeg" << true;
    // This ending is listed apart from "jpeg": the last three characters of "photo.jpeg" are
    // "peg", so neither covers the other.
    QTest::addRow("jpe") << "photo.jpe" << true;
    QTest::addRow("svg") << "export.svg" << true;
    QTest::addRow("pdf") << "paper.pdf" << true;
    QTest::addRow("emf") << "sheet.emf" << true;
    QTest::addRow("upper-case GIF") << "plot.GIF" << true;
    QTest::addRow("mixed-case Bmp") << "plot.Bmp" << true;
    QTest::addRow("camera's upper-case JPG") << "DCIM/IMG_0001.JPG" << true;
    QTest::addRow("upper-case JPEG, four letters") << "SCAN.JPEG" << true;
    QTest::addRow("mixed-case TiFf") << "scan.TiFf" << true;
    QTest::addRow("mixed-case WebP") << "shot.WebP" << true;
    QTest::addRow("upper-case with a space") << "LIN UPPER.BMP" << true;
    QTest::addRow("txt") << "notes.txt" << false;
    // Neither "vgz" nor "svgz" is an accepted ending, and the "svg" inside it doesn't count
    // because it isn't at the end.
    QTest::addRow("svgz is not an ending taken") << "export.svgz" << false;
    QTest::addRow("xml") << "export.xml" << false;
    QTest::addRow("ending inside the name only") << "plot.png.txt" << false;
    // The dot is not part of the comparison, so "photo_bmp" passes on its last three characters.
    QTest::addRow("no dot, ends in bmp") << "photo_bmp" << true;
    QTest::addRow("no dot, ends in tiff") << "scantiff" << true;
    // The ending may be the whole text, so a length of exactly three or four must be let through.
    QTest::addRow("exactly three characters") << "gif" << true;
    QTest::addRow("exactly four characters") << "WEBP" << true;
    // The closing quote is the last character, which makes the ending `if"`. Quotes are not
    // stripped, so a caller has to remove them first.
    QTest::addRow("quoted path") << "\"C:\\graphs\\plot.gif\"" << false;
    QTest::addRow("quoted upper-case path") << "\"PLOT.PNG\"" << false;
    // Trailing spaces are not trimmed either.
    QTest::addRow("trailing space") << "plot.gif " << false;
    QTest::addRow("empty") << "" << false;
    // With fewer than three characters there is no ending to compare, and the answer is false.
    QTest::addRow("two characters") << "bm" << false;
    // These are the full-width forms of b, m and p. Ignoring letter case must not make them equal
    // to the ASCII letters.
    QTest::addRow("full-width letters") << "plot.\uFF42\uFF4D\uFF50" << false;
}

void TestPictureFileName::decides() {
    QFETCH(QString, path);
    QFETCH(bool, taken);

    QCOMPARE(isPictureFile(path), taken);
}

QTEST_GUILESS_MAIN(TestPictureFileName)
#include "tst_picturefilename.moc"
