// SPDX-License-Identifier: GPL-3.0-or-later
// The floor of a pointer move: a window whose only work for a move is to show a new line of
// text in one label, in the readout panel's font. The main window's move (bench_pointer_move)
// is measured against it, in CPU time, with the same events and the same repaint.
#include "support/AllocationCount.h"
#include "support/BenchInputs.h"
#include "support/BenchMain.h"

#include <QCoreApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>

namespace {

class LabelWindow final : public QWidget {
public:
    LabelWindow() {
        auto *layout = new QVBoxLayout(this);
        m_surface = new QWidget(this);
        m_surface->setMouseTracking(true);
        m_surface->installEventFilter(this);
        m_label = new QLabel(this);
        QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
        font.setPointSizeF(9.75);
        m_label->setFont(font);
        layout->addWidget(m_surface, 1);
        layout->addWidget(m_label);
        resize(500, 353);
    }

    QWidget *surface() const { return m_surface; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_surface && event->type() == QEvent::MouseMove) {
            const QPointF at = static_cast<QMouseEvent *>(event)->position();
            m_label->setText(QStringLiteral("X=%1  Y=%2")
                                 .arg(at.x() * 15.0 / 7.0, 0, 'f', 3)
                                 .arg(at.y() * 15.0 / 5.0, 0, 'f', 3));
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QWidget *m_surface = nullptr;
    QLabel *m_label = nullptr;
};

void BM_LabelOnlyMove(benchmark::State &st) {
    LabelWindow window;
    window.show();
    QCoreApplication::processEvents();
    // The same walk over the surface as the main window's benchmark takes.
    const std::uint64_t allocationsBefore = bench::allocationCount();
    const int step = bench::walkPointer(st, window.surface(), window.surface()->size());
    st.counters["allocations_per_move"] =
        double(bench::allocationCount() - allocationsBefore) / double(std::max(1, step));
}

} // namespace

BENCHMARK(BM_LabelOnlyMove)->Unit(benchmark::kMicrosecond);

QUORVANE_BENCH_MAIN_WITH_APPLICATION()
