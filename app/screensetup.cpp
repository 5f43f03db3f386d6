#include "app/screensetup.h"

#include "app/frame.h"
#include "app/mainwindow.h"
#include "card/cardpicture.h"
#include "card/view.h"
#include "files/chooser.h"
#include "forms/color.h"
#include "forms/twips.h"
#include "platform/prompts.h"

#include <QApplication>
#include <QLayout>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// Watches the window's surface: it is shown (exposed) once the desktop has framed it.
class FrameWatch : public QObject {
public:
    FrameWatch(QObject* parent, std::function<void()> changed) : QObject(parent), changed_(std::move(changed)) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Expose || e->type() == QEvent::Move || e->type() == QEvent::Resize) changed_();
        return false;
    }

private:
    std::function<void()> changed_;
};

}  // namespace

QMargins ScreenSetup::knownFrame(const QMargins& measured) {
    const QMargins& m = measured;
    if (m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0) return QMargins();
    return m;
}

QMargins ScreenSetup::frame(const QWidget& w) {
    // Asked of the window system each time: the widget's own copy is brought up to date only
    // when the window moves, and a desktop may frame the window where it already stands.
    QMargins m;
    if (const QWindow* win = w.windowHandle()) {
        m = win->frameMargins();
    } else {
        const QRect outer = w.frameGeometry();
        const QRect inner = w.geometry();
        m = QMargins(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(),
                     outer.bottom() - inner.bottom());
    }
    return knownFrame(m);
}

QRect ScreenSetup::clientInside(const QRect& available, const QMargins& frame, const QRect& outer) {
    QRect r = outer;
    r.setWidth(std::min(r.width(), available.width()));
    r.setHeight(std::min(r.height(), available.height()));
    if (r.right() > available.right()) r.moveRight(available.right());
    if (r.bottom() > available.bottom()) r.moveBottom(available.bottom());
    if (r.left() < available.left()) r.moveLeft(available.left());
    if (r.top() < available.top()) r.moveTop(available.top());
    QRect client = r.marginsRemoved(frame);
    client.setWidth(std::max(1, client.width()));
    client.setHeight(std::max(1, client.height()));
    return client;
}

bool ScreenSetup::tooTall(double lineHeight, double cardHeight) {
    // Compared in single precision, as the sizes are kept.
    if (!(cardHeight > 0)) return false;
    return float(lineHeight) / float(cardHeight) > 0.05f;
}

ScreenSetup::Placement ScreenSetup::placement(double screenWidth, double screenHeight, int tpp, double taskL,
                                              double taskT, double taskW, double taskH, double frameWidth,
                                              double frameHeight, double cardWidth, double cardHeight) {
    Placement p;
    if (taskW > taskH) {  // a taskbar along the top or bottom edge
        p.availableHeight = screenHeight - taskH * tpp;
        p.availableWidth = screenWidth;
    } else {
        p.availableHeight = screenHeight;
        p.availableWidth = screenWidth - taskW * tpp;
    }
    // Never larger than the card plus the frame, nor than the screen less the taskbar.
    if (cardWidth + frameWidth < p.availableWidth) p.availableWidth = cardWidth + frameWidth;
    if (p.availableHeight - frameHeight > cardHeight) p.availableHeight = cardHeight + frameHeight;
    const double inset = (taskT > 0 || taskW > taskH) ? 0 : taskW * tpp;
    p.left = (inset + screenWidth - p.availableWidth) / 2;
    p.moveToLeftEdge = taskT == 0 && taskL > 0;
    p.belowTopTaskbar = taskT == 0 && taskW > taskH;
    p.top = taskH * tpp;
    return p;
}

void ScreenSetup::run(int& step) {
    MainControls& c = *w.ui;
    step = 600;
    w.cardPicture->RestoreBackgroundPicture(false);
    const int tpp = w.scale.TwipsPerPixel;
    const float scale = float(c.P1->Width()) / float(tpp * 1198);
    w.scale.ScaleFactor = scale;
    w.scale.TextScale = scale;
    w.scale.MarkScale = scale;
    w.pens.PenBlack = 0;
    w.pens.PenRed = forms::RGB(195, 17, 25);
    w.pens.PenBlue = forms::RGB(62, 153, 206);

    placeWindow(step);
    fontSizes(step);
}

void ScreenSetup::placeWindow(int& step) {
    step = 700;
    MainControls& c = *w.ui;
    const int tpp = w.scale.TwipsPerPixel;
    double taskL = 0, taskT = 0, taskW = 0, taskH = 0;
    w.view->GetTaskBarSize(taskL, taskT, taskW, taskH);
    double screenW = 0, screenH = 0;
    QRect available;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        screenW = double(screen->geometry().width()) * tpp;
        screenH = double(screen->geometry().height()) * tpp;
        available = screen->availableGeometry();
    }
    // The client area is the window's surface; make the window (where the window system reports
    // its frame from then on) and lay it out first, so that it has its size.
    (void)w.winId();
    if (QLayout* l = w.QMainWindow::layout()) l->activate();
    watchFrame();
    const QMargins frame = ScreenSetup::frame(w);
    const QRect outer = w.geometry().marginsAdded(frame);
    const double frameH = double(outer.height() - w.form->height()) * tpp;
    const double frameW = std::nearbyint(double(outer.width() - w.form->width()) * tpp);
    c.P1->Move(0, 0);
    const Placement p =
        placement(screenW, screenH, tpp, taskL, taskT, taskW, taskH, frameW, frameH, c.P1->Width(), c.P1->Height());
    // While printing re-lays the card the window keeps its place and size.
    if (w.flags.Printing) return;

    step = 800;
    // Outer size and position; the window system's decorations lie outside the widget's own geometry.
    int leftPx = forms::toPx(p.left, tpp);
    int topPx = outer.top();
    if (p.moveToLeftEdge) leftPx = 0;
    if (p.belowTopTaskbar) topPx = forms::toPx(p.top, tpp);
    const QRect wanted(leftPx, topPx, forms::toPx(p.availableWidth, tpp), forms::toPx(p.availableHeight, tpp));
    // A window the desktop left partly off the screen (its title bar above the top) comes back.
    const QRect client = available.isEmpty() ? wanted.marginsRemoved(frame) : clientInside(available, frame, wanted);
    placedFrame_ = frame;
    w.setGeometry(client);
}

