// SPDX-License-Identifier: GPL-3.0-or-later
#include "picture/MetafileRules.h"

#include <QTest>

// Table-driven checks of two pure functions, one turning a restore request and the saved depth
// into a count of states to pop, the other mapping a raster operation code to a painter
// composition mode. Each _data function fills the rows that Qt Test feeds, one at a time, to the
// slot of the same name. No state is shared between rows.
class TestMetafileRules final : public QObject {
    Q_OBJECT
private slots:
    void restoreTakesOffStates_data();
    void restoreTakesOffStates();
    void blitsComposeByTheirOperation_data();
    void blitsComposeByTheirOperation();
};

void TestMetafileRules::restoreTakesOffStates_data() {
    QTest::addColumn<int>("which");
    QTest::addColumn<qint64>("depth");
    QTest::addColumn<qint64>("pops");
    // A negative number counts back from the newest save and is capped at the depth: -2 at depth 3
    // pops 2, -9 pops 3.
    QTest::newRow("the latest") << -1 << qint64(3) << qint64(1);
    QTest::newRow("two back") << -2 << qint64(3) << qint64(2);
    QTest::newRow("more back than saved") << -9 << qint64(3) << qint64(3);
    // A positive number names a save counted from 1, and that save goes too, so the count is depth
    // - which + 1: 3 - 1 + 1 = 3.
    QTest::newRow("the first save by number") << 1 << qint64(3) << qint64(3);
    QTest::newRow("the latest by number") << 3 << qint64(3) << qint64(1);
    QTest::newRow("a number past the saves") << 4 << qint64(3) << qint64(0);
    QTest::newRow("zero") << 0 << qint64(3) << qint64(0);
    QTest::newRow("nothing saved") << -1 << qint64(0) << qint64(0);
    // The lowest int has no positive counterpart in int, so it must be widened before it is
    // negated.
    QTest::newRow("the most negative") << std::numeric_limits<int>::min() << qint64(5) << qint64(5);
}

void TestMetafileRules::restoreTakesOffStates() {
    QFETCH(int, which);
    QFETCH(qint64, depth);
    QFETCH(qint64, pops);
    QCOMPARE(picture::savedStatesToPop(which, depth), pops);
}

void TestMetafileRules::blitsComposeByTheirOperation_data() {
    QTest::addColumn<quint32>("rasterOp");
    QTest::addColumn<int>("mode");
    // SourceOver lets transparent source pixels keep the destination, which plain Source would
    // overwrite.
    QTest::newRow("SRCCOPY") << quint32(0x00CC0020) << int(QPainter::CompositionMode_SourceOver);
    QTest::newRow("SRCAND") << quint32(0x008800C6) << int(QPainter::RasterOp_SourceAndDestination);
    QTest::newRow("SRCPAINT") << quint32(0x00EE0086) << int(QPainter::RasterOp_SourceOrDestination);
    QTest::newRow("SRCINVERT") << quint32(0x00660046)
                               << int(QPainter::RasterOp_SourceXorDestination);
    QTest::newRow("NOTSRCCOPY") << quint32(0x00330008) << int(QPainter::RasterOp_NotSource);
    // NOT (source OR destination) equals NOT source AND NOT destination, hence this mode.
    QTest::newRow("NOTSRCERASE") << quint32(0x001100A6)
                                 << int(QPainter::RasterOp_NotSourceAndNotDestination);
    QTest::newRow("MERGEPAINT") << quint32(0x00BB0226)
                                << int(QPainter::RasterOp_NotSourceOrDestination);
    // An unlisted code falls back to the SRCCOPY result.
    QTest::newRow("unknown") << quint32(0x12345678) << int(QPainter::CompositionMode_SourceOver);
}

void TestMetafileRules::blitsComposeByTheirOperation() {
    QFETCH(quint32, rasterOp);
    QFETCH(int, mode);
    QCOMPARE(int(picture::blitComposition(rasterOp)), mode);
}

QTEST_GUILESS_MAIN(TestMetafileRules)
#include "tst_metafilerules.moc"
