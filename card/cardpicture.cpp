#include "card/cardpicture.h"

#include "app/mainwindow.h"
#include "card/cardpack.h"
#include "card/cardscale.h"
#include "forms/picturebox.h"
#include "forms/twips.h"
#include "platform/errors.h"
#include "platform/largepages.h"

#include <QBitmap>
#include <QCoreApplication>
#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <algorithm>
#include <cstring>

// The pixels of a card at its own size (24 MB) outlive the surface they were for: a print or export
// that follows at once writes them again instead of having fresh pages mapped and zeroed for it.
// Once the program is idle they are given to the system for whenever it needs them, still
// mapped, so that a later print finds them again unless the system took them meanwhile.
CardPicture::CardPicture(MainWindow& w) : w(w), alive_(std::make_shared<CardPicture*>(this)) {
    const std::weak_ptr<CardPicture*> alive = alive_;
    platform::onSpareBlockKept(this, [alive] {
        if (!QCoreApplication::instance()) return;
        // On the window's thread, whichever thread let go of the pixels.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [alive] {
                if (const auto self = alive.lock()) (*self)->releaseSpareWhenIdle();
            },
            Qt::QueuedConnection);
    });
}

CardPicture::~CardPicture() {
    platform::onSpareBlockKept(this, nullptr);
    platform::letGoOfSpareBlocks();
}

QImage CardPicture::ownSizeSurface(QSize size) {
    if (size.isEmpty()) return QImage();
    QImage surface = platform::largePageImage(size, QImage::Format_RGB32);
    return surface.isNull() ? QImage(size, QImage::Format_RGB32) : surface;
}

void CardPicture::releaseSpareWhenIdle(int delayMs) {
    const std::weak_ptr<CardPicture*> alive = alive_;
    QTimer::singleShot(delayMs, &w, [this, alive] {
        if (!alive.lock()) return;
        if (w.flags.Printing || w.flags.Initializing || w.flags.Resizing) {
            releaseSpareWhenIdle(50);
            return;
        }
        platform::letGoOfSpareBlocks();
    });
}

bool CardPicture::holdsSpareSurface() const { return platform::holdsSpareBlock(); }

void CardPicture::SetImageSize(forms::PictureBox& dest, forms::PictureBox& src, double scale, bool plain, bool force) {
    const QString factorText = QString::number(float(scale), 'g', 7);
    try {
        w.Traceit(QStringLiteral("SetImageSize %1, %2, %3").arg(factorText).arg(plain ? 1 : 0).arg(force ? 1 : 0));
        // Stretching the whole card is the expensive part of a re-layout: skipped when nothing
        // changed. A factor outside the range is kept as the fallback it is drawn at, so the
        // request is remembered too: asked again, it would draw the same.
        if (!force && (scale == lastScale_ || scale == lastRequested_)) return;
        lastRequested_ = scale;
        lastScale_ = scale;
        if (lastScale_ < 0.2 || lastScale_ > 1.0) lastScale_ = 0.5;
        const double f = lastScale_;
        // Its own visibility, not its window's: a card drawn before the window shows stays shown.
        const bool wasVisible = !dest.isHidden();
        dest.setVisible(false);
        dest.clearPicture();
        dest.Move(dest.Left(), dest.Top(), src.Width() * f, src.Height() * f);
        const QSize cardSize = dest.size();
        // A white strip below the card: the factor as asked for, times 15 pixels.
        const double strip = w.scale.TwipsPerPixel * scale * 15;
        const double height = dest.Height() + strip;
        dest.Move(dest.Left(), dest.Top(), dest.Width(), height);
        const QRect stripRect(forms::toPx(0), forms::toPx(height - strip), forms::toPx(dest.Width()), forms::toPx(strip));
        const bool packed = &src == packedBox_;
        const QImage blank = packed ? QImage() : src.Picture().isNull() ? src.Image() : src.Picture();
        const DrawnCard key{packed ? kPackedBlank : blank.cacheKey(), f, cardSize, dest.size(), stripRect, dest.BackColor(), QImage()};
        if (const QImage* kept = keptCard(key)) {
            dest.setSurface(*kept);
        } else if (packed && atOwnSize(key)) {
            // Shown from the packed card, part by part: the whole surface only when it is read.
            packedDrawn_ = true;
            dest.setSurface([this, key, blank] { return drawCard(key, blank); },
                            [this, key](QPainter& p, const QRect& rect) { paintOwnSize(p, rect, key); });
        } else {
            dest.setSurface([this, key, blank] { return drawCard(key, blank); });
            // Drawn at once, early in a start while the program holds least. The first start's
            // fit to the screen replaces the default size before the card shows, so there the
            // card is drawn only when it is first shown or read.
            if (!w.flags.FirstStart) dest.resizeSurface();
        }
        dest.setVisible(wasVisible);
        w.Traceit(QStringLiteral("SetImageSize results: %1, %2, %3, %4, %5")
                      .arg(4)
                      .arg(1)
                      .arg(1)
                      .arg(dest.Height())
                      .arg(strip));
    } catch (const platform::RuntimeError& e) {
        w.Traceit(QStringLiteral("Error in SetImageSize %1, %2, %3").arg(factorText).arg(e.number()).arg(e.description()));
    }
}

