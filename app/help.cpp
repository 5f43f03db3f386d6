/*
 * Builds the text of the program's help, shows it in a list box over the card, and prints it on
 * request. The text is made once per HelpCreate call from the version, the data folder and the
 * visible menu items, and the two indexes recorded with it tell the click handler which lines open
 * the web page. Showing, closing and printing then work on what the list holds, so HelpCreate has
 * to run first. The printing half knows the lines only by their form: capitals make a heading,
 * underscores a page end, brackets a remark. Changing the wording or layout of a line can
 * therefore change how it prints.
 */
#include "app/help.h"

#include "app/frame.h"
#include "app/mainwindow.h"
#include "forms/twips.h"
#include "platform/errors.h"
#include "platform/printers.h"
#include "platform/printjob.h"
#include "print/printing.h"
#include "platform/prompts.h"

#include <QDesktopServices>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <vector>
#include <QUrl>

namespace {

QString siteWithoutProtocol() {
    QString site = Frame::webAddress();
    const qsizetype scheme = site.indexOf(QStringLiteral("://"));
    if (scheme >= 0) site = site.mid(scheme + 3);
    return site;
}

// Must go on beginning with "(To close": printLines drops lines by those nine characters, since
// the advice makes no sense on paper.
const QString kClosingLine = QStringLiteral("(To close this window, press 'Esc' or 'Enter')");

}  // namespace

QString Help::faqAddress() { return Frame::webAddress() + QStringLiteral("/history#faq"); }

