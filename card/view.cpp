/*
 * Turns keys, wheel turns and menu commands into changes in how the card is shown: scroll
 * position, zoom level, fit factor and text style. A key goes first through the KeyPreview filter
 * to Form_KeyDown, which zeroes the code and shift of a key it uses up; P1_KeyDown deals with keys
 * that get past it. Zoom, fit and text-size commands record the new choice in w.zoom or in the
 * menu check marks and then call RebuildScreenImage, which saves the settings and builds the view
 * anew around the same card. Zoom and fit commands set w.flags.Resizing before PositionSave, since
 * PositionSave otherwise leaves an open edit alone.
 */
#include "card/view.h"

#include "app/frame.h"
#include "app/help.h"
#include "app/layoutbuild.h"
#include "app/mainwindow.h"
#include "app/screensetup.h"
#include "app/settings.h"
#include "app/tracetext.h"
#include "card/cardpicture.h"
#include "card/levelwarm.h"
#include "card/marks.h"
#include "card/texts.h"
#include "design/designer.h"
#include "files/cardfile.h"
#include "files/cardfiles.h"
#include "files/cardstate.h"
#include "platform/errors.h"
#include "platform/folders.h"
#include "platform/input.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <cmath>
#include <limits>

namespace {

using platform::VK_DOWN;
using platform::VK_END;
using platform::VK_HOME;
using platform::VK_LEFT;
using platform::VK_NEXT;
using platform::VK_PRIOR;
using platform::VK_RIGHT;
using platform::VK_UP;

constexpr int VK_F3 = 114;
constexpr int VK_F4 = 115;
// The virtual-key codes of digits and letters equal the ASCII codes of the digit and the capital
// letter: 48 is '0', 68 is 'D', 83 is 'S'.
constexpr int VK_0 = 48;
constexpr int VK_D = 68;
constexpr int VK_S = 83;

// The shift state is a bit mask, Shift 1, Ctrl 2 and Alt 4, so Ctrl with Shift is 3. The handlers
// compare it as a whole: Ctrl+Alt, 6, matches none of these.
constexpr int ShiftOnly = 1, CtrlOnly = 2, CtrlShift = 3, AltOnly = 4;


QString tempCardPath(const MainWindow& w) {
    return w.paths.DataFolder + QLatin1Char('/') + files::cardFileName(QString::fromLatin1(files::TempCardName));
}

// Called before the save as well as after the read, so that a file left from an earlier run cannot
// be taken for the card just written. A removal that fails is passed over.
void removeTempCard(const MainWindow& w) {
    const QString path = tempCardPath(w);
    if (QFile::exists(path)) QFile::remove(path);
}

}  // namespace

// The main window previews every key: the window-level handler sees a key before the focused
// control does, and a key it consumes goes no further.
class KeyPreview : public QObject {
public:
    explicit KeyPreview(MainWindow& w) : w(w) {}

protected:
    // Installed on the application, so it sees the events of other windows and objects too and has
    // to pick out those of this window. It returns true, which stops the event, only for a key
    // press that Form_KeyDown has used up.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == &w && e->type() == QEvent::WindowActivate) {
            // The window itself has the focus only while none of its controls has it.
            if (!w.focusWidget()) forms::guard([&] { w.view->Form_GotFocus(); });
            return false;
        }
        // The press is remembered by the address of its event, and a later event may get the same
        // address. Forgetting it on release keeps a new press from being taken for the old one.
        if (e->type() == QEvent::KeyRelease) {
            last_ = nullptr;
            return false;
        }
        if (e->type() != QEvent::KeyPress) return false;
        auto* target = qobject_cast<QWidget*>(watched);
        // Keys for dialogs and other top-level windows pass untouched, as do events sent to
        // objects that are not widgets.
        if (!target || target->window() != &w) return false;
        auto* k = static_cast<QKeyEvent*>(e);
        // A key the focused control leaves alone travels on to its parents, as the same event:
        // it is previewed once only.
        if (e == last_ && lastTarget_ && target != lastTarget_ && target->isAncestorOf(lastTarget_) &&
            k->key() == lastKey_ && k->modifiers() == lastModifiers_ && k->timestamp() == lastTime_)
            return false;
        last_ = e;
        lastTarget_ = target;
        lastKey_ = k->key();
        lastModifiers_ = k->modifiers();
        lastTime_ = k->timestamp();
        int code = platform::virtualKeyFromQt(k->key(), k->modifiers());
        int shift = platform::shiftStateFromQt(k->modifiers());
        // This return must come before the test below: a key without a virtual-key code and
        // without modifiers gives 0 and 0, which there means "used up", and the key would be
        // swallowed.
        if (code == 0) return false;
        forms::guard([&] { w.view->Form_KeyDown(code, shift); });
        // Form_KeyDown reports a consumed key by zeroing both values. Other changes to them are
        // not carried back into the Qt event.
        return code == 0 && shift == 0;
    }

private:
    MainWindow& w;
    // Compared, never dereferenced: the event may be gone by the time the next one arrives.
    const QEvent* last_ = nullptr;
    // A QPointer turns null when its widget is destroyed, so the ancestor test is not run on a
    // dead widget.
    QPointer<QWidget> lastTarget_;
    int lastKey_ = 0;
    Qt::KeyboardModifiers lastModifiers_;
    quint64 lastTime_ = 0;
};

