#include "app/screensetup.h"

#include "app/mainwindow.h"
#include "card/cardpicture.h"
#include "forms/color.h"

void ScreenSetup::run(int& step) {
    step = 600;
    w.cardPicture->RestoreBackgroundPicture(true);
    const int tpp = w.scale.TwipsPerPixel;
    w.scale.ScaleFactor = w.ui->P1->Width() / (tpp * 1198.0);
    w.scale.MarkScale = w.scale.ScaleFactor;
    w.scale.TextScale = w.scale.ScaleFactor;
    step = 700;
    w.pens.PenBlack = 0;
    w.pens.PenRed = forms::RGB(195, 17, 25);
    w.pens.PenBlue = forms::RGB(62, 153, 206);
    step = 800;
    if (!w.flags.Printing) w.resize(std::min(1280, w.ui->P1->width() + 40), 900);
}
