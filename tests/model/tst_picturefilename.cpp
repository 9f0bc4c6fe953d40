// The file-name rule for pictures: the last three characters, exactly and with case.
#include "model/PictureFileName.h"

#include <QTest>

using namespace model;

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
    QTest::addRow("upper-case GIF") << "plot.GIF" << false;
    QTest::addRow("mixed-case Bmp") << "plot.Bmp" << false;
    QTest::addRow("jpeg") << "plot.jpeg" << false;
    QTest::addRow("png") << "plot.png" << false;
    QTest::addRow("txt") << "notes.txt" << false;
    QTest::addRow("no dot, ends in bmp") << "photo_bmp" << true;
    QTest::addRow("exactly three characters") << "gif" << true;
    QTest::addRow("quoted path") << "\"C:\\graphs\\plot.gif\"" << false;
    QTest::addRow("trailing space") << "plot.gif " << false;
    QTest::addRow("empty") << "" << false;
    QTest::addRow("two characters") << "bm" << false;
}

void TestPictureFileName::decides() {
    QFETCH(QString, path);
    QFETCH(bool, taken);

    QCOMPARE(isPictureFile(path), taken);
}

QTEST_GUILESS_MAIN(TestPictureFileName)
#include "tst_picturefilename.moc"
