// SPDX-License-Identifier: GPL-3.0-or-later
// Point list: appending one point to the workspace with its list window visible, the window
// following and repainting, when the list holds 100 points and when it holds 20,000 (the append
// should cost the same either way); and, with the points marked on a picture, pasting a list of
// 20,000 or 1,000,000 lines and one keystroke in the middle of such a list.
#include "dialogs/PointListWindow.h"
#include "main_window/PictureSurface.h"
#include "main_window/PointMarkers.h"
#include "model/Workspace.h"
#include "picture/PictureLoader.h"
#include "platform/Services.h"
#include "support/BenchMain.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTextBlock>

namespace {

QString pointLines(int count) {
    QString text = QStringLiteral("X,Y\r\n");
    for (int i = 0; i < count; ++i) {
        text += QString::number(0.125 * i, 'f', 3) + u',' +
                QString::number(3.5 - 0.001 * i, 'f', 3) + QStringLiteral("\r\n");
    }
    return text;
}

void BM_AppendPoint(benchmark::State &st) {
    // The CSV report needs the same columns in every run; the marker count is the paste and
    // keystroke rows' own.
    st.counters["markers"] = 0;
    const int points = int(st.range(0));
    model::Workspace workspace;
    platform::Services services;
    dialogs::PointListWindow window(workspace, services, nullptr);
    auto *editor = window.findChild<QPlainTextEdit *>(QStringLiteral("pointListEdit"));
    if (editor == nullptr) {
        st.SkipWithError("the point list window has no pointListEdit");
        return;
    }
    window.show();
    const QString start = pointLines(points);
    // Appends between two resets: the list stays within a few per cent of its nominal length.
    const int batch = 64;
    const QString xText = QStringLiteral("123.456");
    const QString yText = QStringLiteral("-0.789");
    workspace.setPointList(start);
    QCoreApplication::processEvents();
    int inBatch = 0;
    for (auto _ : st) {
        workspace.appendPoint(xText, yText);
        QCoreApplication::processEvents();
        if (++inBatch == batch) {
            st.PauseTiming();
            workspace.setPointList(start);
            QCoreApplication::processEvents();
            inBatch = 0;
            st.ResumeTiming();
        }
    }
    window.hide();
}

// The point list window with its points marked on a picture, as in the main window.
struct MarkedList {
    model::Workspace workspace;
    platform::Services services;
    dialogs::PointListWindow window{workspace, services, nullptr};
    mainwindow::PictureSurface surface{nullptr};
    QAction shown;
    mainwindow::PointMarkers markers{workspace, surface, shown, nullptr};
    QPlainTextEdit *editor = nullptr;

    MarkedList() {
        QImage picture(800, 600, QImage::Format_RGB32);
        picture.fill(Qt::white);
        surface.setDocument(picture::loadClipboardImage(picture).document);
        shown.setCheckable(true);
        shown.setChecked(true);
        editor = window.findChild<QPlainTextEdit *>(QStringLiteral("pointListEdit"));
        window.show();
    }
};

void typeKey(QWidget *widget, Qt::Key key, const QString &text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(widget, &release);
}

// Pasting a list of this many lines into the empty box, markers shown.
void BM_PasteLongList(benchmark::State &st) {
    const int points = int(st.range(0));
    MarkedList list;
    const QString text = pointLines(points);
    for (auto _ : st) {
        st.PauseTiming();
        list.editor->clear();
        QCoreApplication::processEvents();
        st.ResumeTiming();
        list.editor->insertPlainText(text);
        QCoreApplication::processEvents();
    }
    st.counters["markers"] = double(list.surface.markers().size());
}

// One key typed and taken back in the middle of a list of this many lines, markers shown:
// each iteration is two keystrokes.
void BM_KeyInLongList(benchmark::State &st) {
    const int points = int(st.range(0));
    MarkedList list;
    list.editor->setPlainText(pointLines(points));
    QCoreApplication::processEvents();
    QTextCursor cursor(list.editor->document()->findBlockByNumber(points / 2));
    cursor.movePosition(QTextCursor::EndOfBlock);
    list.editor->setTextCursor(cursor);
    list.editor->setFocus();
    for (auto _ : st) {
        typeKey(list.editor, Qt::Key_5, QStringLiteral("5"));
        QCoreApplication::processEvents();
        typeKey(list.editor, Qt::Key_Backspace, QString());
        QCoreApplication::processEvents();
    }
    st.counters["markers"] = double(list.surface.markers().size());
}

} // namespace

BENCHMARK(BM_PasteLongList)
    ->ArgName("points")
    ->Arg(20000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);
BENCHMARK(BM_KeyInLongList)
    ->ArgName("points")
    ->Arg(20000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AppendPoint)->ArgName("points")->Arg(100)->Arg(20000)->Unit(benchmark::kMicrosecond);

QUORVANE_BENCH_MAIN_WITH_APPLICATION()