// Works only from its arguments and the addresses Frame gives, and touches no control. Optional
// lines shift all that follow, so the two web line indexes are taken while the list grows and
// cannot be constants.
Help::Text Help::helpText(const QString& version, const QString& dataFolder, const MenuState& menus) {
    Text t;
    QStringList& l = t.lines;
    const QString site = siteWithoutProtocol();
    // The literals are read as Latin-1, so a character outside that set would come out wrong in
    // lines added this way.
    auto add = [&l](std::initializer_list<const char*> lines) {
        for (const char* line : lines) l << QString::fromLatin1(line);
    };
    // Headings are passed in capitals throughout: printLines has no other sign of a heading and
    // sets a line bold and underlined when it equals its own upper-case form.
    auto section = [&](const char* heading, std::initializer_list<const char*> body) {
        l << QString::fromLatin1(heading);
        add(body);
    };

    // This has to stay the first entry, because the print handler accepts a right-button press
    // only near the top of the list. It shares its opening words with the closing line, so it is
    // left out of the printout too.
    l << QStringLiteral("(To close this window, press 'Esc' or 'Enter'.  To print this page, RIGHT-click this line.)") +
             QString(15, QLatin1Char(' ')) + QStringLiteral("Version: ") + version;
    l << QString();

    section("MOVING THE CARD WITH THE MOUSE",
            {"  * Turn the mouse wheel to move the card up or down.",
             "  * Or hold the left mouse button down over printed words or thick lines of the card and drag the card."});
    l << QString();

    section("MOVING THE CARD WITH THE KEYBOARD",
            {"  * The arrow keys move the card a little in their direction.",
             "  * Home, End, PageUp and PageDown go to the four corners of the card.",
             "  * When a text cursor is blinking in a field, press 'Esc' first."});
    l << QString();

    section("CHECKING BOXES AND CIRCLING LEADS",
            {"  * Click a box or a lead to mark it; click the mark again to remove it.",
             "  * Or press 'Tab' to go to a checkmark and 'Space' to mark or unmark it ('Shift+Tab' goes back)."});
    l << QString();

    section("ENTERING TEXT",
            {"  * Click on a thin line of the card and type.  The text is centered unless you left-justify it.",
             "  * Click on a text later to change it; right-click in it for a menu that also copies and pastes texts.",
             "  * When a text does not fit its line, VEK tries a narrower font and smaller sizes until it does.",
             "  * Ctrl+B, Ctrl+I, Ctrl+L and Ctrl+G turn boldface, italics, left-justify and highlight on or off.",
             "  * F5, F6, F7 and F8 insert a club, diamond, heart or spade; while you edit they show as ^c, ^d, ^h, ^s.",
             "  * Ctrl+Z undoes your changes to the field since you clicked on it (one level of undo).",
             "  * Press 'Tab' or 'Enter' to go on to the next field, click elsewhere, or press 'Esc' to leave it."});
    l << QString();

    section("DISK FILES",
            {"  * The FILE menu makes a new card, opens, saves and prints cards (Ctrl+O, Ctrl+S and Ctrl+P).",
             "  * Right-click a card in the list of cards to delete it or to give it another name.",
             "  * The list of cards is the only way to open a card: pick one and click 'OK'.",
             "  * VEK asks before you would lose changes to a card that you have not saved.",
             "  * Click the folder shown under the list to open the folder that holds your cards."});
    l << QString();

    section("PRINTING",
            {"  * Printing starts as soon as you choose it, so choose 'Printer Setup' on the FILE menu first.",
             "  * The choices you make in 'Printer Setup' last only until VEK ends.",
             "  * Cards print in color or in black, never in shades of grey.",
             "  * 'Export Image to file as...' saves the card as a picture file, and 'Copy to Clipboard' copies",
             "       that picture, to paste it into an email or into another program.",
             "  * If the printer puts out a blank page:",
             "       * check that the printer has paper and is the one chosen in 'Printer Setup';",
             "       * print the card again, or export it as a picture file and print that file;"});
    // Continues the list of remedies for a blank page, hence the deeper indent. It names a menu
    // item, so it appears only while the user can find that item.
    if (menus.printAlt)
        l << QStringLiteral("       * select 'Use alternate print method' on the OPTIONS menu, then use 'Printer Setup' again.");
    l << QStringLiteral("       * for additional suggestions, please see the \"FAQ\" at ") + site;
    l << QString();

    section("THE OPTIONS MENU",
            {"  * 'My Name': your name and Dunvar number go into the names line of every new card;",
             "       you can also edit the names line on the card itself.",
             "  * 'Partner's Name': your partner's name and Dunvar number are saved with the card",
             "       and stand beside yours in the names line, so that the card you print for your",
             "       partner ('Print Partner's card' on the FILE menu) names you both.",
             "  * Zooming and fitting change only the card on the screen; the card prints about 8 x 8 1/2 inches.",
             "  * 'Font size': 'Smaller', 'Larger' and 'Big' change the size of the small texts of the card;",
             "       'Normal' goes back to the standard size.",
             "  * 'Boldface' shows every text of the card in boldface; switch it off",
             "       to choose boldface field by field with Ctrl+B."});
    if (menus.leftJustify)
        l << QStringLiteral("       * To left-justify or center all text (on this card only), select/deselect 'Left-justify'.");
    add({"  * 'Color Management': 'Dunvar Compliant' shows alertable calls in red and no trump in blue,",
         "       as the league asks; 'Custom...' draws every mark and text in one color of your choice,",
         "       which VEK remembers."});
    if (menus.mono) {
        l << QStringLiteral("       * You can tell VEK to try to print in color or in black, regardless of printer settings,");
        l << QStringLiteral("          but actual results will depend on your printer's capabilities and what Linux does "
                            "with the card image.");
    }
    l << QStringLiteral("  * 'Fill-in Checkmarks' shows filled-in squares instead of checkmarks.");
    l << QString();

    // Mixed case keeps this line from printing as a heading, although it opens with capitals.
    l << QStringLiteral("MORE INFORMATION: Please see the \"FAQ\" at ") + site + QStringLiteral(" (click here to access)");
    // Has to follow its line directly: with 80 lines in the list after the append, the FAQ line is
    // index 79. A line added in between would make the click land on the wrong entry.
    t.faqLine = int(l.size()) - 1;
    l << QString();
    // After trimming, this is a text in brackets, which printLines counts as a closing remark. It
    // may therefore be dropped at the foot of a full page instead of starting a new one.
    l << QString(50, QLatin1Char(' ')) + QStringLiteral("(End of normal instructions)");
    // Ends the first part. printLines recognises the rule by its first ten underscores and starts
    // a new page after it, so the design instructions begin on a page of their own.
    l << QString(96, QLatin1Char('_'));
    l << kClosingLine;
    l << QString();

    section("CHANGING THE CARD LAYOUT WITH THE 'DESIGN' MENU",
            {"  * The DESIGN menu changes where the boxes, circles and text fields lie on the card.  You need it",
             "       only when the fields do not line up with the printed card, or to add fields of your own.",
             "  * To show the DESIGN menu, select 'Show the Design Menu' on the OPTIONS menu (Shift+Ctrl+D).",
             "  * 'Show all Marks' (Ctrl+A) starts design mode: every checkmark and circle is shown, and every",
             "       text field shows its number.  Select it again to go back to filling in the card.",
             "  * In design mode:",
             "       * drag a checkmark, a circle or a text field with the left mouse button to move it;",
             "       * hold Ctrl down while you drag a text field to make it wider or narrower;",
             "       * right-click a checkmark, a circle or a text field to give it another color;",
             "       * right-click the card where there is no field to add a new one there.  The DESIGN",
             "          menu sets what is added:",
             "            * 'Small', 'Medium' or 'Large' its size,",
             "            * 'Black', 'Red' or 'Blue' its color,",
             "            * 'Checkmark', 'Circle' or 'Text' its kind;",
             "       * for a new text field keep the right button down and drag to the right to set its width;",
             "       * to remove a field, drag it off the card: it is then no longer shown or printed;",
             "       * Ctrl+Z undoes the last move, or removes the field added last (one step only).",
             "  * The 'Coordinates' item of the menu bar shows the position and size of the field touched last.",
             "  * Design mode shows the standard Dunvar colors; your own colors return when you leave it.",
             "  * New, Open, Save, Save As and the names items are not available while design mode is on."});
    l << QString();

    section("DEFINING OR CHANGING THE 'TAB' SEQUENCE",
            {"  * Select 'Set Tab sequence' on the DESIGN menu, then click the fields one after the other in the",
             "       order in which the 'Tab' key is to visit them; each click links the field before to this one.",
             "  * When there is a sequence already, VEK asks whether to change it, start anew, or leave it.",
             "  * Select 'Set Tab sequence' again when you are done."});
    l << QString();

    section("SAVING OR DISCARDING THE UPDATED DESIGN AND / OR TAB SEQUENCE",
            {"  * 'Save Design' on the DESIGN menu makes your changes to the layout and the tab sequence permanent.",
             "  * To discard them instead, zoom in or out (which reads the saved layout again), or exit VEK."});
    l << QString();

    section("MOVING MANY THINGS AT ONCE",
            {"  * With some screen font sizes the fields may sit a little off the printed lines of the card:",
             "       the layout was made on a screen of one density, and other densities round positions differently.",
             "  * 'Auto-adjust' on the DESIGN menu puts every field onto the printed box, line or circle under it.",
             "  * To move all fields of one kind, choose 'Checkmark', 'Circle' or 'Text' on the DESIGN menu, then:",
             "       * Shift and an arrow key move all those fields by one screen pixel;",
             "       * Ctrl and an arrow key stretch or shrink their positions about the card's top-left corner:",
             "          Ctrl+Right and Ctrl+Down spread them out, Ctrl+Left and Ctrl+Up draw them together.",
             "  * Only the fields of the chosen kind move; sizes and colors stay as they are.",
             "  * Check the result at a large zoom: at the smaller zooms one screen pixel is several card pixels.",
             "  * When the result looks right, use 'Save Design' to keep it;",
             "       when it does not, zoom in or out, or exit VEK, to discard it.",
             "  * Auto-adjust and these keys work only while 'Show all Marks' is selected."});
    l << QString();
    // The warnings are spelled in mixed case and begin with asterisks, so in print they are
    // ordinary text: neither headings nor remarks that may be dropped.
    l << QStringLiteral("  *** WARNING: zooming or fitting the card discards design changes not yet saved, without a warning!");
    l << QStringLiteral("  *** WARNING: 'Fill-in Checkmarks' does the same (a new font size keeps them): use 'Save Design' first!");
    l << QStringLiteral("  *** WARNING: exiting VEK discards design changes not yet saved, without a warning!");
    l << QString();

    l << QStringLiteral("REPORTING PROBLEMS");
    l << QStringLiteral("  * Please email ") + Frame::supportEmail() +
             QStringLiteral(", describe the problem, and identify your printer.  Also, please");
    l << QStringLiteral("       attach 'Definitions.Ini', 'VEK.Ini', the problem card (xxx.vek), and 'Trace.txt' if it exists.");
    l << QStringLiteral("       These files are in this folder: ") + dataFolder;
    // The two source lines form one list entry, so a click anywhere along it counts for the same
    // index.
    l << QStringLiteral("  * Website (click here): ") + Frame::webAddress() +
             QStringLiteral(" -- good place to check the 'FAQ' for known solutions.");
    // The same rule as for the FAQ line: taken straight after the append, before the blank line
    // below makes the list longer.
    t.webLine = int(l.size()) - 1;
    l << QString();
    l << kClosingLine;
    return t;
}