CardPicture::DrawnCard CardPicture::packedKey(const forms::PictureBox& dest, const forms::PictureBox& src,
                                              double scale) const {
    const double f = scale < 0.2 || scale > 1.0 ? 0.5 : scale;
    // The box's sizes in whole pixels as moving it gives them.
    const QSize cardSize(std::max(0, forms::toPx(src.Width() * f)), std::max(0, forms::toPx(src.Height() * f)));
    const double width = forms::toTwips(cardSize.width());
    const double strip = w.scale.TwipsPerPixel * scale * 15;
    const double height = forms::toTwips(cardSize.height()) + strip;
    const QSize size(cardSize.width(), std::max(0, forms::toPx(height)));
    const QRect stripRect(forms::toPx(0), forms::toPx(height - strip), forms::toPx(width), forms::toPx(strip));
    return DrawnCard{kPackedBlank, f, cardSize, size, stripRect, dest.BackColor(), QImage()};
}

bool CardPicture::keepsSize(const forms::PictureBox& dest, const forms::PictureBox& src, double scale) const {
    const DrawnCard key = packedKey(dest, src, scale);
    return std::any_of(drawn_.begin(), drawn_.end(), [&](const DrawnCard& d) { return d.sameAs(key); });
}

bool CardPicture::prepareSize(const forms::PictureBox& dest, const forms::PictureBox& src, double scale) {
    if (&src != packedBox_) return false;
    const DrawnCard key = packedKey(dest, src, scale);
    if (atOwnSize(key) || keepsSize(dest, src, scale)) return false;
    drawCard(key, QImage(), false);
    return true;
}

void CardPicture::setPackedBlank(forms::PictureBox& box, const QByteArray& packed) {
    packedBox_ = &box;
    packedBlank_ = packed;
    packedSize_ = card::packedPictureSize(packed);
    packedRows_ = card::PackedRows();
    packedDrawn_ = false;
    box.resize(packedSize_);
    box.setPicture([this] {
        QImage picture = card::unpackPicture(packedBlank_);
        releasePackedPages();
        return picture;
    });
}

// The last few surfaces are kept: zooming back to a size seen before draws nothing, and a surface
// that is drawn on afterwards gets its own copy then, leaving the kept one as it was.
const QImage* CardPicture::keptCard(const DrawnCard& key) {
    for (auto it = drawn_.begin(); it != drawn_.end(); ++it) {
        if (it->sameAs(key)) {
            std::rotate(drawn_.begin(), it, it + 1);
            return &drawn_.front().image;
        }
    }
    return nullptr;
}

