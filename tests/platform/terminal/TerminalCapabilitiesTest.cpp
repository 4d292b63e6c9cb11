#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "core/Keys.hpp"
#include "keydecoder/KeyDecoder.hpp"
#include "terminal/TerminalCapabilities.hpp"

namespace zep {
namespace {

TEST(TerminalCapabilities, ComeFromTheTerminfoEntry) {
    TerminfoEntry xterm;
    xterm.backColourErase = true;
    xterm.underlineStyle = "\x1b[3 q";
    xterm.blockStyle = "\x1b[1 q";
    xterm.resetCursorStyle = "\x1b[2 q";
    xterm.enterAlternateScreen = "\x1b[?1049h";
    xterm.leaveAlternateScreen = "\x1b[?1049l";
    const TerminalCapabilities fromXterm = capabilitiesFrom(xterm, "xterm-256color");
    EXPECT_TRUE(fromXterm.erasesInBackground);
    EXPECT_EQ(fromXterm.cursor.underline, "\x1b[3 q");
    EXPECT_EQ(fromXterm.cursor.block, "\x1b[1 q");
    // DECSCUSR 0 is the terminal's own default, where "Se" names a fixed steady block.
    EXPECT_EQ(fromXterm.cursor.reset, "\x1b[0 q");
    EXPECT_TRUE(fromXterm.cursor.canAsk);
    EXPECT_EQ(fromXterm.enterAlternateScreen, "\x1b[?1049h");
    EXPECT_EQ(fromXterm.leaveAlternateScreen, "\x1b[?1049l");

    // Shapes that are not DECSCUSR's keep the entry's own reset, and are not asked about.
    TerminfoEntry other;
    other.underlineStyle = "\x1b]50;CursorShape=2\x07";
    other.blockStyle = "\x1b]50;CursorShape=0\x07";
    other.resetCursorStyle = "\x1b]50;CursorShape=0\x07";
    other.enterAlternateScreen = "\x1b[?47h";  // one without the other is of no use
    const TerminalCapabilities fromOther = capabilitiesFrom(other, "other");
    EXPECT_EQ(fromOther.cursor.reset, "\x1b]50;CursorShape=0\x07");
    EXPECT_FALSE(fromOther.cursor.canAsk);
    EXPECT_TRUE(fromOther.enterAlternateScreen.empty());
    // Sequences are sent as they stand: none with a padding delay, none too long to send whole.
    for (const std::string& unusable : {std::string("\x1b[?1049h$<5>"), std::string(64, 'x')}) {
        SCOPED_TRACE(unusable);
        other.enterAlternateScreen = "\x1b[?1049h";
        other.leaveAlternateScreen = unusable;
        EXPECT_TRUE(capabilitiesFrom(other, "other").enterAlternateScreen.empty());
        other.enterAlternateScreen = unusable;
        other.leaveAlternateScreen = "\x1b[?1049l";
        EXPECT_TRUE(capabilitiesFrom(other, "other").leaveAlternateScreen.empty());
    }
    other.enterAlternateScreen = std::string(kLongestScreenSequence, 'x');
    other.leaveAlternateScreen = "\x1b[?1049l";
    EXPECT_EQ(capabilitiesFrom(other, "other").enterAlternateScreen.size(), kLongestScreenSequence);
    other.enterAlternateScreen = "\x1b[?47h";
    other.leaveAlternateScreen.reset();
    other.resetCursorStyle.reset();
    EXPECT_TRUE(capabilitiesFrom(other, "other").cursor.reset.empty());

    TerminfoEntry console;
    console.backColourErase = true;
    console.normalCursor = "\x1b[?25h\x1b[?0c";
    const TerminalCapabilities fromLinux = capabilitiesFrom(console, "linux");
    EXPECT_EQ(fromLinux.cursor.underline, "\x1b[?2c");
    EXPECT_EQ(fromLinux.cursor.reset, "\x1b[?0c");
    EXPECT_FALSE(fromLinux.cursor.canAsk);
    EXPECT_TRUE(fromLinux.enterAlternateScreen.empty());

    // An entry without cursor shapes gets none, and erases in the default colours.
    const TerminalCapabilities fromScreen = capabilitiesFrom(TerminfoEntry{}, "screen");
    EXPECT_FALSE(fromScreen.erasesInBackground);
    EXPECT_TRUE(fromScreen.cursor.underline.empty());
    EXPECT_TRUE(fromScreen.cursor.reset.empty());
    EXPECT_FALSE(fromScreen.cursor.canAsk);
}

TEST(TerminalCapabilities, WithoutAnEntryAnXtermIsAssumedThatWritesItsBlanks) {
    const TerminalCapabilities unknown = capabilitiesFrom(std::nullopt, "");
    EXPECT_FALSE(unknown.erasesInBackground);
    EXPECT_EQ(unknown.cursor.underline, "\x1b[3 q");
    EXPECT_EQ(unknown.cursor.reset, "\x1b[0 q");
    EXPECT_TRUE(unknown.cursor.canAsk);
    EXPECT_TRUE(unknown.enterAlternateScreen.empty());
    EXPECT_EQ(capabilitiesFrom(std::nullopt, "linux-16color").cursor.underline, "\x1b[?2c");
}

// Where the entry has no "Ss", the shapes are DECSCUSR's (and asked about) only for the families
// known to show them, rxvt-unicode and mlterm mark the cell instead, and anything else gets no
// shape at all.
TEST(TerminalCapabilities, SetTheStandardShapesOnlyForTheFamiliesKnownToTakeThem) {
    struct Case {
        const char* term;
        bool decscusr;
        bool marksCell;
    };
    const std::vector<Case> cases = {
        {"xterm-kitty", true, false},     {"mlterm", false, true},
        {"mlterm-256color", false, true}, {"rxvt-unicode-256color", false, true},
        {"rxvt-unicode", false, true},    {"rxvt", false, false},
        {"screen", false, false},         {"screen-256color", false, false},
        {"vt220", false, false},          {"kitty-like", false, false},
    };
    TerminfoEntry withoutStyle;
    withoutStyle.normalCursor = "\x1b[?12l\x1b[?25h";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.term);
        const CursorShapes shapes = capabilitiesFrom(withoutStyle, c.term).cursor;
        EXPECT_EQ(shapes.underline, c.decscusr ? "\x1b[3 q" : "");
        EXPECT_EQ(shapes.block, c.decscusr ? "\x1b[1 q" : "");
        EXPECT_EQ(shapes.reset, c.decscusr ? "\x1b[0 q" : "");
        EXPECT_EQ(shapes.canAsk, c.decscusr);
        EXPECT_EQ(shapes.marksCell, c.marksCell);
    }
}