// The handlers hold a pointer to this object, so they must not be called once it is gone. The font
// set here is kept in font_, because MHelp_Click measures the lines with it and the printout takes
// its name.
void Help::wireEvents() {
    forms::ListBox& list = *w.ui->THelp;
    font_.Name = QStringLiteral("Arial");
    font_.setSize(10);
    list.setFontSpec(font_);
    list.KeyPress = [this](int& k) { THelp_KeyPress(k); };
    list.Click = [this] { THelp_Click(); };
    list.MouseDown = [this](const forms::MouseArgs& a) { THelp_MouseDown(a); };
}

// Fills the list anew from the present state of the menus. Items shown or hidden later do not
// change the text until this is called again.
void Help::HelpCreate() {
    trapped(w, QStringLiteral("HelpCreate"), [&] {
        w.Traceit(QStringLiteral("HelpCreate"));
        forms::ListBox& list = *w.ui->THelp;
        // Without this a second call would append the text below the old one, and the recorded
        // indexes would point into the first copy.
        list.Clear();
        MenuState menus;
        menus.printAlt = w.menus.mPrintAlt->Visible();
        menus.leftJustify = w.menus.mLeftJustify->Visible();
        menus.mono = w.menus.MMono->Visible();
        const Text text = helpText(w.version.AppVersionText, w.paths.DataFolder, menus);
        for (const QString& line : text.lines) list.AddItem(line);
        // Both indexes are stored together with the lines they belong to; THelp_Click compares the
        // selected index with them.
        HelpFaqLine = text.faqLine;
        HelpWebLine = text.webLine;
    });
}