CardView::CardView(MainWindow& w) : w(w), warmer_(std::make_unique<LevelWarmer>(w)) {}
// Defaulted here and not in the header, because deleting the KeyPreview needs its complete type,
// which only this source file defines.
CardView::~CardView() = default;

// A second call does nothing. Without an application object there is nothing to install the filter
// on; keyPreview_ then stays empty, so a later call can still succeed.
void CardView::installKeyPreview() {
    if (keyPreview_ || !QCoreApplication::instance()) return;
    keyPreview_ = std::make_unique<KeyPreview>(w);
    QCoreApplication::instance()->installEventFilter(keyPreview_.get());
}

void CardView::beep() {
    ++beeps_;
    QApplication::beep();
}

// ---------------------------------------------------------------------------------------------
// Rebuild

void CardView::RebuildScreenImage() {
    trapped(w, QStringLiteral("RebuildScreenImage"), [&] {
        w.Traceit(QStringLiteral("RebuildScreenImage"));
        w.focus.MouseFollow = false;
        // Read once, so that the calls before and after the rebuild stay paired even if the mode
        // changes in between.
        const bool design = w.designMode();
        if (design) w.designer->MShowShapes_Click();
        w.settings->IniWrite();
        // While the program is initializing, the rebuild comes down to writing the settings; no
        // card is carried across.
        if (!w.flags.Initializing) carryCardAcross();
        if (design) w.designer->MShowShapes_Click();
    });
}

// Saves the card aside, builds the view anew and puts the card back under its name and modified
// flag. The card travels in memory as well as in the temporary card file, so a temporary card
// that cannot be written or read back never leaves an empty card in place of the user's.
void CardView::carryCardAcross() {
    MainControls& c = *w.ui;
    platform::setCurrentDirectory(w.paths.DataFolder);
    // An open edit belongs to the card: commit it before the card's state is taken.
    w.texts->commitOpenEdit();
    // Name and flag are taken after the commit above, so they include whatever it did to them, and
    // before the temporary name takes their place.
    const bool wasModified = w.doc.Modified;
    const QString wasName = w.doc.CurrentCardName;
    removeTempCard(w);
    w.doc.CurrentCardName = QString::fromLatin1(files::TempCardName);
    const files::CardData card = files::takeCardData(w);
    try {
        // Read back at once and removed: it need not reach the disk.
        files::saveCardFile(tempCardPath(w), card, w.doc.CurrentCardName, platform::WriteSync::CacheOnly);
    } catch (const platform::RuntimeError& e) {
        // A failed write is only traced: the copy in memory is what goes back on screen.
        w.Traceit(QStringLiteral("Error in MSave_Click %1, %2").arg(e.number()).arg(e.description()));
    }

    // Name and flag are set after the card's data, so that nothing done while applying it can
    // override them, and the caption is refreshed last, when both have their final values.
    auto putBack = [&] {
        files::applyCardData(w, card);
        w.doc.CurrentCardName = wasName;
        w.doc.Modified = wasModified;
        w.files->SetCaption();
    };
    try {
        w.files->ResetMod();
        w.files->MNew_Click();
        c.P1->setVisible(false);
        w.frame->Initialize();

        w.doc.CurrentCardName = QString::fromLatin1(files::TempCardName);
        platform::setCurrentDirectory(w.paths.DataFolder);
        files::ReadOptions options;
        // Taken after the view has been initialized, so the limits are those of the new controls.
        // A negative upper bound becomes 0.
        options.highestMark = std::max(0, c.AMark->UBound());
        options.highestText = std::max(0, c.AText->UBound());
        options.boldface = w.menus.mBold->Checked();
        // The result serves only for the trace line. The card is put back from memory whether the
        // file was read or not.
        const files::CardReadResult back = files::readCardFile(tempCardPath(w), options);
        if (!back.ok())
            w.Traceit(QStringLiteral("  RebuildScreenImage: temporary card not read back (%1), card kept from memory")
                          .arg(back.traceLine(tempCardPath(w))));
        putBack();
        removeTempCard(w);
        c.P1->setVisible(true);
        w.cardPicture->CreateBG(*c.BGPat, 0, 0);
    } catch (const std::exception&) {
        // Whatever went wrong, the user's card stays on screen under its own name.
        try {
            putBack();
            removeTempCard(w);
            c.P1->setVisible(true);
        } catch (const std::exception&) {
        }
        // The first failure goes on to the handler in RebuildScreenImage. A second one, raised
        // while putting the card back, is dropped so that it does not hide the first.
        throw;
    }
}

// ---------------------------------------------------------------------------------------------
// Zoom and fit

int CardView::levelBelowFit(const double* factors, int count, double fit, int current) {
    // Slot 0 holds the fit factor, so levels start at 1, and their factors are expected to rise
    // with the level. Scanning from the top finds the highest level below the fit: with 0.8, 1.0
    // and 1.25 at levels 1 to 3 and a fit of 1.1 it returns 2, and zooming in then lands on level
    // 3. When no level is smaller, the current one stays.
    for (int i = count; i >= 1; --i)
        if (factors[i] < fit) return i;
    return current;
}