// Entries of Debian's ncurses-base, which every installation has.
// GNU screen takes the alternate screen's sequences but by default shows no alternate screen.
TEST(TerminalCapabilities, GnuScreenMayBeTheTerminalOnlyInsideItsSessionUnderItsOwnName) {
    struct Case {
        const char* term;
        bool insideScreen;
        bool screen;
    };
    const Case cases[] = {
        {"screen", true, true},          {"screen.xterm-256color", true, true},
        {"screen", false, false},         // tmux's older default TERM, outside screen
        {"tmux-256color", true, false},   // a tmux inside screen
        {"xterm-256color", true, false},  // another terminal started from screen
    };
    for (const Case& c : cases) {
        EXPECT_EQ(gnuScreenMayBeTheTerminal(c.term, c.insideScreen), c.screen)
            << c.term << " " << c.insideScreen;
    }
}

TEST(TerminalCapabilities, AreReadFromTheInstalledDatabase) {
    const auto xterm = lookUpTerminfo("xterm-256color");
    ASSERT_TRUE(xterm.has_value());
    EXPECT_TRUE(xterm->backColourErase);
    EXPECT_EQ(xterm->underlineStyle, "\x1b[3 q");
    EXPECT_EQ(xterm->blockStyle, "\x1b[1 q");

    // tmux answers no DECRQSS and its "Se" is a steady block: its own default is put back.
    const auto tmux = lookUpTerminfo("tmux-256color");
    ASSERT_TRUE(tmux.has_value());
    const TerminalCapabilities fromTmux = capabilitiesFrom(tmux, "tmux-256color");
    EXPECT_EQ(tmux->resetCursorStyle, "\x1b[2 q");
    EXPECT_EQ(fromTmux.cursor.reset, "\x1b[0 q");
    EXPECT_EQ(fromTmux.enterAlternateScreen, "\x1b[?1049h");
    EXPECT_EQ(fromTmux.leaveAlternateScreen, "\x1b[?1049l");

    const auto screen = lookUpTerminfo("screen");
    ASSERT_TRUE(screen.has_value());
    EXPECT_FALSE(screen->backColourErase);
    EXPECT_FALSE(screen->underlineStyle.has_value());

    const auto console = lookUpTerminfo("linux");
    ASSERT_TRUE(console.has_value());
    EXPECT_EQ(capabilitiesFrom(console, "linux").cursor.block, "\x1b[?4c");
    EXPECT_TRUE(capabilitiesFrom(console, "linux").enterAlternateScreen.empty());

    EXPECT_FALSE(lookUpTerminfo("no-such-terminal-anywhere").has_value());
    EXPECT_FALSE(lookUpTerminfo(nullptr).has_value());
}