// Sizes the list to its text as far as the window allows, centres it and brings it to the front.
// The lines are measured through Testtext, which is given the list's font for that purpose and
// keeps it afterwards.
void Help::MHelp_Click() {
    try {
        forms::ListBox& list = *w.ui->THelp;
        // An empty list means that HelpCreate has not filled it, so there is nothing to size or
        // show.
        if (list.ListCount() == 0) return;
        w.Traceit(QStringLiteral("MHelp_Click"));
        // The window's own scale counts only when it is positive; otherwise the general value is
        // used, so that the pixel amounts below never become zero twips through an unset scale.
        const int tpp = w.scale.TwipsPerPixel > 0 ? w.scale.TwipsPerPixel : forms::twipsPerPixel();
        forms::PictureBox& t = *w.ui->Testtext;
        forms::Font measure = t.font();
        measure.Name = font_.Name;
        measure.Size = font_.Size;
        measure.Bold = font_.Bold;
        t.setFont(measure);
        double width = 0;
        for (int i = 0; i < list.ListCount(); ++i) width = std::max(width, t.TextWidth(list.List(i)));
        // The longest line gets 50 pixels of extra room, converted to twips like the widths
        // measured above: at 15 twips per pixel that is 750.
        width += 50.0 * forms::screenTwipsPerPixelX();
        // The width may not exceed the window's frame less 4 pixels. A frame of 1000 pixels at 15
        // twips each gives 15000 - 60 = 14940 twips.
        const double outer = double(w.frameGeometry().width()) * tpp - 4.0 * tpp;
        if (outer < width) width = outer;
        const double lineHeight = t.TextHeight(QStringLiteral("A"));
        // Height for all the lines plus 6 pixels, limited below to the form's height less 10
        // pixels. When the limit applies, not every line fits in the list at once.
        double height = lineHeight * list.ListCount() + 6.0 * tpp;
        const double client = w.form->Height() - 10.0 * tpp;
        if (client < height) height = client;
        // Each line takes the height the list was sized by.
        const int rowPx = std::max(1, forms::toPx(lineHeight));
        // Rows are set from the measured height, so that the sum above and the real rows agree.
        // The width of 0 is no limit on the text, and a row is at least one pixel high.
        for (int i = 0; i < list.count(); ++i) list.item(i)->setSizeHint(QSize(0, rowPx));
        list.Move(list.Left(), list.Top(), width, height);
        // The second move centres the list by the size read back from it after the first, so it is
        // centred on what it really got and not on what was asked for.
        list.Move((w.form->Width() - list.Width()) / 2, (w.form->Height() - list.Height()) / 2, list.Width(),
                  list.Height());
        list.show();
        list.ZOrder(0);
        list.SetFocus();
        // Selects the blank line under the first one. It is neither web line, so pressing Enter at
        // once just closes the help.
        list.setListIndex(1);
    } catch (const std::exception&) {
        // Showing the help fails silently.
    }
}

