// The floor the program's start-up and memory are measured against: a bare picture viewer that
// decodes the same card picture, shows it smooth-scaled at the same size as the card view would,
// and quits once the picture has been painted (or, with --idle, stays up until closed).
//
//   floor_viewer PICTURE FACTOR [--idle]
// FACTOR "fit" scales to the screen's width, as a card fitted to the width is shown.
#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>

namespace {

class Viewer : public QWidget {
public:
    Viewer(QImage picture, bool idle) : picture_(std::move(picture)), idle_(idle) {
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.drawImage(0, 0, picture_);
        if (!idle_ && !quitting_) {
            quitting_ = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
    }

private:
    QImage picture_;
    bool idle_;
    bool quitting_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: floor_viewer PICTURE FACTOR [--idle]\n");
        return 2;
    }
    const bool idle = argc > 3 && std::strcmp(argv[3], "--idle") == 0;
    QImage picture(QString::fromLocal8Bit(argv[1]));
    if (picture.isNull()) {
        std::fprintf(stderr, "floor_viewer: cannot read %s\n", argv[1]);
        return 1;
    }
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const double factor =
        std::strcmp(argv[2], "fit") == 0 ? double(screen.width()) / picture.width() : std::atof(argv[2]);
    const QSize size(qMax(1, qRound(picture.width() * factor)), qMax(1, qRound(picture.height() * factor)));
    QImage scaled = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    picture = QImage();
    Viewer v(std::move(scaled), idle);
    v.resize(size.boundedTo(screen.size()));
    v.show();
    return app.exec();
}
