// SPDX-License-Identifier: GPL-3.0-or-later
// The table of cases per picture kind, as the user meets them in the window: a good file shows
// at its size by the open dialog, a drop and the command line, under a lower-case, an
// upper-case and a mixed-case name; a file cut short, one whose header claims more than the
// limit and one whose content is no picture are refused with the message, and nothing changes.
#include "MainWindowFixture.h"
#include "PictureLoading.h"
#include "main_window/PictureSurface.h"
#include "model/Workspace.h"
#include "picture/PictureLoader.h"
#include "picture/tst_emfbuilder.h"
#include "picture/tst_wmfbuilder.h"
#include "support/FakeServices.h"

#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QtEndian>

namespace {

// take() knows OpenDialog and treats whatever else it gets as a drop. CommandLine therefore stays
// out of it: that path has to be known when the window is built, so goodFileShowsAtItsSize() hands
// it to the constructor.
enum class Route { OpenDialog, Drop, CommandLine };
enum class Fault { CutShort, ClaimsTooMuch, NotAPicture };

// Must be large enough for the scroll bars to reach the 300 and 450 set later; QScrollBar clamps a
// value outside its range, and the comparison would then fail.
const QSize kPreviousSize(900, 700);
// Must agree with the 60 and 40 written out for the WMF and EMF in kinds(), and with the size of
// the chart.gif seed.
const QSize kGoodSize(60, 40);
const QColor kGoodFill(30, 160, 60);

// An unreadable file gives an empty array, not a failure here. The good-file and bad-file tests
// reject empty bytes before using them, so a missing test file cannot pass as a refused picture.
QByteArray dataFile(const QString &relative) {
    QFile file(QStringLiteral(QUORVANE_TEST_DATA "/") + relative);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray raster(const char *format) {
    return testing::encoded(testing::testPicture(kGoodSize, kGoodFill), format);
}

// A 24-bit BMP header for width x height followed by one row only.
QByteArray bmpClaiming(int width, int height) {
    QByteArray bytes(54, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    const auto put = [&bytes](int at, quint32 value) { qToLittleEndian(value, bytes.data() + at); };
    // BMP rows are padded to a multiple of 4 bytes: a width of 30 takes 90 bytes and becomes 92.
    // For 30000 x 30000 the row is 90000 and the claimed file size 54 + 90000 * 30000 =
    // 2700000054, which fits quint32 but not int. The bytes really held are 54 + 90000.
    const quint32 row = quint32((width * 3 + 3) / 4 * 4);
    put(2, 54 + row * quint32(height));
    put(10, 54);
    put(14, 40);
    put(18, quint32(width));
    put(22, quint32(height));
    qToLittleEndian<quint16>(1, bytes.data() + 26);
    qToLittleEndian<quint16>(24, bytes.data() + 28);
    bytes.append(QByteArray(int(row), '\x7f'));
    return bytes;
}

// A GIF whose logical screen and frame both claim 20000 pixels a side.
QByteArray gifClaimingTooMuch() {
    QByteArray bytes = dataFile(QStringLiteral("pictures/seeds/chart.gif"));
    // The 13 bytes skipped are the signature and the logical screen descriptor; the comma is the
    // byte that opens a frame. The frame's width and height stand 5 and 7 bytes after it, two
    // bytes each, hence the need for frame + 9 bytes. Without such a frame the result is empty,
    // which the test rejects.
    const qsizetype frame = bytes.indexOf(',', 13);
    if (frame < 0 || bytes.size() < frame + 9) {
        return QByteArray();
    }
    for (const qsizetype at : {qsizetype(6), qsizetype(8), frame + 5, frame + 7}) {
        qToLittleEndian<quint16>(20000, bytes.data() + at);
    }
    return bytes;
}

// At 96 units an inch, 60 x 40 units are expected to show as 60 x 40 pixels. The rectangle covers
// the whole extent, so the pixel sampled later lies in the fill. The sides are qint16, so 32767 is
// the largest claim that can be made here.
QByteArray wmf(qint16 right, qint16 bottom, quint16 inch) {
    return testing::WmfBuilder()
        .placeable(0, 0, right, bottom, inch)
        .windowOrg(0, 0)
        .windowExt(right, bottom)
        .brush(0, testing::colorRef(kGoodFill.red(), kGoodFill.green(), kGoodFill.blue()))
        .select(0)
        .rectangle(0, 0, right, bottom)
        .bytes();
}

QByteArray emf(int width, int height) {
    return testing::EmfBuilder(width, height)
        .brush(1, 0, testing::emfColor(kGoodFill.red(), kGoodFill.green(), kGoodFill.blue()))
        .select(1)
        .rectangle(0, 0, width, height)
        .build();
}

QByteArray firstHalf(const QByteArray &bytes) {
    return bytes.left(bytes.size() / 2);
}

struct Kind {
    const char *name;
    const char *ending; // lower case, without the dot
    QByteArray good;
    QSize size;
    bool exactColour; // false for kinds whose pixels are not exactly the ones drawn
    QByteArray cutShort;
    QByteArray claimsTooMuch;
    // This is a substring search: svg is found and counts as vector, tif and webp are not. A new
    // ending must not happen to occur inside this text unless its kind is a vector one.
    bool vector() const { return QByteArrayView("wmf emf svg pdf").contains(ending); }
};

QList<Kind> kinds() {
    const QByteArray png = raster("PNG");
    const QByteArray jpeg = raster("JPEG");
    // Cut inside the coded pixels, after the start of scan, where decoders only warn.
    const qsizetype scan = jpeg.indexOf(QByteArray("\xff\xda", 2));
    const QByteArray tiff = raster("TIFF");
    const QByteArray svg = dataFile(QStringLiteral("svg/chart.svg"));
    const QByteArray pdf = dataFile(QStringLiteral("pdf/one-page.pdf"));
    const QByteArray wmfGood = wmf(60, 40, 96);
    const QByteArray emfGood = emf(60, 40);
    // Values go to Kind's members by position, so the order of the columns is fixed. The JPEG is
    // cut halfway between its start of scan and its end: with the marker at 600 in 1000 bytes, 800
    // are kept, whereas firstHalf() would keep 500 and lose the scan altogether.
    return {
        {"BMP", "bmp", raster("BMP"), kGoodSize, true, firstHalf(raster("BMP")),
         bmpClaiming(30000, 30000)},
        {"ICO", "ico", raster("ICO"), kGoodSize, true, firstHalf(raster("ICO")),
         dataFile(QStringLiteral("pictures/faults/ico-claims-256-holds-32768-png.ico"))},
        {"JPEG", "jpg", jpeg, kGoodSize, false, jpeg.left(scan + (jpeg.size() - scan) / 2),
         dataFile(QStringLiteral("pictures/faults/jpeg-progressive-16384-rgb.jpg"))},
        {"GIF", "gif", dataFile(QStringLiteral("pictures/seeds/chart.gif")), kGoodSize, false,
         firstHalf(dataFile(QStringLiteral("pictures/seeds/chart.gif"))), gifClaimingTooMuch()},
        {"PNG", "png", png, kGoodSize, true, firstHalf(png),
         dataFile(QStringLiteral("pictures/faults/png-claims-100000-square.png"))},
        {"TIFF", "tif", tiff, kGoodSize, true,
         dataFile(QStringLiteral("pictures/faults/tiff-strip-outside-the-file.tif")),
         dataFile(QStringLiteral("pictures/faults/tiff-claims-100000-square.tif"))},
        {"WebP", "webp", raster("WEBP"), kGoodSize, false,
         dataFile(QStringLiteral("pictures/faults/webp-riff-longer-than-file.webp")),
         dataFile(QStringLiteral("pictures/faults/webp-claims-20000-square.webp"))},
        {"WMF", "wmf", wmfGood, kGoodSize, true, firstHalf(wmfGood), wmf(32767, 32767, 96)},
        {"EMF", "emf", emfGood, kGoodSize, true, firstHalf(emfGood), emf(100000, 100000)},
        {"SVG", "svg", svg, QSize(200, 100), false, dataFile(QStringLiteral("svg/truncated.svg")),
         dataFile(QStringLiteral("svg/bomb-size.svg"))},
        {"PDF", "pdf", pdf, QSize(192, 96), false, dataFile(QStringLiteral("pdf/truncated.pdf")),
         dataFile(QStringLiteral("pdf/bomb-page.pdf"))},
    };
}

// For webp, 0 gives webp, 1 gives WEBP and 2 gives Webp. The numbers are the indexes of the cases
// array in goodFileShowsAtItsSize_data(), so the two must keep the same order.
QString caseOf(const QString &ending, int which) {
    if (which == 1) {
        return ending.toUpper();
    }
    if (which == 2) {
        return ending.left(1).toUpper() + ending.mid(1);
    }
    return ending;
}

// Shows path as the route brings it.
void take(testing::FakeServices &fakes, const testing::StartedMainWindow &window, Route route,
          const QString &path) {
    if (route == Route::OpenDialog) {
        fakes.files->openAnswers.push_back(path);
        window.action(QStringLiteral("openAction"))->trigger();
        return;
    }
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(path)});
    // No real drag takes place, so both events are sent by hand. Qt delivers a drop only after the
    // drag was accepted, which is why the enter event goes first and is checked. sendEvent()
    // returns once the handler is done, so data may live on the stack.
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.surface(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window.surface(), &drop);
    QVERIFY(drop.isAccepted());
}

} // namespace

