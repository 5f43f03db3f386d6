// Times one tick on the full card's layout template: the pointer comes to an unticked mark, the
// left button is pressed and released, and the card picture is repainted. Prints the median of
// several runs; each run ticks another mark, and every mark ticked is unticked again afterwards.
//
//   bench_tick [runs]        (default 25; run with QT_QPA_PLATFORM=offscreen on a headless machine)
#include "bench_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <algorithm>
#include <vector>

namespace {

void send(forms::PictureBox& card, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(p), QPointF(card.mapToGlobal(p)), button, held, Qt::NoModifier);
    QApplication::sendEvent(&card, &e);
}

// The pointer comes to the point, then a left press and release there.
void click(forms::PictureBox& card, QPoint p) {
    platform::setCursorPos(card.mapToGlobal(p));
    send(card, QEvent::MouseMove, p, Qt::NoButton, Qt::NoButton);
    send(card, QEvent::MouseButtonPress, p, Qt::LeftButton, Qt::LeftButton);
    send(card, QEvent::MouseButtonRelease, p, Qt::LeftButton, Qt::NoButton);
}

}  // namespace

int main(int argc, char** argv) {
    bench::Session session(argc, argv, 25);
    const int runs = session.runs;
    std::unique_ptr<MainWindow> window = bench::startFullCard(session.home, "bench_tick");
    if (!window) return 1;
    MainWindow& w = *window;
    forms::PictureBox& card = *w.ui->P1;
    w.ui->THelp->hide();
    card.setEnabled(true);
    QCoreApplication::processEvents();

    // Marks a click can tick: big enough for the click margins and not under a text field.
    std::vector<int> candidates;
    const int tpp = w.scale.TwipsPerPixel;
    for (int i : w.ui->AMark->indexes()) {
        if (i < 1) continue;
        const forms::Label& m = (*w.ui->AMark)(i);
        const QPoint p(forms::toPx(m.Left() + m.Width() / 3), forms::toPx(m.Top() + m.Height() / 2));
        if (m.Width() > 8 * tpp && m.Height() > 12 * tpp && card.labelAt(p) == nullptr) candidates.push_back(i);
    }
    if (candidates.empty()) {
        std::fprintf(stderr, "bench_tick: no mark to tick\n");
        return 1;
    }
    std::printf("%d marks, %d text fields, %zu tickable by click\n", w.ui->AMark->UBound(), w.ui->AText->UBound(),
                candidates.size());

    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        const int i = candidates[size_t(r) % candidates.size()];
        forms::Label& m = (*w.ui->AMark)(i);
        m.setVisible(false);
        const QPoint p(forms::toPx(m.Left() + m.Width() / 3), forms::toPx(m.Top() + m.Height() / 2));
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        click(card, p);
        card.repaint();  // the repaint the tick asked for, done now
        times.push_back(t.nsecsElapsed() / 1e6);
        if (!m.Visible()) std::fprintf(stderr, "bench_tick: mark %d was not ticked\n", i);
        m.setVisible(false);
    }
    std::sort(times.begin(), times.end());
    std::printf("tick, click to repaint done: median %.2f ms (min %.2f, max %.2f, %d runs)\n", times[times.size() / 2],
                times.front(), times.back(), runs);
    w.Ended = true;
    w.close();
    return 0;
}
