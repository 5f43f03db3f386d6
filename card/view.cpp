#include "card/view.h"

#include "app/mainwindow.h"
#include "platform/errors.h"

void CardView::RebuildScreenImage() { w.Traceit(QStringLiteral("RebuildScreenImage")); }

void CardView::MFitScreenWidth_Click() {
    w.Traceit(QStringLiteral("MFitScreenWidth"));
    if (!w.flags.Initializing) {
        forms::MenuItem& m = w.menu(QStringLiteral("MFitScreenWidth"));
        m.setChecked(!m.Checked());
        w.menu(QStringLiteral("MFitScreenHeight")).setChecked(false);
    }
}

void CardView::MFitScreenHeight_Click() {
    w.Traceit(QStringLiteral("MFitScreenHeight_Click"));
    if (!w.flags.Initializing) {
        forms::MenuItem& m = w.menu(QStringLiteral("MFitScreenHeight"));
        m.setChecked(!m.Checked());
        w.menu(QStringLiteral("MFitScreenWidth")).setChecked(false);
    }
}

void CardView::MZoomIn_Click() { w.Traceit(QStringLiteral("MZoomIn_Click")); }
void CardView::MZoomOut_Click() { w.Traceit(QStringLiteral("MZoomOut_Click")); }
void CardView::MSmallerTextFont_Click() { w.Traceit(QStringLiteral("MSmallerTextFont_Click")); }
void CardView::mNormalTextFont_Click() { w.Traceit(QStringLiteral("mNormalTextFont_Click")); }
void CardView::mLargerTextFont_Click() { w.Traceit(QStringLiteral("mLargerTextFont_Click")); }
void CardView::mBigTextFont_Click() { w.Traceit(QStringLiteral("mBigTextFont_Click")); }
void CardView::mFillIn_Click() { w.Traceit(QStringLiteral("mFillIn_Click")); }
void CardView::mBold_Click() { w.Traceit(QStringLiteral("mBold_Click")); }
void CardView::mLeftJustify_Click() { w.Traceit(QStringLiteral("mLeftJustify_Click")); }
void CardView::Form_KeyDown(int&, int&) {}
void CardView::P1_KeyDown(int&, int&) {}
void CardView::P1_KeyPress(int&) {}
void CardView::MouseWheel(long, long, long, long) {}
void CardView::PositionSave() {}
double CardView::GetTaskBarSize(double& left, double& top, double& width, double& height) {
    left = top = width = height = 0;
    return 0;
}
