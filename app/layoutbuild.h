#pragma once
// The layout definition file and the creation and placement of every mark and text field
// (the layout build's steps 1280 to 2400), the glyph metrics, the template update check and the
// layout checkpoint.
#include "app/layoutfile.h"
#include "forms/font.h"
#include "platform/textfile.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <optional>
#include <vector>

class MainWindow;
namespace forms { class Label; }

class LayoutBuild {
public:
    explicit LayoutBuild(MainWindow& w) : w(w) {}

    // Steps 1280 to 1505: install a missing layout from its template, open it, read the screen
    // record, ask about a font change. Returns true when the layout came from a template.
    bool openLayout(int& step);
    // Steps 1505 to 1530: the other font records, the character offsets and the density ratio.
    void readFontRecords(int& step);
    // Step 1600: the glyph metrics.
    void GetOffsets();
    // Measures where the ink of a label's caption lies in its box (twips); a negative right or top
    // asks for that edge too. Returns false when the left and the bottom edge were found.
    bool Calibrate(forms::Label& glyph, double& left, double& bottom, double& right, double& top);
    // The point sizes of the marks' and the texts' three size codes (element 0 unused).
    struct GlyphSizes {
        double symbol[4];
        double text[4];
    };
    // Measures the glyphs of the metrics at these sizes, keeping what it finds for the build that
    // asks for them; it writes no trace and changes no field of the card.
    void warmOffsets(const GlyphSizes& sizes);
    // Steps 1700 to 2400: marks, text fields and the tab sequence.
    void buildFields(int& step);
    // Closes the layout file if it is still open.
    void closeLayout();

    void CheckIniUpdate();
    // The layout checkpoint: the user's layout file aside, the layout in use written in its place;
    // true when it is in force. When the layout in use cannot be written, a caller that passes
    // failure learns why, in words that follow "the layout file" ("'Definitions.Ini' in '...' could
    // not be written: the disk is full"), and tells the user what it could not do; without it, Save
    // Design's message tells. A checkpoint refused for a file that is not the program's leaves
    // failure empty: the user's layout file stays in force, as it is.
    bool CheckPointShapes(QString* failure = nullptr);
    void RestoreShapes();
    // Tells the user that what they asked for was not done because the layout in use could not be
    // written into the layout file (failure as CheckPointShapes gives it), in the words of what they
    // asked for: "VEK did not <did>: ... lays the card out for <forWhat> ..., so <nothing>. ...
    // <again> again once the file can be written."
    struct NotLaidOutWords {
        const char *did, *forWhat, *nothing, *again;
    };
    void tellNotLaidOut(const NotLaidOutWords& words, const QString& failure);

    // The density correction of this run: twips added to a label's left (edge 1) and top (edge 2),
    // by glyph kind and size code; all 0 when the layout was made at this screen's density.
    double OffsetCorrections[4][4][3] = {};
    double FileOffsets[4][4][3] = {};
    float ratio() const { return ratio_; }
    int FirstLargeMark = 0;  // the first mark record of size code 3, kept for the run

private:
    [[noreturn]] void missingTemplate(int number, const QString& folder);
    void setAsideNoLayout();
    void restoreLeftoverCheckpoint();
    bool keepBackup();
    void fontChangeCheck();
    void buildMarks(int& step);
    void buildTexts(int& step);
    void traceSpecs(int index, double h1, double h2);
    void readFieldRecords();
    MainWindow& w;
    // A checkpoint that was not the program's could not be set aside at start-up: no checkpoint is
    // made over it in this run.
    bool strayCheckpoint_ = false;
    platform::TextReader in_;
    QByteArray bytes_;  // the layout file as this build read it
    // The field records of the last build and the file they were read from: every rebuild reads
    // the file again, and parses its field records again only when its bytes have changed.
    struct ParsedFields {
        QByteArray bytes;
        QString versionBefore, versionAfter;
        std::vector<app::MarkRecord> marks;
        std::vector<app::TextRecord> texts;
        std::vector<int> tabSequence;
    };
    std::optional<ParsedFields> parsed_;
    // What a glyph is drawn with while it is measured.
    struct GlyphCarrier {
        forms::Font font;
        long foreColor;
    };
    static GlyphCarrier carrier(const forms::Label& l);
    // The glyphs of the metrics at these sizes; the offsets and extents are filled in when given.
    void measureOffsets(const GlyphCarrier& mark, const GlyphCarrier& text, const GlyphSizes& sizes,
                        double (*offsets)[4][4][3], double (*extents)[4][3]);
    bool calibrateGlyph(const forms::Font& font, long foreColor, const QString& caption, double& left, double& bottom,
                        double& right, double& top);
    // What Calibrate found, by everything that decides it: every rebuild measures the same glyphs.
    struct Ink {
        bool none;
        double left, bottom, right, top;
    };
    QHash<QString, Ink> calibrated_;
    bool open_ = false;
    app::LayoutFile file_;
    float ratio_ = 1;
    bool SpecsTraced = false;
};