int CardView::levelAboveFit(const double* factors, int count, double fit, int current) {
    // The mirror case, scanned from the bottom: with the factors 0.8, 1.0 and 1.25 and a fit of
    // 1.1 it returns 3, and zooming out then lands on level 2.
    for (int i = 1; i <= count; ++i)
        if (factors[i] > fit) return i;
    return current;
}

void CardView::MZoomIn_Click() { zoomStep(+1); }
void CardView::MZoomOut_Click() { zoomStep(-1); }

int CardView::levelBeforeStep(bool in) const {
    const auto& z = w.zoom;
    // A fit factor of 0 means that no fit mode is in force, and the step starts from the level in
    // use.
    if (z.ZoomFactors[0] == 0) return z.ZoomIndex;
    return in ? levelBelowFit(z.ZoomFactors.data(), ZoomState::ZoomCount, z.ZoomFactors[0], z.ZoomIndex)
              : levelAboveFit(z.ZoomFactors.data(), ZoomState::ZoomCount, z.ZoomFactors[0], z.ZoomIndex);
}

// Tells which level a step would reach without taking it. 0, which is no level, means there is no
// room: zooming in from ZoomCount or out from 1.
int CardView::levelAfterStep(int direction) const {
    const bool in = direction > 0;
    const int from = levelBeforeStep(in);
    return (in ? from < ZoomState::ZoomCount : from > 1) ? from + (in ? 1 : -1) : 0;
}

// One level up (+1) or down (-1). A fit mode in force ends first, at the level next to the fit
// factor on the side of the step.
void CardView::zoomStep(int direction) {
    const bool in = direction > 0;
    trapped(w, in ? QStringLiteral("MZoomIn_Click") : QStringLiteral("MZoomOut_Click"), [&] {
        w.Traceit(in ? QStringLiteral("MZoomIn_Click") : QStringLiteral("MZoomOut_Click"));
        // Must be set before PositionSave, which commits an open edit only while Resizing or
        // Printing is set.
        w.flags.Resizing = true;
        PositionSave();
        auto& z = w.zoom;
        bool leftFit = false;
        if (z.ZoomFactors[0] != 0) {
            // The order matters: levelBeforeStep reads the fit factor, so the level has to be
            // worked out before the next line clears it.
            z.ZoomIndex = levelBeforeStep(in);
            z.ZoomFactors[0] = 0;
            w.menus.MFitScreenWidth->setChecked(false);
            w.menus.MFitScreenHeight->setChecked(false);
            leftFit = true;
        }
        if (in ? z.ZoomIndex < ZoomState::ZoomCount : z.ZoomIndex > 1) {
            z.ZoomIndex += direction;
            RebuildScreenImage();
        } else {
            beep();
            // The fit mode has ended all the same: the view and the settings file follow the level in use.
            if (leftFit) RebuildScreenImage();
        }
        PositionRestore();
        w.flags.Resizing = false;
    });
}

// Finds the strip of the screen that the desktop keeps for itself, in pixels relative to the
// screen's own corner. A 1920 x 1080 screen with 1920 x 1040 available gives bottom edges 1079 and
// 1039, hence a bar at y 1040, 40 high. The sides are tried in the order bottom, top, left, right
// and the first strip found is returned; an empty rectangle means no bar.
QRect CardView::taskBarRect(const QRect& screen, const QRect& available) {
    if (available.isEmpty() || available == screen) return QRect();
    const QRect a = available.translated(-screen.topLeft());
    const QRect s(QPoint(0, 0), screen.size());
    if (a.bottom() < s.bottom()) return QRect(0, a.bottom() + 1, s.width(), s.bottom() - a.bottom());
    if (a.top() > s.top()) return QRect(0, 0, s.width(), a.top());
    if (a.left() > s.left()) return QRect(0, 0, a.left(), s.height());
    if (a.right() < s.right()) return QRect(a.right() + 1, 0, s.right() - a.right(), s.height());
    return QRect();
}

// Sizes are in twips except the task bar, which is in pixels. At 15 twips per pixel, a 1080 pixel
// screen is 16200; a bottom bar of 40 pixels takes 600, a frame 600 and the fixed margin of 8
// pixels 120. The 14880 left over a card height of 12000 gives a factor of 1.24.
double CardView::fitHeightFactor(double screenHeight, const QRect& taskBar, double frameHeight, int twipsPerPixel,
                                 double cardHeight) {
    const double allowance = taskBar.top() > 0 ? double(taskBar.height()) * twipsPerPixel : 0;
    return (screenHeight - allowance - frameHeight - 8.0 * twipsPerPixel) / cardHeight;
}

double CardView::fitWidthFactor(double screenWidth, const QRect& taskBar, double frameWidth, int twipsPerPixel,
                                double cardWidth) {
    // Only an upright bar takes width away: one 60 pixels wide and 1080 high costs 900 twips at 15
    // per pixel. With no bar the test holds as well, but the width is 0 and so is the allowance.
    const bool side = taskBar.top() <= 0 && taskBar.width() <= taskBar.height();
    const double allowance = side ? double(taskBar.width()) * twipsPerPixel : 0;
    return (screenWidth - allowance - frameWidth) / cardWidth;
}

