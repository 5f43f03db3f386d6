#pragma once
// Makes ready, while the program is idle, what a zoom step to a neighbouring level would make:
// the card picture at that size (kept with the sizes shown before), the fonts (their engines and
// the measures of the texts asked for) and the glyph metrics at that level's sizes. A build of the card logs what it measures; the same is asked again at the sizes
// of the levels one step in and one step out. Nothing on the card changes: only what a later
// build would measure anyway is measured earlier. Input pauses the work, and a build starts it
// afresh.
#include "forms/font.h"

#include <QObject>
#include <QTimer>
#include <vector>

class MainWindow;

class LevelWarmer : public QObject {
public:
    explicit LevelWarmer(MainWindow& w);
    ~LevelWarmer() override;

    // A build of the card begins: what it measures from now until the program is idle is logged.
    void buildStarting();
    // Whether work is left for the idle time.
    bool pending() const { return logPending_ || next_ < work_.size(); }
    // Slices of work done so far.
    int slices() const { return slices_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    struct Item {
        int level = 0;      // the zoom level it is made for
        int request = -1;   // a logged request, or one of the two below
        int shift = 0;      // whole pixels added to the request's font: only its face is made then
    };
    static constexpr int kMetrics = -1;  // the level's glyph metrics
    static constexpr int kSurface = -2;  // the level's card picture
    void tick();
    bool busy() const;
    void plan();
    void run(const Item& item);
    void later(int ms);

    MainWindow& w;
    QTimer timer_;
    bool logPending_ = false;
    std::vector<forms::MeasureRequest> log_;
    double logScale_ = 0;  // the scale of the build the log comes from
    std::vector<Item> work_;
    std::size_t next_ = 0;
    int slices_ = 0;
};