// Asks for the list's own hidden state, so the answer stays true while the main window itself is
// not on the screen.
bool Help::showing() const { return !w.ui->THelp->isHidden(); }

// Closes the help on Enter (13) or Esc (27) and gives the keyboard back to the card; other keys
// are left to the list.
void Help::THelp_KeyPress(int& keyAscii) {
    trapped(w, QStringLiteral("THelp_KeyPress"), [&] {
        w.Traceit(QStringLiteral("THelp_KeyPress"));
        if (keyAscii != 13 && keyAscii != 27) return;
        // Enter on a web line chooses it, as a click does.
        if (keyAscii == 13) THelp_Click();
        w.ui->THelp->hide();
        // Enabling comes before the focus, since a disabled widget does not accept it.
        w.ui->P1->setEnabled(true);
        w.ui->P1->setFocus(Qt::OtherFocusReason);
        w.ui->P1->ZOrder(0);
    });
}

// Acts on the selected line, whether a click or Enter led here. Lines other than the two web lines
// do nothing, so clicking about in the text leaves the help open.
void Help::THelp_Click() {
    forms::ListBox& list = *w.ui->THelp;
    const long index = list.ListIndex();
    // The test for a negative index comes first for a reason: both recorded indexes start at -1,
    // the same value as no selection, and without it an unfilled help would open the browser.
    if (index < 0 || (index != HelpFaqLine && index != HelpWebLine)) return;
    list.hide();
    // The page opens in the desktop's browser through its URL opener; no command line is built.
    const QString address = faqAddress();
    // A false result means that the desktop took no request. The address is then traced and shown,
    // so that the user can still open it by hand.
    if (!QDesktopServices::openUrl(QUrl(address))) {
        w.traceError(QStringLiteral("THelp_Click"), 0, QStringLiteral("the web page could not be opened: ") + address);
        platform::MsgBox(QStringLiteral("VEK could not open the web page ") + address +
                             QStringLiteral(" . Please open it in your web browser."),
                         platform::vbExclamation);
    }
}