// The size of the window's screen, or of the primary one when the window has none. The corner is
// set to 0, 0 whatever the screen's place on the desktop; having no screen at all raises an error.
QRect CardView::screenTwips() const {
    const QScreen* s = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
    const int tpp = w.scale.TwipsPerPixel;
    if (!s) platform::raise(5, QStringLiteral("Invalid procedure call or argument"));
    return QRect(0, 0, s->geometry().width() * tpp, s->geometry().height() * tpp);
}

// Gives the bar in pixels, relative to the screen, and returns its height. No bar, no screen and a
// failure all leave four zeros, and errors are traced rather than passed on, so callers simply
// reckon without an allowance.
double CardView::GetTaskBarSize(double& left, double& top, double& width, double& height) {
    left = top = width = height = 0;
    w.Traceit(QStringLiteral("GetTaskBarSize"));
    try {
        const QScreen* s = w.screen() ? w.screen() : QGuiApplication::primaryScreen();
        if (!s) return 0;
        const QRect r = taskBarRect(s->geometry(), s->availableGeometry());
        left = r.x();
        top = r.y();
        width = r.width();
        height = r.height();
    } catch (const std::exception& e) {
        w.traceError(QStringLiteral("GetTaskBarSize"), e);
    }
    return height;
}

void CardView::MFitScreenHeight_Click() { fitClick(false); }
void CardView::MFitScreenWidth_Click() { fitClick(true); }

// The two fit commands: each toggles its own mode (the settings reader only has the factor
// computed), and the view is rebuilt at the new factor.
void CardView::fitClick(bool toWidth) {
    trapped(w, toWidth ? QStringLiteral("MFitScreenWidth_Click") : QStringLiteral("MFitScreenHeight_Click"), [&] {
        w.Traceit(toWidth ? QStringLiteral("MFitScreenWidth") : QStringLiteral("MFitScreenHeight_Click"));
        w.flags.Resizing = true;
        PositionSave();
        forms::MenuItem& item = *(toWidth ? w.menus.MFitScreenWidth : w.menus.MFitScreenHeight);
        // While the settings are being read, the check marks already say which mode is wanted, so
        // they are not toggled and no view is rebuilt; only the factor is stored.
        if (!w.flags.Initializing) {
            item.setChecked(!item.Checked());
            (toWidth ? w.menus.MFitScreenHeight : w.menus.MFitScreenWidth)->setChecked(false);
        }
        double& fit = w.zoom.ZoomFactors[0];
        if (item.Checked()) {
            const double factor = fitFactor(toWidth);
            // Only a new width factor needs a new view.
            if (!toWidth || factor != fit) {
                fit = factor;
                if (!w.flags.Initializing) RebuildScreenImage();
            }
        } else {
            // Turning the mode off leaves ZoomIndex as it was, so the view returns to the level
            // used before the fit.
            fit = 0;
            if (!w.flags.Initializing) RebuildScreenImage();
        }
        PositionRestore();
        w.flags.Resizing = false;
        w.files->MakeTimeStamp();
    });
}

double CardView::fitFactor(bool toWidth) {
    double l, t, wd, ht;
    GetTaskBarSize(l, t, wd, ht);
    const QRect bar{int(l), int(t), int(wd), int(ht)};
    const int tpp = w.scale.TwipsPerPixel;
    // The settings reader asks for the factor before the window is shown: make its window (the
    // window system reports the frame from then on, a desktop's frame once the window is first
    // shown) and lay it out, so that its surface has its real size and the difference is the frame.
    (void)w.winId();
    if (QLayout* l = w.QMainWindow::layout()) l->activate();
    // The outer rectangle includes the window's borders. Taking the form's size from it leaves all
    // that surrounds the card surface, in pixels, which is then turned into twips.
    const QRect outer = w.geometry().marginsAdded(ScreenSetup::frame(w));
    if (toWidth) {
        const double frame = double(outer.width() - w.form->width()) * tpp;
        return fitWidthFactor(screenTwips().width(), bar, frame, tpp, w.ui->PBase->Width());
    }
    const double frame = double(outer.height() - w.form->height()) * tpp;
    return fitHeightFactor(screenTwips().height(), bar, frame, tpp, w.ui->PBase->Height());
}

// Recomputes the fit in force, for instance after the frame's size has become known, and rebuilds
// only if the factor differs. It touches no check marks, and returns true only if the rebuild
// steps were run through.
bool CardView::refitToFrame() {
    const bool toWidth = w.menus.MFitScreenWidth->Checked();
    if (!toWidth && !w.menus.MFitScreenHeight->Checked()) return false;
    bool rebuilt = false;
    trapped(w, QStringLiteral("refitToFrame"), [&] {
        const double factor = fitFactor(toWidth);
        // An exact comparison is enough: the same sizes go through the same arithmetic and give
        // the same number.
        if (factor == w.zoom.ZoomFactors[0]) return;
        w.flags.Resizing = true;
        PositionSave();
        w.zoom.ZoomFactors[0] = factor;
        RebuildScreenImage();
        PositionRestore();
        w.flags.Resizing = false;
        rebuilt = true;
    });
    // Repeated outside the block, because an error inside it would skip the reset there and leave
    // the flag set.
    w.flags.Resizing = false;
    return rebuilt;
}