// addColumn() and QFETCH carry the value through Qt's meta-type system. The macro specialises a
// template and so has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Route)
Q_DECLARE_METATYPE(Fault)

class PictureKindsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        testing::initMainWindowSuite();
        QVERIFY(m_dir.isValid());
    }
    void cleanup() { testing::flushDeletes(); }

    void goodFileShowsAtItsSize_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Route>("route");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("exactColour");
        QTest::addColumn<bool>("vector");

        const char *const cases[] = {"lower-case", "upper-case", "mixed-case"};
        const std::pair<Route, const char *> routes[] = {{Route::OpenDialog, "open dialog"},
                                                         {Route::Drop, "drop"},
                                                         {Route::CommandLine, "command line"}};
        for (const Kind &kind : kinds()) {
            for (int which = 0; which < 3; ++which) {
                for (const auto &[route, routeName] : routes) {
                    // The kind and the spelling number keep the names apart even where the file
                    // system ignores case: BMP with which 2 gives "good BMP 2.Bmp". The three
                    // routes share a name and write the same bytes again.
                    const QString name =
                        QStringLiteral("good %1 %2.").arg(QLatin1String(kind.name)).arg(which) +
                        caseOf(QString::fromLatin1(kind.ending), which);
                    QTest::addRow("%s, %s name, %s", kind.name, cases[which], routeName)
                        << kind.good << name << route << kind.size << kind.exactColour
                        << kind.vector();
                }
            }
        }
    }

    void goodFileShowsAtItsSize() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(Route, route);
        QFETCH(QSize, size);
        QFETCH(bool, exactColour);
        QFETCH(bool, vector);
        QVERIFY(!bytes.isEmpty());
        const QString path = m_dir.filePath(name);
        QVERIFY(testing::writeFile(path, bytes));

        testing::FakeServices fakes;
        // Held by pointer because the route decides which constructor runs. It is declared after
        // fakes, so the window is destroyed first, while the services it was given still exist.
        std::unique_ptr<testing::StartedMainWindow> window;
        if (route == Route::CommandLine) {
            window = std::make_unique<testing::StartedMainWindow>(fakes, path);
            QVERIFY(window->exposed());
        } else {
            window = std::make_unique<testing::StartedMainWindow>(fakes);
            QVERIFY(window->exposed());
            take(fakes, *window, route, path);
        }
        // The load may end some time after the request, so the messages, the size and the document
        // mean nothing before this returns.
        QVERIFY(testing::loadSettles(*window));
        QVERIFY2(fakes.messages->shown.isEmpty(), qPrintable(fakes.messages->shown.value(0).text));
        QCOMPARE(window->surface()->size(), size);
        // The kind's own document reaches the view, so a vector kind draws itself when zoomed.
        QCOMPARE((*window)->pictureSources().document()->isVector(), vector);
        if (exactColour) {
            // The kinds marked as exact in colour are 60 x 40, so this samples (30, 30), inside
            // the filled area.
            QCOMPARE(testing::seenAt(window->surface(), QPoint(size.width() / 2, 30)), kGoodFill);
        }
    }

    // Zoomed, a vector kind is drawn again at the view's scale through the view's one tile
    // cache: what the surface shows is the document's own render of that part.
    void vectorKindIsDrawnAgainWhenZoomed_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        for (const Kind &kind : kinds()) {
            if (kind.vector()) {
                QTest::addRow("%s", kind.name)
                    << kind.good << QStringLiteral("zoomed.") + QLatin1String(kind.ending);
            }
        }
    }

    void vectorKindIsDrawnAgainWhenZoomed() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        const QString path = m_dir.filePath(name);
        QVERIFY(testing::writeFile(path, bytes));
        testing::FakeServices fakes;
        testing::StartedMainWindow window(fakes, path);
        QVERIFY(window.exposed());
        QVERIFY(testing::loadSettles(window));
        const picture::PictureDocumentPtr document = window->pictureSources().document();
        QVERIFY(document && document->isVector());
        window->zoomAbout(4.0, QPointF(0, 0));
        QCOMPARE(window.surface()->size(), document->size() * 4);
        // In surface pixels: at scale 4 this part covers 30 x 20 pixels of the document, which
        // fits even the smallest good vector picture, 60 x 40 shown as 240 x 160.
        const QRect part(0, 0, 120, 80);
        // Rendered off the GUI thread: the first paint asks for it and shows a stand-in.
        window.surface()->grab(part);
        const auto *surface = qobject_cast<mainwindow::PictureSurface *>(window.surface());
        QVERIFY(surface != nullptr);
        QTRY_VERIFY(surface->sharp());
        const QImage seen =
            window.surface()->grab(part).toImage().convertToFormat(QImage::Format_RGB32);
        // Both sides go to RGB32, since images in different pixel formats do not compare equal.
        // The expected image is asked of the document directly, not of the view.
        QCOMPARE(seen, document->renderPart(4, 4, part).convertToFormat(QImage::Format_RGB32));
    }

    void badFileIsRefusedAndChangesNothing_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");

        const QString unreadable = picture::pictureLoadErrorText();
        const QString tooLarge = picture::pictureTooLargeErrorText();
        // A claim beyond the limit has its own message; a cut file and plain words share the
        // other. The file name keeps the kind's usual ending, so the refusal has to come from the
        // content.
        for (const Kind &kind : kinds()) {
            const QString ending = QString::fromLatin1(kind.ending);
            QTest::addRow("%s cut short", kind.name)
                << kind.cutShort << QStringLiteral("cut.") + ending << unreadable;
            QTest::addRow("%s claiming more than the limit", kind.name)
                << kind.claimsTooMuch << QStringLiteral("huge.") + ending << tooLarge;
            QTest::addRow("%s name, words inside", kind.name)
                << QByteArray("These are notes about a chart, not a chart.\r\n")
                << QStringLiteral("words.") + ending << unreadable;
        }
    }

    void badFileIsRefusedAndChangesNothing() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, name);
        QFETCH(QString, message);
        QVERIFY(!bytes.isEmpty());
        const QString path = m_dir.filePath(name);
        QVERIFY(testing::writeFile(path, bytes));

        testing::FakeServices fakes;
        testing::StartedMainWindow window(fakes);
        QVERIFY(window.exposed());
        testing::pastePicture(fakes, window, testing::testPicture(kPreviousSize));
        // Set after the paste, as the scroll range depends on the picture, and away from zero, so
        // that a refused load which resets the view would show.
        window.hScroll()->setValue(300);
        window.vScroll()->setValue(450);
        testing::changeCalibration(window.workspace(), [](model::Calibration &c) {
            c.xSlope = 0.25;
            c.yLog = true;
        });
        const QPoint position = window.surface()->pos();
        const picture::PictureDocumentPtr before = window->pictureSources().document();

        take(fakes, window, Route::OpenDialog, path);
        QVERIFY(testing::loadSettles(window));
        QCOMPARE(fakes.messages->shown.size(), 1);
        QCOMPARE(fakes.messages->shown.first().text, message);
        QCOMPARE(fakes.messages->shown.first().icon, platform::MsgIcon::Critical);
        // This compares pointers, so the document must be the very same object, not an equal one
        // loaded again.
        QVERIFY(window->pictureSources().document() == before);
        QCOMPARE(window.surface()->size(), kPreviousSize);
        QCOMPARE(window.surface()->pos(), position);
        QCOMPARE(testing::seenAt(window.surface(), QPoint(0, 0)), QColor(250, 10, 10));
        QCOMPARE(window.hScroll()->value(), 300);
        QCOMPARE(window.vScroll()->value(), 450);
        QCOMPARE(window.workspace().calibration().xSlope, 0.25);
        QVERIFY(window.workspace().calibration().yLog);
    }

private:
    QTemporaryDir m_dir;
};

QTEST_MAIN(PictureKindsTest)
#include "tst_picturekinds.moc"