namespace {

// Smoothed down to the factor.
QImage smoothed(const QImage& picture, double f) {
    const QSize size(qMax(1, qRound(picture.width() * f)), qMax(1, qRound(picture.height() * f)));
    return picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// Around the card drawn in the surface's top-left corner: the back colour right of it and below
// it, then the white strip.
void fillAround(QImage& surface, QSize card, const QRect& strip, long back) {
    const QRgb backPixel = forms::toQColor(back).rgba();
    const QRgb white = QColor(Qt::white).rgba();
    const int width = surface.width(), height = surface.height();
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(surface.scanLine(y));
        std::fill(row + (y < card.height() ? card.width() : 0), row + width, backPixel);
    }
    const QRect band = strip.intersected(surface.rect());
    for (int y = band.top(); y <= band.bottom() && !band.isEmpty(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(surface.scanLine(y));
        std::fill(row + band.left(), row + band.right() + 1, white);
    }
}

// The part of the box the card covers: its own part, cut to the scaled card and to the surface.
QSize cardPart(const QImage& surface, QSize cardSize, QSize scaled) {
    return QSize(std::clamp(std::min(cardSize.width(), scaled.width()), 0, surface.width()),
                 std::clamp(std::min(cardSize.height(), scaled.height()), 0, surface.height()));
}

// The surface of an opaque card written in one pass: each row is the scaled card's row, cut to
// the card's part of the box, then the back colour; the white strip last. The same pixels as
// filling the back colour and drawing the card over it, without touching each pixel twice.
void composeOpaque(QImage& surface, const QImage& scaled, QSize cardSize, const QRect& strip, long back) {
    const QSize card = cardPart(surface, cardSize, scaled.size());
    for (int y = 0; y < card.height(); ++y)
        std::memcpy(surface.scanLine(y), scaled.constScanLine(y), std::size_t(card.width()) * sizeof(QRgb));
    fillAround(surface, card, strip, back);
}

}  // namespace

// The finished surface: the back colour, the card smoothed down to the factor in its top-left
// corner (cut to the part of the box it had before the strip was added) and the white strip.
QImage CardPicture::drawCard(DrawnCard key, QImage blank, bool shown) {
    QImage surface;
    const bool packed = blank.isNull() && key.blank == kPackedBlank && packedBox_;
    if (packed && atOwnSize(key)) {
        // The card at its own size with the strip below covers the whole surface: unpacked into it
        // straight, without the blank card beside it.
        packedDrawn_ = true;
        surface = ownSizeSurface(key.size);
        // Where its rows begin lets a few threads share the 24 MB.
        if (!card::unpackPictureInto(surface, packedBlank_.constData(), packedBlank_.size(), key.strip.height(),
                                     forms::toQColor(forms::vbWhite).rgb(), &packedRowStarts()))
            surface = QImage();
        releasePackedPages();
    } else {
        if (packed) {
            // Smoothed from the runs straight into the surface, without a scaled card beside it.
            surface = QImage(key.size, QImage::Format_RGB32);
            if (!drawPackedInto(surface, key)) surface = QImage();
        }
        if (surface.isNull()) {
            const QImage scaled = packed ? scaledPackedBlank(key.factor) : smoothed(blank, key.factor);
            blank = QImage();
            surface = QImage(key.size, QImage::Format_RGB32);
            if (scaled.format() == QImage::Format_RGB32) {
                composeOpaque(surface, scaled, key.cardSize, key.strip, key.back);
            } else {
                // A picture with transparent parts is blended onto the back colour.
                surface.fill(forms::toQColor(key.back));
                QPainter p(&surface);
                p.setClipRect(QRect(QPoint(0, 0), key.cardSize));
                p.drawImage(0, 0, scaled);
                p.setClipping(false);
                p.fillRect(key.strip, forms::toQColor(forms::vbWhite));
            }
        }
    }
    // The card at its own size comes straight from its packed form whenever it is wanted: it is
    // not kept, so that the print that draws on it does so without a copy, and its 24 MB go
    // when it goes.
    if (packed && atOwnSize(key)) return surface;
    key.image = surface;
    drawn_.insert(shown || drawn_.empty() ? drawn_.begin() : drawn_.begin() + 1, key);
    // A few sizes, and not more memory than about two of the largest.
    constexpr std::size_t kKept = 3;
    constexpr qsizetype kKeptBytes = qsizetype(48) << 20;
    qsizetype bytes = 0;
    for (std::size_t i = 0; i < drawn_.size(); ++i) {
        bytes += drawn_[i].image.sizeInBytes();
        if (i > 0 && (i >= kKept || bytes > kKeptBytes)) {
            drawn_.resize(i);
            break;
        }
    }
    return surface;
}

// The built-in packed card is read from the program file again when it is next unpacked.
void CardPicture::releasePackedPages() const {
    if (packedBlank_.constData() == card::builtInCardPacked().constData()) card::releaseBuiltInCardPages();
}

// The packed card at its own size, the strip below it covering the rest of the surface.
bool CardPicture::atOwnSize(const DrawnCard& key) const {
    const int stripRows = key.size.height() - packedSize_.height();
    return key.factor == 1.0 && key.cardSize == packedSize_ && key.size.width() == packedSize_.width() && stripRows > 0 &&
           key.strip == QRect(0, packedSize_.height(), packedSize_.width(), stripRows);
}

const card::PackedRows& CardPicture::packedRowStarts() const {
    if (packedRows_.offset.empty()) packedRows_ = card::packedRows(packedBlank_);
    return packedRows_;
}

void CardPicture::paintOwnSize(QPainter& p, const QRect& rect, const DrawnCard& key) const {
    const QRect card = rect & QRect(QPoint(0, 0), packedSize_);
    if (!card.isEmpty()) p.drawImage(card.topLeft(), card::unpackRect(packedBlank_, card, &packedRowStarts()));
    const QRect strip = rect & key.strip;
    if (!strip.isEmpty()) p.fillRect(strip, forms::toQColor(forms::vbWhite));
}

// The packed blank smoothed down into the surface from its runs, and the rest of the surface
// filled; false when the runs cannot give this size.
bool CardPicture::drawPackedInto(QImage& surface, const DrawnCard& key) {
    const double f = key.factor;
    const QSize size(qMax(1, qRound(packedSize_.width() * f)), qMax(1, qRound(packedSize_.height() * f)));
    // A screen size is smoothed in one pass from the top and needs no row offsets; a size split
    // over threads finds them itself when the card has not been shown at its own size yet.
    if (!card::smoothScalePackedInto(packedBlank_, size, surface, packedRows_.offset.empty() ? nullptr : &packedRows_))
        return false;
    releasePackedPages();
    fillAround(surface, cardPart(surface, key.cardSize, size), key.strip, key.back);
    return true;
}

// The packed blank smoothed down, straight from its runs: the full-colour blank is not made. A
// size the runs cannot give is smoothed from the full-colour blank; the first card drawn that
// way lets go of it before its surface is made, and made again for another size, it is kept.
QImage CardPicture::scaledPackedBlank(double f) {
    const QSize size(qMax(1, qRound(packedSize_.width() * f)), qMax(1, qRound(packedSize_.height() * f)));
    QImage fromRuns = card::smoothScaledPacked(packedBlank_, size, packedRows_.offset.empty() ? nullptr : &packedRows_);
    if (!fromRuns.isNull()) {
        releasePackedPages();
        return fromRuns;
    }
    QImage full = packedBox_->Picture();
    const QImage scaled = smoothed(full, f);
    if (!packedDrawn_) {
        packedDrawn_ = true;
        full = QImage();
        packedBox_->releasePicture();
    }
    return scaled;
}

int CardPicture::RestoreBackgroundPicture(bool force) {
    trapped(w, QStringLiteral("RestoreBackgroundPicture"), [&] {
        w.Traceit(QStringLiteral("RestoreBackgroundPicture %1").arg(force ? 1 : 0));
        // The check marks alone decide which factor is in force.
        const bool fit = w.menus.MFitScreenWidth->Checked() || w.menus.MFitScreenHeight->Checked();
        const double factor = fit ? w.zoom.ZoomFactors[0] : w.zoom.ZoomFactors[w.zoom.ZoomIndex];
        SetImageSize(*w.ui->P1, *w.ui->PBase, factor, false, force);
    });
    return 0;
}

int CardPicture::CreateBG(forms::PictureBox& pattern, double scale, double top) {
    try {
        w.Traceit(QStringLiteral("CreateBG"));
        forms::PictureBox& win = *w.form;
        const double tpp = w.scale.TwipsPerPixel;
        const double outerWidth = w.frameGeometry().width() * tpp;
        const double outerHeight = w.frameGeometry().height() * tpp;
        const double s = scale < 0.05 || scale > 10 ? 1 : scale;
        const double t = top < 0 || top > outerHeight ? 0 : top;
        const double tw = pattern.Width(), th = pattern.Height();
        const QImage& tile = pattern.Picture();
        // Tiles are copied pixel for pixel; those past the edge are clipped.
        if (tw > 0 && th > 0 && !tile.isNull()) {
            for (double x = 0; x <= outerWidth; x += tw * s)
                for (double y = 0; y <= outerHeight - t; y += th * s) win.PaintPicture(tile, x, y + t, tw * s, th * s, false);
        }
        forms::Font& f = win.font();
        f.setSize(8);
        f.Bold = true;
        win.CurrentX = 2 * tpp;
        win.CurrentY = win.ScaleHeight() - win.TextHeight(QStringLiteral("|")) - 2 * tpp;
        win.Print(w.version.AppVersionText);
    } catch (const platform::RuntimeError& e) {
        w.Traceit(QStringLiteral("Error in CreateBG %1, %2").arg(e.number()).arg(e.description()));
    } catch (const std::exception& e) {
        w.Traceit(QStringLiteral("Error in CreateBG %1, %2").arg(0).arg(QString::fromLocal8Bit(e.what())));
    }
    return 0;
}

QRegion CardPicture::roundedRegion(int width, int height, int radius) {
    if (width <= 0 || height <= 0) return QRegion();
    QBitmap shape(width, height);
    shape.fill(Qt::color0);
    QPainter p(&shape);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::color1);
    // The radius names the corner ellipse's width and height.
    p.drawRoundedRect(QRect(0, 0, width, height), radius / 2.0, radius / 2.0);
    p.end();
    return QRegion(shape);
}

QRegion CardPicture::frameBand(const QRegion& region, int borderWidth) {
    if (borderWidth <= 0) return QRegion();
    // What stays inside when the outline moves borderWidth pixels in from every side.
    const QRegion inner = region.translated(borderWidth, 0) & region.translated(-borderWidth, 0) &
                          region.translated(0, borderWidth) & region.translated(0, -borderWidth);
    return region - inner;
}

void CardPicture::MakeObjRounded(forms::PictureBox& obj, long radius, long color, long borderWidth, const QImage* pattern) {
    trapped(w, QStringLiteral("MakeObjRounded"), [&] {
        w.Traceit(QStringLiteral("MakeObjRounded"));
        const QRegion region = roundedRegion(obj.width(), obj.height(), int(radius));
        const bool patterned = pattern && !pattern->isNull();
        if (borderWidth > 0) {
            const QRegion band = frameBand(region, int(borderWidth));
            QPainter p(&obj.Image());
            p.setClipRegion(band);
            if (patterned)
                p.fillRect(obj.Image().rect(), QBrush(*pattern));
            else
                p.fillRect(obj.Image().rect(), forms::toQColor(color));
            p.end();
        }
        obj.setMask(region);
        obj.update();
    });
}