// Stores no coordinates itself. It ends an open edit through the lost-focus handler, so that the
// text is in its field before the view is torn down, and does so only while printing or resizing.
void CardView::PositionSave() {
    trapped(w, QStringLiteral("PositionSave"), [&] {
        w.Traceit(QStringLiteral("PositionSave"));
        if (!w.flags.Printing && !w.flags.Resizing) return;
        if (w.ui->CText->Visible()) w.texts->xText_LostFocus(*w.ui->CText);
        if (w.ui->LText->Visible()) w.texts->xText_LostFocus(*w.ui->LText);
    });
}

// ---------------------------------------------------------------------------------------------
// Text options

void CardView::fontSizeClick(TextSize size) {
    // Indexed by the TextSize value, so the names must stay in the order of its enumerators, and a
    // new size needs an entry here.
    static const char* const names[] = {"MSmallerTextFont_Click", "mNormalTextFont_Click", "mLargerTextFont_Click",
                                        "mBigTextFont_Click"};
    const QString name = QString::fromLatin1(names[int(size)]);
    // True from the checkpoint until RestoreShapes has run, so that the handler at the end knows
    // whether it still has to restore.
    bool checkpointed = false;
    try {
        const bool design = w.designMode();
        w.Traceit(name + QLatin1Char(' ') + QString::number(design ? 1 : 0));
        if (w.flags.Initializing) return;
        if (design) {
            QString notWritten;
            if (!w.layoutBuild->CheckPointShapes(&notWritten) && !notWritten.isEmpty()) {
                // The rebuild would lay the card out from the user's layout file, and the unsaved
                // design edits would be lost: the text size stays, and the user learns why.
                w.layoutBuild->tellNotLaidOut({"change the text size", "the new text size", "the text size was not "
                                               "changed", "Choose the text size"},
                                              notWritten);
                return;
            }
            checkpointed = true;
            w.designer->MShowShapes_Click();
        }
        forms::MenuItem& smaller = *w.menus.mSmallerTextFont;
        forms::MenuItem& normal = *w.menus.mNormalTextFont;
        forms::MenuItem& larger = *w.menus.mLargerTextFont;
        forms::MenuItem& big = *w.menus.mBigTextFont;
        forms::MenuItem* own = size == TextSize::Smaller  ? &smaller
                               : size == TextSize::Normal ? &normal
                               : size == TextSize::Larger ? &larger
                                                          : &big;
        // Exactly one of the four items ends up checked. Normal can only be switched on; the
        // others toggle. Choosing Larger while it is checked unchecks it, and the line for Normal
        // below then checks Normal; choosing it while Big is checked checks Larger and clears Big
        // and Normal.
        own->setChecked(size == TextSize::Normal ? true : !own->Checked());
        // Any call of fontSizeClick that arrives while the marks are being changed returns at its
        // Initializing test, so it cannot toggle them again.
        w.flags.Initializing = true;
        for (forms::MenuItem* other : {&smaller, &larger, &big})
            if (other != own) other->setChecked(false);
        if (size != TextSize::Normal) normal.setChecked(!own->Checked());
        w.flags.Initializing = false;
        w.settings->IniWrite();
        w.ui->P1->setVisible(false);
        RebuildScreenImage();
        w.ui->P1->setVisible(true);
        if (design) {
            w.designer->MShowShapes_Click();
            // Restored only after the rebuild, which lays the card out from the checkpointed
            // shapes. Clearing the flag afterwards keeps a later error from restoring twice.
            w.layoutBuild->RestoreShapes();
            checkpointed = false;
        } else if (w.doc.Modified) {
            w.files->SetMod();
        }
    } catch (const std::exception& e) {
        w.traceError(name, e);
        // The user's layout file is never left aside.
        if (checkpointed) w.layoutBuild->RestoreShapes();
    }
}

void CardView::MSmallerTextFont_Click() { fontSizeClick(TextSize::Smaller); }
void CardView::mNormalTextFont_Click() { fontSizeClick(TextSize::Normal); }
void CardView::mLargerTextFont_Click() { fontSizeClick(TextSize::Larger); }
void CardView::mBigTextFont_Click() { fontSizeClick(TextSize::Big); }

// Restyles every text field and shows its text afresh, without fitting it again.
void CardView::restyleFields(const std::function<void(forms::Label&)>& style) {
    MainControls& c = *w.ui;
    for (int i = 1; i <= c.AText->UBound(); ++i) {
        forms::Label* t = c.AText->get(i);
        // The numbering may have gaps; an index without a label is skipped.
        if (!t) continue;
        style(*t);
        // The text is taken again from Tag and the caption set before SetSym runs, so that the
        // symbols are laid out for the new style and not for the old one.
        t->setCaption(t->Tag());
        w.texts->SetSym(i);
    }
}

void CardView::mBold_Click() {
    trapped(w, QStringLiteral("mBold_Click"), [&] {
        forms::MenuItem& item = *w.menus.mBold;
        w.Traceit(QStringLiteral("mBold_Click ") + trueFalse(item.Checked()));
        if (w.flags.Initializing) return;
        item.setChecked(!item.Checked());
        const bool bold = item.Checked();
        w.settings->IniWrite();
        // The popup's own Bold item is available only while bold is not in force for the whole
        // card.
        w.menus.mpopBold->setEnabled(!bold);
        MainControls& c = *w.ui;
        restyleFields([bold](forms::Label& t) { t.setFontBold(bold); });
        // The edit boxes are not among the labels restyled above and have to follow separately, so
        // that a field looks the same while it is edited.
        for (forms::TextBox* box : {c.CText, c.LText}) {
            box->font().Bold = bold;
            box->applyFont();
        }
    });
}

