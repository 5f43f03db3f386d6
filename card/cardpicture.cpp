#include "card/cardpicture.h"

#include "app/mainwindow.h"
#include "forms/picturebox.h"
#include "platform/errors.h"

#include <QPainter>

void CardPicture::SetImageSize(forms::PictureBox& dest, forms::PictureBox& src, double scale, bool plain, bool force) {
    trapped(w, QStringLiteral("SetImageSize"), [&] {
        w.Traceit(QStringLiteral("SetImageSize %1").arg(scale));
        if (scale < 0.2 || scale > 1.0) scale = 0.5;
        if (!force && scale == lastScale_) return;
        lastScale_ = scale;
        const bool wasVisible = dest.isVisible();
        dest.setVisible(false);
        const QImage& blank = src.Picture();
        const QSize size(qMax(1, int(blank.width() * scale + 0.5)), qMax(1, int(blank.height() * scale + 0.5)));
        // A white strip of 15 scaled pixels below the card.
        const int strip = int(scale * 15 + 0.5);
        QImage out(size.width(), size.height() + strip, QImage::Format_RGB32);
        out.fill(Qt::white);
        {
            QPainter p(&out);
            p.drawImage(0, 0, blank.scaled(size, Qt::IgnoreAspectRatio,
                                           plain ? Qt::FastTransformation : Qt::SmoothTransformation));
        }
        dest.clearPicture();
        dest.resize(out.size());
        dest.setPicture(out);
        dest.setVisible(wasVisible);
    });
}

int CardPicture::RestoreBackgroundPicture(bool force) {
    trapped(w, QStringLiteral("RestoreBackgroundPicture"), [&] {
        w.Traceit(QStringLiteral("RestoreBackgroundPicture"));
        const bool fit = w.menu(QStringLiteral("MFitScreenWidth")).Checked() || w.menu(QStringLiteral("MFitScreenHeight")).Checked();
        const double factor = fit ? w.zoom.ZoomFactors[0] : w.zoom.ZoomFactors[w.zoom.ZoomIndex];
        SetImageSize(*w.ui->P1, *w.ui->PBase, factor, false, force);
    });
    return 0;
}

int CardPicture::CreateBG(forms::PictureBox& pattern, double scale, double top) {
    try {
        w.Traceit(QStringLiteral("CreateBG"));
        double s = scale < 0.05 || scale > 10 ? 1 : scale;
        double t = top < 0 || top > w.form->Height() ? 0 : top;
        const double tw = pattern.Width(), th = pattern.Height();
        if (tw > 0 && th > 0 && !pattern.Picture().isNull()) {
            for (double x = 0; x < w.form->Width(); x += tw * s)
                for (double y = 0; y < w.form->Height() - t; y += th * s)
                    w.form->PaintPicture(pattern.Picture(), x, y + t, tw * s, th * s, false);
        }
        forms::Font f = w.form->font();
        f.setName(QStringLiteral("Arial"));
        f.setSize(8);
        f.Bold = true;
        w.form->setFont(f);
        const int tpp = w.scale.TwipsPerPixel;
        w.form->CurrentX = 2 * tpp;
        w.form->CurrentY = w.form->Height() - w.form->TextHeight(QStringLiteral("|")) - 2 * tpp;
        w.form->Print(w.version.AppVersionText);
    } catch (const platform::RuntimeError& e) {
        w.Traceit(QStringLiteral("Error in CreateBG %1, %2").arg(e.number()).arg(e.description()));
    }
    return 0;
}

void CardPicture::MakeObjRounded(QWidget& obj, long radius, long color, long borderWidth) {
    trapped(w, QStringLiteral("MakeObjRounded"), [&] {
        w.Traceit(QStringLiteral("MakeObjRounded"));
        (void)obj;
        (void)radius;
        (void)color;
        (void)borderWidth;
    });
}
