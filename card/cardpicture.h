#pragma once
// The card picture at its zoom size, the window backdrop and the rounded panels.
#include "card/cardpack.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <memory>
#include <vector>

class MainWindow;
namespace forms { class PictureBox; }
class QPainter;
class QRegion;

class CardPicture {
public:
    explicit CardPicture(MainWindow& w);
    ~CardPicture();
    void SetImageSize(forms::PictureBox& dest, forms::PictureBox& src, double scale, bool plain, bool force);
    int RestoreBackgroundPicture(bool force);
    int CreateBG(forms::PictureBox& pattern, double scale, double top);
    // Clips the panel to a rounded rectangle (corner ellipses radius x radius pixels) and paints a
    // border of borderWidth pixels inside its outline, in color or, when given, the pattern.
    void MakeObjRounded(forms::PictureBox& obj, long radius, long color, long borderWidth,
                        const QImage* pattern = nullptr);
    // The rounded rectangle of width x height pixels, and the band of a given width inside its outline.
    static QRegion roundedRegion(int width, int height, int radius);
    static QRegion frameBand(const QRegion& region, int borderWidth);
    double lastScale() const { return lastScale_; }
    // Makes the box the blank card of a packed picture: it has the picture's size at once and its
    // pixels when a size of the card is drawn.
    void setPackedBlank(forms::PictureBox& box, const QByteArray& packed);
    // Draws and keeps, behind the card shown, the surface that SetImageSize(dest, src, scale) of
    // the packed blank will want, unless it is kept already or is the card at its own size (which
    // is never kept); nothing shown changes. True when a surface was drawn.
    bool prepareSize(const forms::PictureBox& dest, const forms::PictureBox& src, double scale);
    // Whether the pixels of the last card at its own size, or of the screen card frozen for a print,
    // are still held for the next one: they are from the moment nothing uses them until the
    // program is idle and neither builds nor prints, then the system may take them.
    bool holdsSpareSurface() const;
    // Whether that surface is kept.
    bool keepsSize(const forms::PictureBox& dest, const forms::PictureBox& src, double scale) const;

private:
    struct DrawnCard {
        qint64 blank;
        double factor;
        QSize cardSize, size;
        QRect strip;
        long back;
        QImage image;
        bool sameAs(const DrawnCard& o) const {
            return blank == o.blank && factor == o.factor && cardSize == o.cardSize && size == o.size &&
                   strip == o.strip && back == o.back;
        }
    };
    static constexpr qint64 kPackedBlank = -1;  // the key of the packed blank, which has no image
    const QImage* keptCard(const DrawnCard& key);
    // The surface as it is drawn; kept at the front (the card shown) or behind it.
    QImage drawCard(DrawnCard key, QImage blank, bool shown = true);
    // The key SetImageSize works out for the packed blank, from the sizes it moves the box to.
    DrawnCard packedKey(const forms::PictureBox& dest, const forms::PictureBox& src, double scale) const;
    QImage scaledPackedBlank(double f);
    bool drawPackedInto(QImage& surface, const DrawnCard& key);
    bool atOwnSize(const DrawnCard& key) const;
    void releasePackedPages() const;
    void paintOwnSize(QPainter& p, const QRect& rect, const DrawnCard& key) const;
    // Where each row of the packed blank begins, found the first time it is asked for.
    const card::PackedRows& packedRowStarts() const;

    // A surface for the card at its own size: the pixels the last one let go of when there are.
    QImage ownSizeSurface(QSize size);
    void releaseSpareWhenIdle(int delayMs = 0);

    MainWindow& w;
    std::shared_ptr<CardPicture*> alive_;  // what a later call on the window's thread looks at
    double lastScale_ = 0;
    double lastRequested_ = 0;
    std::vector<DrawnCard> drawn_;  // the most recent first
    forms::PictureBox* packedBox_ = nullptr;
    QByteArray packedBlank_;
    QSize packedSize_;
    mutable card::PackedRows packedRows_;  // found when the card is first drawn at its own size
    bool packedDrawn_ = false;
};