void CardView::mLeftJustify_Click() {
    trapped(w, QStringLiteral("mLeftJustify_Click"), [&] {
        forms::MenuItem& item = *w.menus.mLeftJustify;
        w.Traceit(QStringLiteral("mLeftJustify_Click ") + trueFalse(item.Checked()));
        if (w.flags.Initializing) return;
        item.setChecked(!item.Checked());
        const int alignment = item.Checked() ? 0 : 2;
        restyleFields([alignment](forms::Label& t) { t.setAlignment(alignment); });
    });
}

void CardView::mFillIn_Click() {
    trapped(w, QStringLiteral("mFillIn_Click"), [&] {
        if (w.flags.Initializing) return;
        forms::MenuItem& item = *w.menus.mFillIn;
        item.setChecked(!item.Checked());
        w.settings->IniWrite();
        RebuildScreenImage();
    });
}

// ---------------------------------------------------------------------------------------------
// Keys and wheel

double CardView::clampScroll(double tentative, double inner, double card) {
    const double far = inner - card;
    if (far > tentative) return far;
    if (tentative > 0) return 0;
    return tentative;
}

// The pointer is given in twips and the bar in pixels, and the edges themselves do not count. With
// a bottom bar of 40 pixels on a 1080 pixel screen at 15 twips per pixel, y has to lie between 0
// and 15600.
bool CardView::pointerUsable(long long nx, long long ny, double screenWidth, double screenHeight,
                             const QRect& taskBar, int twipsPerPixel) {
    const double wAllow = taskBar.top() == 0 ? double(taskBar.width()) * twipsPerPixel : 0;
    const double hAllow = taskBar.top() != 0 ? double(taskBar.height()) * twipsPerPixel : 0;
    return 0 < nx && double(nx) < screenWidth - wAllow && 0 < ny && double(ny) < screenHeight - hAllow;
}

QString CardView::num(double v) {
    // Whole numbers print without a fraction or exponent, and the limit keeps the conversion
    // within 64 bits. Others get 15 significant digits, which hides binary rounding: 0.1 + 0.2
    // prints as 0.3.
    if (v == std::floor(v) && std::fabs(v) < 1e15) return QString::number(qint64(v));
    return QString::number(v, 'g', 15);
}

void CardView::moveCard(double left, double top) {
    forms::PictureBox& p = *w.ui->P1;
    p.Move(clampScroll(left, w.form->Width(), p.Width()), clampScroll(top, w.form->Height(), p.Height()));
}

void CardView::diagnosticLine() {
    const MainControls& c = *w.ui;
    const forms::PictureBox& p = *c.P1;
    QString line = QStringLiteral("**F4** P1=") + num(p.Left()) + QStringLiteral(", ") + num(p.Top()) +
                   QStringLiteral(", ") + num(p.Width()) + QStringLiteral(", ") + num(p.Height()) +
                   QStringLiteral(", visible=") + trueFalse(p.Visible());
    auto box = [](const forms::TextBox& b) {
        return num(b.Left()) + QStringLiteral(", ") + num(b.Top()) + QStringLiteral(", ") + num(b.Width()) +
               QStringLiteral(", ") + num(b.Height());
    };
    if (c.CText->Visible())
        line += QStringLiteral(" ctext: ") + box(*c.CText);
    else if (c.LText->Visible())
        line += QStringLiteral(" ltext: ") + box(*c.LText);
    else
        line += QStringLiteral(" no text entry visible");
    w.Traceit(line);
}