// Prints the help on a press of button 2 near the top of the list. Other buttons, and presses at a
// Y of 300 or more, are ignored.
void Help::THelp_MouseDown(const forms::MouseArgs& a) {
    trapped(w, QStringLiteral("THelp_MouseDown"), [&] {
        w.Traceit(QStringLiteral("Thelp_MouseDown"));
        if (a.Button != 2 || a.Y >= 300) return;
        // The print server is asked within bounds, as for a card, and a printer gone or a server
        // that stopped is told in the same words.
        const platform::PrintServerCalls calls;
        w.printing->newAction();
        // Without an answer nothing is started: no job exists yet, so there is nothing to undo.
        if (!w.printing->printServerAnswers()) return;
        try {
            // The printer of the last set-up, on its page, as a card's print job: a PDF file never
            // replaces an earlier printout ("Devicename" then only says that the user chose it).
            const std::unique_ptr<platform::PrintJob> help = w.printing->primaryJob();
            platform::PrintJob& job = *help;
            job.document = QStringLiteral("the help");
            QPainter painter;
            // A job that does not start goes to the error handling below with its own text, so
            // that neither the drawing nor the submit runs with an inactive painter.
            if (!job.start(painter)) platform::raise(platform::ErrNoPrinter, job.error());
            // The lines are taken from the list and not built again, so the paper shows the text
            // the user has been reading, even if a menu item has changed since.
            QStringList lines;
            const forms::ListBox& list = *w.ui->THelp;
            for (int i = 0; i < list.ListCount(); ++i) lines << list.List(i);
            printLines(job.printer(), painter, lines, font_.Name, w.version.AppVersionText);
            // Reached only after every line has been drawn; an error before this point skips it.
            w.printing->submit(job, painter);
        } catch (const platform::PrinterMessage& e) {
            w.Traceit(QStringLiteral("  THelp_MouseDown: ") + e.description());
            w.printing->tell(e);
        } catch (const platform::RuntimeError& e) {
            // A help the printer does not take is told, as a card the printer does not take is.
            w.traceError(QStringLiteral("THelp_MouseDown"), e);
            platform::MsgBox(e.description() + QStringLiteral(" Printer Error #") + QString::number(e.number()),
                             platform::vbExclamation);
        }
    });
}

namespace {

// One line of the printout. Each has its own font, because headings, title and plain text differ
// and fitToPageWidth rescales them one by one.
struct Line {
    QString text;
    QFont font;
    bool rule = false;     // the rule line: a new page follows it
    bool closing = false;  // one of the blank lines and remarks that close a part, up to its rule
};

// No line is cut at the edge of the page: where the printable width is narrower than the longest
// line, every font is made smaller alike until it fits, and the rule is as long as the width.
void fitToPageWidth(QPrinter& printer, std::vector<Line>& lines) {
    // Width and text are both measured in the printer's device pixels; metrics made for the screen
    // would not compare with this number.
    const double width = printer.pageRect(QPrinter::DevicePixel).width();
    auto widest = [&] {
        double w = 0;
        // Rule lines are left out: their 96 underscores would otherwise force the type smaller,
        // although they can simply be shortened.
        for (const Line& line : lines)
            if (!line.rule) w = std::max(w, QFontMetricsF(line.font, &printer).horizontalAdvance(line.text));
        return w;
    };
    // Glyph widths do not shrink quite in step with the size: a few rounds find the size that fits.
    for (int round = 0; round < 8 && width > 0; ++round) {
        const double w = widest();
        if (w <= width) break;
        // The extra 0.995 aims slightly under the width to make up for rounding. A widest line of
        // 5000 on a width of 4000 gives 0.796, so 10 points become 7.96 and 12 become 9.552, and
        // the title keeps its proportion.
        const double scale = width / w * 0.995;
        for (Line& line : lines) line.font.setPointSizeF(line.font.pointSizeF() * scale);
    }
    // Runs after the fonts are final, since the length of a rule depends on them. Characters are
    // taken off until it fits, but ten are kept.
    for (Line& line : lines) {
        if (!line.rule) continue;
        const QFontMetricsF fm(line.font, &printer);
        while (line.text.size() > 10 && fm.horizontalAdvance(line.text) > width) line.text.chop(1);
    }
}

}  // namespace

