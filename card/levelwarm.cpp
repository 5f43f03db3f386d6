#include "card/levelwarm.h"

#include "app/frame.h"
#include "app/layoutbuild.h"
#include "app/mainwindow.h"
#include "app/screensetup.h"
#include "card/cardpicture.h"
#include "card/view.h"
#include "files/cardfile.h"
#include "forms/twips.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <algorithm>

namespace {

// One slice of idle work: short enough that a key pressed meanwhile waits less than a frame.
constexpr qint64 kSliceNs = 2'000'000;
// How long the program is left alone after the user's last input before the work goes on.
constexpr int kAfterInputMs = 150;
// How soon a busy program (a build, a print) is looked at again.
constexpr int kBusyMs = 50;

}  // namespace

LevelWarmer::LevelWarmer(MainWindow& w) : w(w) {
    timer_.setSingleShot(true);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(this);
}

LevelWarmer::~LevelWarmer() {
    if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
    if (logPending_) forms::takeMeasureLog();
}

void LevelWarmer::buildStarting() {
    // A print's builds, at the print's size and back at the user's, change nothing a zoom step needs.
    if (w.flags.Printing) return;
    forms::startMeasureLog();
    logPending_ = true;
    work_.clear();
    next_ = 0;
    later(0);
}

bool LevelWarmer::eventFilter(QObject*, QEvent* e) {
    switch (e->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        // The user comes first: the work waits until the input has been answered and a little more.
        if (pending()) later(kAfterInputMs);
        break;
    default: break;
    }
    return false;
}

void LevelWarmer::later(int ms) { timer_.start(ms); }

bool LevelWarmer::busy() const {
    return w.flags.Initializing || w.flags.Resizing || w.flags.Printing || w.Ended || (w.frame && w.frame->loading()) ||
           w.doc.CurrentCardName == QLatin1String(files::TempCardName);
}

void LevelWarmer::tick() {
    if (!pending()) return;
    if (busy()) {
        later(kBusyMs);
        return;
    }
    if (logPending_) {
        // The build and everything it set going have run: what they measured is complete.
        log_ = forms::takeMeasureLog();
        logPending_ = false;
        logScale_ = w.scale.ScaleFactor;
        plan();
    }
    ++slices_;
    QElapsedTimer t;
    t.start();
    while (next_ < work_.size() && t.nsecsElapsed() < kSliceNs) run(work_[next_++]);
    if (next_ < work_.size()) later(0);
}

void LevelWarmer::plan() {
    work_.clear();
    next_ = 0;
    if (!(logScale_ > 0)) return;
    // The fonts of the log, each once: a size that rounds the other way at the new scale takes
    // a pixel more or less, so those faces are made too.
    std::vector<int> fonts;
    for (int i = 0; i < int(log_.size()); ++i) {
        const forms::Font& f = log_[std::size_t(i)].font;
        if (std::none_of(fonts.begin(), fonts.end(), [&](int k) { return log_[std::size_t(k)].font == f; }))
            fonts.push_back(i);
    }
    for (int direction : {+1, -1}) {
        const int level = w.view->levelAfterStep(direction);
        if (level <= 0) continue;
        work_.push_back(Item{level, kSurface, 0});
        work_.push_back(Item{level, kMetrics, 0});
        for (int i = 0; i < int(log_.size()); ++i) work_.push_back(Item{level, i, 0});
        for (int i : fonts)
            for (int shift : {-1, +1}) work_.push_back(Item{level, i, shift});
    }
}

void LevelWarmer::run(const Item& item) {
    const int tpp = forms::twipsPerPixel();
    const double factor = w.zoom.ZoomFactors[std::size_t(item.level)];
    const float scale = ScreenSetup::scaleAt(w.ui->PBase->Width() * factor, w.scale.TwipsPerPixel);
    if (item.request == kSurface) {
        w.cardPicture->prepareSize(*w.ui->P1, *w.ui->PBase, factor);
        return;
    }
    if (item.request == kMetrics) {
        w.layoutBuild->warmOffsets(ScreenSetup::sizesAt(scale, w.screenSetup->smallTextBase()));
        return;
    }
    forms::MeasureRequest r = log_[std::size_t(item.request)];
    r.font.Size = forms::realizedSize(r.font.Size * double(scale) / logScale_, tpp);
    if (item.shift != 0) {
        r.font.Size = forms::realizedSize(r.font.Size + item.shift * tpp / 20.0, tpp);
        r.kind = forms::MeasureRequest::LineHeight;
        r.text.clear();
    }
    forms::measureAgain(r, tpp);
}