// Sees a key before the focused control does. Setting both arguments to 0 marks the key as used
// up; whatever is left unchanged goes on to that control.
void CardView::Form_KeyDown(int& keyCode, int& shift) {
    trapped(w, QStringLiteral("Form_KeyDown"), [&] {
        MainControls& c = *w.ui;
        forms::PictureBox& p = *c.P1;
        const double step = p.Height() / 10.0;
        // Pointer and card position are noted before anything moves, since the pointer's new place
        // is worked out from both at the end.
        w.focus.CursorPos = platform::cursorPos();
        const double wasLeft = roundEven(p.Left());
        const double wasTop = roundEven(p.Top());

        if (keyCode == VK_F3 && shift == ShiftOnly) {
            w.flags.TraceAll = true;
            keyCode = shift = 0;
        } else if (keyCode == VK_F3 && shift == AltOnly) {
            w.flags.TraceAll = false;
            keyCode = shift = 0;
        }
        if (keyCode == VK_F4 && shift == ShiftOnly) {
            diagnosticLine();
            keyCode = shift = 0;
        }
        if (keyCode == 0 && shift == 0) return;
        // While BOK is not hidden or the help is showing, the remaining keys are left to whichever
        // control has the focus.
        if (!c.BOK->isHidden() || w.help->showing()) return;

        // With an edit box open, Home, End, Left and Right belong to the text cursor and are not
        // touched. Page Up, Page Down and the plain Up and Down keys still move the card.
        const bool editor = c.CText->Visible() || c.LText->Visible();
        const double innerW = w.form->Width(), innerH = w.form->Height();
        double left = p.Left(), top = p.Top();
        bool scroll = false;
        auto consume = [&] { keyCode = shift = 0; };
        switch (keyCode) {
        case platform::VK_F1:
            consume();
            w.help->MHelp_Click();
            break;
        // Home, End, Page Up and Page Down go to the four corners of the card: top left, bottom
        // left, top right and bottom right.
        case VK_HOME:
            if (!editor) {
                consume();
                p.Move(0, 0);
            }
            break;
        case VK_END:
            if (!editor) {
                consume();
                p.Move(0, innerH - p.Height());
            }
            break;
        case VK_PRIOR:
            p.Move(innerW - p.Width(), 0);
            consume();
            break;
        case VK_NEXT:
            p.Move(innerW - p.Width(), innerH - p.Height());
            consume();
            break;
        case VK_LEFT:
        case VK_RIGHT:
            if (shift == 0 && !editor) {
                // The arrow names the part of the card to be seen, so Left pushes the picture to
                // the right. The step is a tenth of the card's height in both directions.
                left += keyCode == VK_LEFT ? step : -step;
                scroll = true;
                consume();
            }
            break;
        case VK_UP:
        case VK_DOWN:
            if (shift == 0) {
                top += keyCode == VK_UP ? step : -step;
                scroll = true;
                consume();
            }
            break;
        default:
            break;
        }
        if (!scroll) return;
        moveCard(left, top);
        if (!w.focus.MouseFollow) return;

        // The parked pointer moves with the card, as long as it stays on the screen.
        const int tpp = w.scale.TwipsPerPixel;
        // Uses the distance really moved, after clamping. If the top goes from 0 to -1200, dy is
        // 1200 and at 15 twips per pixel the pointer goes up 80 pixels, staying over the same spot
        // of the card.
        const double dx = roundEven(wasLeft - p.Left());
        const double dy = roundEven(wasTop - p.Top());
        const long long nx = (long long)(w.focus.CursorPos.x()) * tpp - (long long)(dx);
        const long long ny = (long long)(w.focus.CursorPos.y()) * tpp - (long long)(dy);
        constexpr long long lo = std::numeric_limits<qint32>::min(), hi = std::numeric_limits<qint32>::max();
        if (nx < lo || nx > hi || ny < lo || ny > hi) platform::raise(6, QStringLiteral("Overflow"));
        double tl, tt, tw, th;
        GetTaskBarSize(tl, tt, tw, th);
        const QRect screen = screenTwips();
        if (pointerUsable(nx, ny, screen.width(), screen.height(), QRect(int(tl), int(tt), int(tw), int(th)), tpp)) {
            // The target is remembered because tabRule and spaceRule compare it with the pointer
            // to learn whether the user has moved the mouse since.
            w.focus.CursorTargetX = int(std::nearbyint(double(nx) / tpp));
            w.focus.CursorTargetY = int(std::nearbyint(double(ny) / tpp));
            platform::setCursorPos(QPoint(w.focus.CursorTargetX, w.focus.CursorTargetY));
        } else {
            // With following off, Tab and Space on the card do nothing until it is switched on
            // again.
            w.focus.MouseFollow = false;
        }
    });
}

// Gets the keys that Form_KeyDown did not use up: arrows with a modifier, Tab, Space and the zoom
// keys. The cases for plain arrows and corner keys come into play when that handler returned
// early.
void CardView::P1_KeyDown(int& keyCode, int& shift) {
    trapped(w, QStringLiteral("P1_KeyDown"), [&] {
        forms::PictureBox& p = *w.ui->P1;
        const double step = p.Height() / 10.0;
        const double innerW = w.form->Width(), innerH = w.form->Height();
        double left = p.Left(), top = p.Top();
        bool scroll = false;
        switch (keyCode) {
        case VK_HOME: p.Move(0, 0); break;
        case VK_END: p.Move(0, innerH - p.Height()); break;
        case VK_PRIOR: p.Move(innerW - p.Width(), 0); break;
        case VK_NEXT: p.Move(innerW - p.Width(), innerH - p.Height()); break;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN: {
            const double dx = keyCode == VK_LEFT ? -1 : keyCode == VK_RIGHT ? 1 : 0;
            const double dy = keyCode == VK_UP ? -1 : keyCode == VK_DOWN ? 1 : 0;
            // With a modifier the arrows belong to the layout designer.
            if (shift != 0) {
                if (w.designMode()) w.designer->MoveMarks(dx, dy, shift);
            } else {
                left -= dx * step;
                top -= dy * step;
                scroll = true;
            }
            break;
        }
        case platform::VK_TAB: tabRule(shift); break;
        case platform::VK_SPACE: spaceRule(); break;
        case platform::VK_OEM_PLUS:
        case platform::VK_ADD:
            // "Ctrl +" is typed with Shift on most keyboards.
            if (shift == CtrlOnly || (keyCode == platform::VK_OEM_PLUS && shift == CtrlShift)) MZoomIn_Click();
            break;
        case platform::VK_OEM_MINUS:
        case platform::VK_SUBTRACT:
            if (shift == CtrlOnly) MZoomOut_Click();
            break;
        case VK_0:
            if (shift == CtrlOnly) {
                // The click toggles the mode, so unchecking it first makes Ctrl+0 always switch it
                // on. If the width fit was already in force, the factor comes out the same and
                // nothing is rebuilt.
                w.menus.MFitScreenWidth->setChecked(false);
                MFitScreenWidth_Click();
            }
            break;
        case VK_D:
        case VK_S:
            if (shift == CtrlShift) w.designer->MShowDesignMenu_Click();
            break;
        default:
            break;
        }
        if (scroll) moveCard(left, top);
    });
}