void ScreenSetup::watchFrame() {
    QWindow* win = w.windowHandle();
    if (!win || win == watched_) return;
    win->installEventFilter(new FrameWatch(win, [this] { windowMoved(); }));
    watched_ = win;
}

bool ScreenSetup::framedSincePlaced() const {
    // Only the first frame counts: later changes are the user's (a maximised window loses its edges).
    return w.isVisible() && placedFrame_.isNull() && !frame(w).isNull() &&
           !(w.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized));
}

void ScreenSetup::windowMoved() {
    if (placeScheduled_ || !framedSincePlaced()) return;
    placeScheduled_ = true;
    QTimer::singleShot(0, &w, [this] { placeForFrame(); });
}

void ScreenSetup::placeForFrame() {
    placeScheduled_ = false;
    if (!framedSincePlaced()) return;
    // The card chooser of a start waits inside the start, while the window shows: it is placed
    // with its frame at once, and its card fitted to the frame once the chooser has closed.
    const bool startChooser = w.frame->loading() && w.chooser && w.chooser->waiting();
    // Not in the middle of a start, a rebuild, a print or a dialog: try again a moment later.
    if (w.flags.Initializing || w.flags.Resizing || w.flags.Printing || (w.frame->loading() && !startChooser) ||
        QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
        placeScheduled_ = true;
        QTimer::singleShot(50, &w, [this] { placeForFrame(); });
        return;
    }
    if (startChooser) {
        int step = 0;
        placeWindow(step);
        refitWhenIdle();
        return;
    }
    // A new fit factor rebuilds the view, which places the window with the frame it has now.
    if (w.view->refitToFrame()) return;
    int step = 0;
    placeWindow(step);
}

void ScreenSetup::refitWhenIdle() {
    QTimer::singleShot(50, &w, [this] {
        if (w.flags.Initializing || w.flags.Resizing || w.flags.Printing || w.frame->loading() ||
            QApplication::activeModalWidget() || QApplication::activePopupWidget()) {
            refitWhenIdle();
            return;
        }
        w.view->refitToFrame();
    });
}

float ScreenSetup::smallTextBase() const {
    if (w.menus.mSmallerTextFont->Checked()) return 9.5f;
    if (w.menus.mLargerTextFont->Checked()) return 12.5f;
    if (w.menus.mBigTextFont->Checked()) return 14;
    return 11;
}

LayoutBuild::GlyphSizes ScreenSetup::sizesAt(float scale, float smallBase) {
    // Kept in single precision, as the sizes are, and as the font takes them.
    const auto realized = [scale](float points) {
        return double(float(forms::realizedSize(double(scale * points), forms::twipsPerPixel())));
    };
    return {{0, realized(18.0f), realized(22.0f), realized(30.0f)}, {0, realized(smallBase), realized(14.0f), realized(18.0f)}};
}

float ScreenSetup::scaleAt(double cardWidthTwips, int twipsPerPixel) {
    return float(double(forms::toPx(cardWidthTwips, twipsPerPixel) * twipsPerPixel)) / float(twipsPerPixel * 1198);
}

void ScreenSetup::fontSizes(int& step) {
    MainControls& c = *w.ui;
    ScaleState& s = w.scale;
    const float scale = float(s.ScaleFactor);

    step = 900;
    // Every later user works with the sizes the fonts really take.
    const LayoutBuild::GlyphSizes sizes = sizesAt(scale, smallTextBase());
    step = 1000;
    s.TextSizeSmall = sizes.text[1];
    s.TextSizeMedium = sizes.text[2];
    s.TextSizeLarge = sizes.text[3];
    s.SymbolSizeSmall = sizes.symbol[1];
    s.SymbolSizeMedium = sizes.symbol[2];
    s.SymbolSizeLarge = sizes.symbol[3];
    forms::Font& f = c.Testtext->font();

    step = 1100;
    f.setName(w.fonts.Normalfont);
    f.setSize(s.TextSizeSmall);
    if (tooTall(c.Testtext->TextHeight(QStringLiteral("|")), c.P1->Height())) {
        platform::MsgBox(QStringLiteral("The text font (%1) needed by VEK is defective.  The program cannot run on this computer.")
                             .arg(w.fonts.Normalfont),
                         platform::vbExclamation | platform::vbOKOnly);
        w.EndProgram(1);
        throw forms::ProgramEnd{1};
    }

    step = 1200;
    // The alternative is tried only when the narrow font is missing, the normal font only when both are.
    f.setName(w.fonts.Narrowfont);
    if (f.Name != w.fonts.Narrowfont) {
        f.setName(w.fonts.AltNarrowfont);
        if (f.Name != w.fonts.AltNarrowfont) f.setName(w.fonts.Normalfont);
    }
    f.setSize(s.TextSizeSmall);

    step = 1250;
    if (tooTall(c.Testtext->TextHeight(QStringLiteral("|")), c.P1->Height())) {
        w.Traceit(QStringLiteral("Error in Initialize step 1250: the narrow text font is defective, using the normal text font instead"));
        w.fonts.Narrowfont = w.fonts.Normalfont;
    }
}