// Works in three passes: the lines get fonts and marks, the type is fitted to the width, and only
// then is anything drawn. The fit must come before the drawing because it changes the line heights
// that decide the page breaks.
void Help::printLines(QPrinter& printer, QPainter& p, const QStringList& lines, const QString& fontName,
                      const QString& version) {
    auto fontOf = [&](double points, bool boldUnderlined) {
        QFont f(fontName);
        f.setPointSizeF(points);
        f.setBold(boldUnderlined);
        f.setUnderline(boldUnderlined);
        return f;
    };
    std::vector<Line> out;
    // A blank line, the title and another blank line go ahead of the help text, so they count in
    // the fitting and in the page breaks like any other line.
    out.push_back({QString(), fontOf(10, false)});
    out.push_back({QStringLiteral("How To Use the Orlentide  (Version ") + version + QStringLiteral(")"), fontOf(12, true)});
    out.push_back({QString(), fontOf(10, true)});
    for (const QString& line : lines) {
        if (line.left(9) == QLatin1String("(To close")) continue;
        // Blank lines and the rule also equal their upper-case form and get the bold font. On a
        // blank line that shows nothing, but its height comes from that font.
        out.push_back({line, fontOf(10, line == line.toUpper()), line.left(10) == QString(10, QLatin1Char('_'))});
    }
    // A part closes with blank lines, remarks in brackets and its rule, or with the list's end.
    bool tail = true;
    // Goes from the last line up, because a line closes a part only if nothing but blanks, remarks
    // or a rule comes after it. The index is unsigned, so it is tested before it is lowered and
    // stops at 0.
    for (size_t i = out.size(); i-- > 0;) {
        const QString text = out[i].text.trimmed();
        const bool remark = text.isEmpty() || (text.startsWith(QLatin1Char('(')) && text.endsWith(QLatin1Char(')')));
        // The rule is tested first: underscores are no remark, and would otherwise end the run
        // they should begin. Ordinary text ends it, so a blank line between two sections is not
        // marked as closing.
        if (out[i].rule) tail = true;
        else if (!remark) tail = false;
        out[i].closing = tail;
    }

    fitToPageWidth(printer, out);

    const double pageHeight = printer.pageRect(QPrinter::DevicePixel).height();
    double y = 0;
    bool leftOff = false;  // the rest of this part's closing lines did not fit
    for (const Line& line : out) {
        // A break needs y above 0, so a line taller than the page does not leave an empty page
        // before it. On a page of 1000 with a line height of 30, y = 980 breaks, because 1010 is
        // too much, while y = 970 still fits.
        const QFontMetricsF fm(line.font, &printer);
        // Like the printer object, a line that would not fit goes on a new page; but no page is
        // started for a part's closing lines alone: the new page shows the part's end as well.
        if (!leftOff && y > 0 && y + fm.height() > pageHeight) {
            if (line.closing) {
                // No real text can be lost by this: closing lines run unbroken to the rule or the
                // end of the list, and the flag is cleared at the rule.
                leftOff = true;
            } else {
                printer.newPage();
                y = 0;
            }
        }
        if (!leftOff) {
            p.setFont(line.font);
            // drawText takes the baseline, so the ascent is added to put the top of the line at y.
            p.drawText(QPointF(0, y + fm.ascent()), line.text);
            y += fm.height();
        }
        // The page is changed even when the rule itself was left off, since the next part has to
        // start at the top in either case.
        if (line.rule) {
            printer.newPage();
            y = 0;
            leftOff = false;
        }
    }
}