// The cursor style is filled in only where the string takes the one number the game passes, and
// tiparm is never given a string it would read past or take a pointer from.
TEST(TerminalCapabilities, FillInTheCursorStyleOnlyWhereItTakesOneNumber) {
    struct Case {
        std::string capability;
        std::optional<std::string> filled;
    };
    const std::vector<Case> cases = {
        {"\x1b[%p1%d q", "\x1b[3 q"},
        {"\x1b[%p1%{1}%+%d q", "\x1b[4 q"},
        {"\x1b[%?%p1%{3}%=%t4%e%p1%d%; q", "\x1b[4 q"},
        {"\x1b[%p1%:-3d|%p1%02x|%p1%c%%", "\x1b[3  |03|\x03%"},
        {"\x1b[%p1%Pa%ga%'0'%+%c q", "\x1b[3 q"},
        {"\x1b[2 q", "\x1b[2 q"},
        {"%p1%s", std::nullopt},
        {"%p1%l%d", std::nullopt},
        {"%p2%d", std::nullopt},
        {"%p9%d", std::nullopt},
        {"%p1%999999999d", std::nullopt},
        {"%p1%.100d", std::nullopt},
        {"%{99999999999}%d", std::nullopt},
        {"%{12", std::nullopt},
        {"%{}%d", std::nullopt},
        {"%'x", std::nullopt},
        {"%'", std::nullopt},
        {"%P", std::nullopt},
        {"%g", std::nullopt},
        {"%p", std::nullopt},
        {"%", std::nullopt},
        {"%z", std::nullopt},
        {"\x1b[%p1%:", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.capability));
        EXPECT_EQ(filledWithNumber(c.capability, 3), c.filled);
    }
}