// TabSequence holds, at each id, the id that follows it, and Shift+Tab searches it for the entry
// that leads here. With 7 stored at 3 and 4 stored at 7, Tab goes from 7 to 4 and Shift+Tab from 7
// to 3.
void CardView::tabRule(int shift) {
    if (!w.focus.MouseFollow) return;
    w.focus.CursorPos = platform::cursorPos();
    const std::vector<int>& seq = w.layout.TabSequence;
    const int focus = w.focus.FocusId;
    // operator[] of a vector checks no bounds, so the index is tested here and reported as a
    // subscript error.
    if (focus < 0 || focus >= int(seq.size())) platform::raise(platform::ErrSubscript, QStringLiteral("Subscript out of range"));
    const int next = seq[std::size_t(focus)];
    const QPoint at = w.focus.CursorPos;
    w.Traceit(QStringLiteral("  P1_KeyDown TabTo %1, %2, Cursor: %3, %4 | %5, %6")
                  .arg(focus)
                  .arg(next)
                  .arg(at.x())
                  .arg(at.y())
                  .arg(w.focus.CursorTargetX)
                  .arg(w.focus.CursorTargetY));
    // The pointer has to be within 4 pixels, on each axis, of where the program put it. Further
    // off, the user has taken the mouse elsewhere, and Tab has no starting point.
    if (std::abs(at.x() - w.focus.CursorTargetX) >= 5 || std::abs(at.y() - w.focus.CursorTargetY) >= 5) return;
    if (next <= 0) return;
    int target = 0;
    if (shift == 0) {
        target = next;
    } else {
        for (int i = 1; i < int(seq.size()); ++i)
            if (seq[std::size_t(i)] == focus) {
                target = i;
                break;
            }
        if (target == 0) return;
    }
    // Ids below MarkTabBase are text fields, the others are marks. A text field opens the editor,
    // so pointer following ends first.
    if (target < MarkTabBase) {
        w.focus.MouseFollow = false;
        w.marks->FlashFocus(target);
        w.texts->AText_Click(target);
    } else {
        w.marks->TabToMark(target);
    }
}

void CardView::spaceRule() {
    if (!w.focus.MouseFollow) return;
    w.focus.CursorPos = platform::cursorPos();
    const QPoint at = w.focus.CursorPos;
    if (std::abs(at.x() - w.focus.CursorTargetX) < 5 && std::abs(at.y() - w.focus.CursorTargetY) < 5) {
        // Mark ids carry the offset MarkTabBase, which has to come off to give the index in AMark.
        forms::Label& mark = (*w.ui->AMark)(w.focus.FocusId - MarkTabBase);
        mark.setVisible(!mark.Visible());
        w.files->SetMod();
    } else {
        // A pointer moved away ends the following for good here, whereas tabRule just ignores the
        // key.
        w.focus.MouseFollow = false;
    }
}

void CardView::P1_KeyPress(int& keyAscii) {
    trapped(w, QStringLiteral("P1_KeyPress"), [&] {
        w.Traceit(QStringLiteral("P1_KeyPress %1").arg(keyAscii));
        // 26 is the control character that Ctrl+Z produces; it undoes a step only in design mode.
        if (!w.designMode() || keyAscii != 26) return;
        w.designer->undoLastStep();
    });
}

// Hands the focus from the bare window to the card picture, so that keys reach P1_KeyDown, or to
// the file list while the picture is hidden.
void CardView::Form_GotFocus() {
    trapped(w, QStringLiteral("Form_GotFocus"), [&] {
        w.Traceit(QStringLiteral("Form_GotFocus"));
        if (w.ui->P1->Visible())
            w.ui->P1->setFocus();
        else if (w.ui->FileList->isVisible())
            w.ui->FileList->setFocus();
    });
}

void CardView::MouseWheel(long /*keys*/, long rotation, long /*x*/, long /*y*/) {
    forms::PictureBox& p = *w.ui->P1;
    if (!p.Visible() || !w.flags.WheelHooked) return;
    // A failing step is skipped and the next one goes on, without a trace.
    double step = 0, top = p.Top();
    try {
        step = p.Height() / 10.0;
    } catch (const std::exception&) {
    }
    try {
        // Each event moves the card by one step however large the rotation is; only its sign
        // counts.
        if (rotation > 0) {
            top = roundEven(p.Top() + step);
            // The limits are wider than in moveCard: the card's top may go down as far as the
            // window's height, and up, below, by the card's full height.
            if (w.form->Height() < top) top = roundEven(w.form->Height());
        } else {
            top = roundEven(p.Top() - step);
            if (-p.Height() > top) top = roundEven(-p.Height());
        }
    } catch (const std::exception&) {
    }
    try {
        p.setTop(top);
    } catch (const std::exception&) {
    }
}
