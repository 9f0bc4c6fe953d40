// SPDX-License-Identifier: GPL-3.0-or-later
// Hostile metafiles, one per fault the player guards against, built small by the test builder:
// clips and regions Qt cannot trust, mappings that run to infinity, and work nobody counted.
#pragma once

#include "tst_wmfbuilder.h"

#include <QByteArray>
#include <QString>
#include <vector>

namespace testing {

struct WmfFaultFile {
    const char *name;
    QByteArray bytes;
};

inline constexpr quint32 kFaultRed = colorRef(255, 0, 0);

// A placeable file of width x height pixels whose logical units are pixels, with a null pen
// (slot 0) and a red brush (slot 1) selected.
inline WmfBuilder faultCanvas(int width, int height) {
    WmfBuilder builder;
    builder.placeable(0, 0, qint16(width), qint16(height), 96)
        .nullPen()
        .select(0)
        .brush(0, kFaultRed)
        .select(1);
    return builder;
}

// 300 vertical and then 300 horizontal one-pixel strips cut out of the clip of a tall picture:
// some 90,000 rectangles if nothing stopped it. Then the whole picture is filled.
inline QByteArray clipOfTooManyRectangles() {
    WmfBuilder builder = faultCanvas(1000, 16000);
    for (int i = 0; i < 300; ++i) {
        builder.excludeClip(3 * i + 1, 0, 3 * i + 2, 16000);
    }
    for (int i = 0; i < 300; ++i) {
        builder.excludeClip(0, 50 * i + 25, 1000, 50 * i + 26);
    }
    return builder.rectangle(0, 0, 1000, 16000).end().bytes();
}

// 1,500 vertical strips on a picture 16,000 rows tall: few enough rectangles, but rectangles
// times rows beyond what Qt's clip buffers can count.
inline QByteArray clipOfTooManySpans() {
    WmfBuilder builder = faultCanvas(3200, 16000);
    for (int i = 0; i < 1500; ++i) {
        builder.excludeClip(2 * i + 1, 0, 2 * i + 2, 16000);
    }
    return builder.rectangle(0, 0, 3200, 16000).end().bytes();
}

// A pixel set (a fill with the opaque background) and then 200 changes of a clip of up to 200
// rectangles on a tall picture: Qt's raster engine clips by path after such a fill unless the
// background is made transparent again, some 100 ms per change (found by the fuzzer).
inline QByteArray clipChangesAfterAnOpaqueFill() {
    WmfBuilder builder = faultCanvas(1000, 16000);
    builder.record(wmf::SetPixel, {0, 0, 0, 1});
    for (int i = 0; i < 200; ++i) {
        builder.excludeClip(3 * i + 1, 0, 3 * i + 2, 16000);
    }
    return builder.rectangle(0, 0, 1000, 16000).end().bytes();
}

// A region whose scans are out of order and overlap, with x ranges unsorted, overlapping and
// one reversed, filled red.
inline QByteArray regionOfDisorderedScans() {
    return faultCanvas(100, 100)
        .region({{60, 80, {{50, 90}, {10, 40}}},
                 {0, 30, {{0, 50}, {20, 70}}},
                 {20, 50, {{30, 60}}},
                 {85, 95, {{90, 10}}}})
        .fillRegion(2, 1)
        .end()
        .bytes();
}

// A region of two bands selected as the clip under a y axis pointing up, then the picture
// filled: both bands (2 x 10 rows of 100 pixels) must be drawn.
inline QByteArray twoBandClipWithYUp() {
    return faultCanvas(100, 100)
        .windowOrg(0, 100)
        .windowExt(100, -100)
        .region({{10, 20, {{0, 100}}}, {60, 70, {{0, 100}}}})
        .selectClipRegion(2)
        .rectangle(0, 0, 100, 100)
        .end()
        .bytes();
}

// The window extent scaled down by 1/32767 again and again: the scale runs to infinity, then
// the clip is offset and shapes are drawn.
inline QByteArray windowExtentScaledToNothing() {
    WmfBuilder builder = faultCanvas(100, 100);
    builder.intersectClip(10, 10, 90, 90);
    for (int i = 0; i < 200; ++i) {
        builder.scaleWindowExt(1, 32767, 1, 32767);
    }
    return builder.offsetClip(3, 3)
        .rectangle(1, 1, 2, 2)
        .lineTo(5, 5)
        .textOut(1, 1, "x")
        .end()
        .bytes();
}

// The viewport extent scaled up by 32767 again and again.
inline QByteArray viewportExtentScaledToInfinity() {
    WmfBuilder builder = faultCanvas(100, 100);
    builder.windowExt(100, 100).viewportExt(100, 100).intersectClip(10, 10, 90, 90);
    for (int i = 0; i < 200; ++i) {
        builder.scaleViewportExt(32767, 1, 32767, 1);
    }
    return builder.offsetClip(-3, 7)
        .rectangle(-1, -1, 1, 1)
        .ellipse(0, 0, 1, 1)
        .textOut(0, 0, "x")
        .end()
        .bytes();
}

// A region of about `rects` rectangles (a checkerboard of scans), created once and then
// handed to a region record `times` times.
inline WmfBuilder checkerboardRegion(int rects) {
    WmfBuilder builder = faultCanvas(2000, 2000);
    std::vector<WmfBuilder::Scan> scans;
    const int perScan = 100;
    for (int row = 0; row * perScan < rects; ++row) {
        WmfBuilder::Scan scan{row * 2, row * 2 + 1, {}};
        for (int i = 0; i < perScan; ++i) {
            scan.spans.emplace_back(i * 20 + (row % 2) * 10, i * 20 + (row % 2) * 10 + 5);
        }
        scans.push_back(scan);
    }
    builder.region(scans);
    return builder;
}

inline QByteArray fillRegionOverAndOver() {
    WmfBuilder builder = checkerboardRegion(9000);
    for (int i = 0; i < 3000; ++i) {
        builder.fillRegion(2, 1);
    }
    return builder.end().bytes();
}

inline QByteArray frameRegionOverAndOver() {
    WmfBuilder builder = checkerboardRegion(9000);
    for (int i = 0; i < 3000; ++i) {
        builder.frameRegion(2, 1, 2, 2);
    }
    return builder.end().bytes();
}

inline QByteArray selectClipRegionOverAndOver() {
    WmfBuilder builder = checkerboardRegion(9000);
    for (int i = 0; i < 3000; ++i) {
        builder.selectClipRegion(2).rectangle(0, 0, 2000, 2000);
    }
    return builder.end().bytes();
}

// The largest picture inverted over and over from a file of a few kilobytes.
inline QByteArray invertedOverAndOver() {
    WmfBuilder builder = faultCanvas(16384, 16384);
    for (int i = 0; i < 200; ++i) {
        builder.patBlt(wmf::DstInvert, 0, 0, 16384, 16384);
    }
    return builder.end().bytes();
}

// A hundred thousand strings.
inline QByteArray textOverAndOver() {
    WmfBuilder builder = faultCanvas(400, 400);
    builder.font(-12, 0, "Arial").select(2);
    for (int i = 0; i < 100000; ++i) {
        builder.textOut(i % 400, (i / 400) % 400, "Hello, world");
    }
    return builder.end().bytes();
}

// 2,500 fonts of distinct face names, each used once.
inline QByteArray thousandsOfFaceNames() {
    WmfBuilder builder = faultCanvas(400, 400);
    for (int i = 0; i < 2500; ++i) {
        builder.font(-12, 0, "Face" + QByteArray::number(i))
            .select(2)
            .textOut(i % 40 * 10, i / 40 * 6, "x")
            .remove(2);
    }
    return builder.end().bytes();
}

// 5,000 fonts of one face in distinct sizes, each used once.
inline QByteArray thousandsOfFontSizes() {
    WmfBuilder builder = faultCanvas(400, 400);
    for (int i = 0; i < 5000; ++i) {
        builder.font(-(i + 1), 0, "Arial")
            .select(2)
            .textOut(i % 40 * 10, i / 40 * 3, "x")
            .remove(2);
    }
    return builder.end().bytes();
}

// Every file above, for the tests and for timing them.
inline std::vector<WmfFaultFile> wmfFaultFiles() {
    return {
        {"clip of too many rectangles", clipOfTooManyRectangles()},
        {"clip of too many rows of rectangles", clipOfTooManySpans()},
        {"clip changes after an opaque fill", clipChangesAfterAnOpaqueFill()},
        {"region of disordered scans", regionOfDisorderedScans()},
        {"two-band clip with y up", twoBandClipWithYUp()},
        {"window extent scaled to nothing", windowExtentScaledToNothing()},
        {"viewport extent scaled to infinity", viewportExtentScaledToInfinity()},
        {"fill region over and over", fillRegionOverAndOver()},
        {"frame region over and over", frameRegionOverAndOver()},
        {"select clip region over and over", selectClipRegionOverAndOver()},
        {"largest picture inverted over and over", invertedOverAndOver()},
        {"text over and over", textOverAndOver()},
        {"thousands of face names", thousandsOfFaceNames()},
        {"thousands of font sizes", thousandsOfFontSizes()},
    };
}

} // namespace testing