// A private terminfo database of crafted entries, compiled with tic as an installed one is.
class CraftedTerminfo : public testing::Test {
protected:
    void SetUp() override {
        folder_ =
            std::filesystem::temp_directory_path() / ("zep-terminfo-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder_);
        const char* old = std::getenv("TERMINFO");  // NOLINT(concurrency-mt-unsafe)
        if (old != nullptr) oldTerminfo_ = old;
        // The test program runs one thread.
        ASSERT_EQ(setenv("TERMINFO", folder_.c_str(), 1), 0);  // NOLINT(concurrency-mt-unsafe)
    }
    void TearDown() override {
        if (oldTerminfo_) {
            setenv("TERMINFO", oldTerminfo_->c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
        } else {
            unsetenv("TERMINFO");  // NOLINT(concurrency-mt-unsafe)
        }
        std::filesystem::remove_all(folder_);
    }

    // Compiles an entry whose body follows its name; true when tic made it.
    [[nodiscard]] bool compile(const std::string& name, const std::string& body) const {
        const std::filesystem::path source = folder_ / (name + ".src");
        std::ofstream(source) << name << "|crafted,\n\tam, cols#80, lines#24, " << body << ",\n";
        const std::string command =
            "tic -x -o '" + folder_.string() + "' '" + source.string() + "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;  // NOLINT(concurrency-mt-unsafe)
    }

    // Compiles the entries of a source file; true when tic made them.
    [[nodiscard]] bool compileFile(const std::string& source) const {
        const std::string command =
            "tic -x -o '" + folder_.string() + "' '" + source + "' >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;  // NOLINT(concurrency-mt-unsafe)
    }

private:
    std::filesystem::path folder_;
    std::optional<std::string> oldTerminfo_;
};

TEST_F(CraftedTerminfo, AnEntryWhoseCursorStyleTakesAStringGetsNoCursorShapes) {
    struct Case {
        std::string name;
        std::string body;
    };
    const std::vector<Case> refused = {
        {"zepstr", "Ss=%p1%s"},    {"zepsecond", "Ss=\\E[%p2%d q"}, {"zeplength", "Ss=%p1%l%d"},
        {"zepcut", "Ss=\\E[%p1%"}, {"zepwide", "Ss=%p1%99999999d"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.body);
        ASSERT_TRUE(compile(c.name, c.body));
        const auto entry = lookUpTerminfo(c.name.c_str());
        ASSERT_TRUE(entry.has_value());
        EXPECT_FALSE(entry->underlineStyle.has_value());
        const TerminalCapabilities capabilities = capabilitiesFrom(entry, c.name);
        EXPECT_TRUE(capabilities.cursor.underline.empty());
        EXPECT_FALSE(capabilities.cursor.canAsk);
    }

    ASSERT_TRUE(
        compile("zepgood", "Ss=\\E[%p1%d q, Se=\\E[2 q, smcup=\\E[?1049h, rmcup=\\E[?1049l"));
    const auto good = lookUpTerminfo("zepgood");
    ASSERT_TRUE(good.has_value());
    EXPECT_EQ(good->underlineStyle, "\x1b[3 q");
    EXPECT_EQ(good->blockStyle, "\x1b[1 q");
    EXPECT_TRUE(capabilitiesFrom(good, "zepgood").cursor.canAsk);
}

// The keys of each family's entry (tests/platform/terminal/terminfo/keys.src, as ncurses-term
// has them), modified ones among them where the entry names them, each decoded as the key the
// entry says it is, whether the decoder's own table knows the sequence or not.
TEST_F(CraftedTerminfo, EachFamilysKeysAreDecodedAsItsEntryNamesThem) {
    struct Family {
        const char* entry;
        bool modifiedKeys;  // the entry names Ctrl with an arrow (kLFT5)
    };
    const std::vector<Family> families = {
        {"keys-st", true},      {"keys-rxvt-unicode", true}, {"keys-linux", false},
        {"keys-screen", false}, {"keys-kitty", true},
    };
    ASSERT_TRUE(compileFile(ZEP_KEY_ENTRIES));
    for (const Family& family : families) {
        SCOPED_TRACE(family.entry);
        const auto entry = lookUpTerminfo(family.entry);
        ASSERT_TRUE(entry.has_value());
        const TerminalCapabilities capabilities = capabilitiesFrom(entry, family.entry);
        const bool hasCtrlLeft = std::any_of(
            capabilities.keys.begin(), capabilities.keys.end(),
            [](const TerminalKey& key) { return key.key == extendedKey(ScanCode::CtrlLeft); });
        EXPECT_EQ(hasCtrlLeft, family.modifiedKeys);
        KeyDecoder decoder;
        decoder.setTerminalKeys(TerminalKeys(capabilities.keys));
        for (const TerminalKey& key : capabilities.keys) {
            SCOPED_TRACE(testing::PrintToString(key.sequence));
            decoder.feed(key.sequence);
            EXPECT_EQ(decoder.next(), key.key);
            EXPECT_EQ(decoder.next(true), std::nullopt);
        }
    }
}

// The painter erases a row's run of cells and repeats a glyph only where the entry says the
// terminal can, in the one form it sends.
// Erasing and repeating cells are taken from the entry, and only in their standard forms: the
// entries are crafted, as the installed ones change from one release of the database to another.
TEST_F(CraftedTerminfo, TheRunsOfErasedAndRepeatedCellsAreTheEntrysOwn) {
    struct Case {
        std::string name;
        std::string body;
        bool erasesCharacters;
        bool repeatsGlyphs;
    };
    const std::vector<Case> cases = {
        {"zepboth", "bce, ech=\\E[%p1%dX, rep=%p1%c\\E[%p2%{1}%-%db", true, true},
        {"zepneither", "el=\\E[K", false, false},
        {"zeperase", "ech=\\E[%p1%dX", true, false},
        {"zepodderase", "ech=\\E[%p1%dY, rep=%p1%c%p2%d", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        ASSERT_TRUE(compile(c.name, c.body));
        const TerminalCapabilities capabilities =
            capabilitiesFrom(lookUpTerminfo(c.name.c_str()), c.name);
        EXPECT_EQ(capabilities.erasesCharacters, c.erasesCharacters);
        EXPECT_EQ(capabilities.repeatsGlyphs, c.repeatsGlyphs);
    }
    EXPECT_FALSE(capabilitiesFrom(std::nullopt, "xterm").erasesCharacters);
    EXPECT_FALSE(capabilitiesFrom(std::nullopt, "xterm").repeatsGlyphs);
}

}  // namespace
}  // namespace zep
