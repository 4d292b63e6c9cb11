#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/Keys.hpp"
#include "fakes/RecordingDisplay.hpp"
#include "fakes/ScriptedKeyboard.hpp"
#include "lineinput/LineInput.hpp"
#include "screen/Screen.hpp"

namespace zep {
namespace {

// Text copies of the named keys, so that the tables can join them with typed characters.
const Text kUp{keys::kUp};
const Text kDown{keys::kDown};
const Text kLeft{keys::kLeft};
const Text kRight{keys::kRight};
const Text kHome{keys::kHome};
const Text kEnd{keys::kEnd};
const Text kIns{keys::kIns};
const Text kDel{keys::kDel};
const Text kCtrlLeft{keys::kCtrlLeft};
const Text kCtrlRight{keys::kCtrlRight};
const Text kCtrlEnd{keys::kCtrlEnd};
const Text kEnter{keys::kEnter};
const Text kBackspace{keys::kBackspace};
const Text kEscape{keys::kEscape};
const Text kTab{keys::kTab};
const Text kCtrlC{keys::kCtrlC};
const Text kCtrlT{keys::kCtrlT};

Text ctrl(int code) {
    return Text(1, static_cast<char>(code));
}

// What the editor showed each time it waited for a key.
struct Wait {
    CursorShape shape;
    int row;
    int column;
    int presents;
};

// Passes keys through from a script and notes the screen whenever the editor waits.
class WatchingKeyboard : public Keyboard {
public:
    WatchingKeyboard(fakes::ScriptedKeyboard& keys, const Screen& screen,
                     const fakes::RecordingDisplay& display)
        : keys_(keys), screen_(screen), display_(display) {}

    Text pollKey() override {
        shapesWhilePolling.push_back(screen_.cursorShape());
        return keys_.pollKey();
    }
    Text waitKey() override {
        waits.push_back({screen_.cursorShape(), screen_.cursorRow(), screen_.cursorColumn(),
                         display_.presents});
        editingWhileWaiting.push_back(keys_.lineEditing());
        return keys_.waitKey();
    }
    void discardWaitingKeys() override { keys_.discardWaitingKeys(); }
    void setLineEditing(bool editing) override { keys_.setLineEditing(editing); }

    std::vector<Wait> waits;
    std::vector<bool> editingWhileWaiting;
    std::vector<CursorShape> shapesWhilePolling;

private:
    fakes::ScriptedKeyboard& keys_;
    const Screen& screen_;
    const fakes::RecordingDisplay& display_;
};

// Each text is one key when it is an extended key (it starts with the byte 0), otherwise
// one key per character. All of them wait at once, as if typed ahead.
template <typename Keys>
void typeInto(fakes::ScriptedKeyboard& script, const Keys& keys) {
    for (const Text& key : keys) {
        if (!key.empty() && key.front() == '\0') {
            script.type(key);
        } else {
            script.typeText(key);
        }
    }
}

// A line read on a screen of its own, for tables of cases: its value and the beeps on the way.
struct FreshRead {
    Text value;
    int beeps;
};

FreshRead readOnAFreshScreen(fakes::ScriptedKeyboard& keys) {
    Screen fresh;
    fakes::RecordingDisplay beeps;
    fresh.setDisplay(&beeps);
    Text value = readLine(fresh, keys, "");
    return {std::move(value), beeps.beeps};
}

class LineInputTest : public ::testing::Test {
protected:
    void type(std::initializer_list<Text> keys) { typeInto(script, keys); }
    // A pause: the keys typed after it are not waiting when the keys before it are handled.
    void pause() { script.idle(1); }

    Text read(std::string_view prompt = "P") { return readLine(screen, keyboard, prompt); }

    [[nodiscard]] std::string row(int number) const {
        std::string text = screen.rowText(number);
        text.erase(text.find_last_not_of(' ') + 1);
        return text;
    }

    void expectCursor(int row, int column) const {
        EXPECT_EQ(screen.cursorRow(), row);
        EXPECT_EQ(screen.cursorColumn(), column);
    }

    fakes::RecordingDisplay display;
    Screen screen{&display};
    fakes::ScriptedKeyboard script;
    WatchingKeyboard keyboard{script, screen, display};
};

TEST_F(LineInputTest, AnswerFollowsThePromptDirectlyAndTheCursorEndsBelow) {
    screen.moveCursor(12, 30);
    type({"a", kEnter});

    EXPECT_EQ(read("Chces novou hru (A/N)"), "a");

    EXPECT_EQ(row(12), std::string(29, ' ') + "Chces novou hru (A/N)a");
    expectCursor(13, 1);
    EXPECT_EQ(screen.cursorShape(), CursorShape::Hidden);
    EXPECT_EQ(display.beeps, 0);
}

TEST_F(LineInputTest, ValueRules) {
    const struct {
        Text typed;
        Text value;
    } cases[] = {
        {"", ""},
        {"   ", ""},
        {"  a  ", "a"},
        {"\"a\"", "a"},
        {"\"a \" ", "a "},
        {"  \" a b", " a b"},  // no closing quote: up to the end, spaces kept
        {"\"\"", ""},
        {"a\"b\"", "a\"b\""},  // a quote inside a plain value is just a character
        {"Jan Novak ", "Jan Novak"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("typed [" + c.typed + "]");
        Screen fresh;
        fakes::ScriptedKeyboard keys;
        keys.typeText(c.typed + kEnter);
        EXPECT_EQ(readLine(fresh, keys, "? "), c.value);
        EXPECT_EQ(fresh.rowText(2).find("Redo"), std::string::npos);
    }
}

TEST_F(LineInputTest, RejectedRepliesAreAskedForAgain) {
    for (const Text typed : {"Jan,Petr", ",", "\"a\"b", "\"a\" ,", "  a , "}) {
        SCOPED_TRACE("typed [" + typed + "]");
        Screen fresh;
        fakes::ScriptedKeyboard keys;
        keys.typeText(Text(typed).append(kEnter).append("ok").append(kEnter));
        EXPECT_EQ(readLine(fresh, keys, "? "), "ok");
        EXPECT_EQ(fresh.rowText(3).substr(0, 15), "Redo from start");
    }
}

TEST_F(LineInputTest, RejectionLeavesOneRowThenRedoThenThePromptAgain) {
    screen.moveCursor(5, 1);
    type({"Jan,Petr", kEnter, "a,b", kEnter, "Jan", kEnter});

    EXPECT_EQ(read("Vloz sve jmeno "), "Jan");

    EXPECT_EQ(row(5), "Vloz sve jmeno Jan,Petr");
    EXPECT_EQ(row(6), "");
    EXPECT_EQ(row(7), "Redo from start");
    EXPECT_EQ(row(8), "Vloz sve jmeno a,b");
    EXPECT_EQ(row(9), "");
    EXPECT_EQ(row(10), "Redo from start");
    EXPECT_EQ(row(11), "Vloz sve jmeno Jan");
    expectCursor(12, 1);
}

TEST_F(LineInputTest, The256thCharacterIsRefusedAndBackspaceDeletesThe255th) {
    type({std::string(254, 'a'), "b"});
    pause();
    type({"c"});
    pause();
    type({kBackspace, kEnter});

    EXPECT_EQ(read(""), std::string(254, 'a'));
    EXPECT_EQ(display.beeps, 1);
}

// A paste fills the line to the limit wherever the groups of waiting keys fall, and what does
// not fit is refused with one beep; the key after the paste still counts.
TEST_F(LineInputTest, APasteFillsTheLineAndTheRestIsRefusedWithOneBeep) {
    const struct {
        const char* name;
        std::vector<Text> before;
        Text pasted;
        Text value;
    } cases[] = {
        {"a thousand characters", {}, std::string(1000, 'x'), std::string(255, 'x')},
        {"ten thousand characters", {}, std::string(10000, 'x'), std::string(255, 'x')},
        {"room for five", {std::string(250, 'a')}, "bcdefghij", std::string(250, 'a') + "bcdef"},
        {"overwriting from the start",
         {"abc", kHome},
         std::string(300, 'x'),
         std::string(255, 'x')},
        {"inserting at the start",
         {std::string(250, 'a'), kHome, kIns},
         "bcdefghij",
         "bcdef" + std::string(250, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::ScriptedKeyboard keys;
        typeInto(keys, c.before);
        keys.idle(1);
        keys.typeText(c.pasted + kEnter);
        const FreshRead read = readOnAFreshScreen(keys);
        EXPECT_EQ(read.value, c.value);
        EXPECT_EQ(read.beeps, 1);
    }
}

TEST_F(LineInputTest, GrowingKeysAtTheLimitBeepButOverwritingStillWorks) {
    const struct {
        const char* name;
        std::vector<Text> keys;
        int beeps;
        Text value;
    } cases[] = {
        {"right at the end", {kRight}, 1, std::string(255, 'a')},
        {"tab at the end", {kTab}, 1, std::string(255, 'a')},
        {"insert", {kHome, kIns, "x"}, 1, std::string(255, 'a')},
        {"overwrite", {kHome, "x"}, 0, "x" + std::string(254, 'a')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fakes::ScriptedKeyboard keys;
        keys.typeText(std::string(255, 'a'));
        keys.idle(1);
        typeInto(keys, c.keys);
        keys.type(kEnter);
        const FreshRead read = readOnAFreshScreen(keys);
        EXPECT_EQ(read.value, c.value);
        EXPECT_EQ(read.beeps, c.beeps);
    }
}

TEST_F(LineInputTest, EditingKeys) {
    const struct {
        const char* name;
        std::vector<Text> keys;
        Text value;
    } cases[] = {
        {"home then overwrite", {"abc", kHome, "x"}, "xbc"},
        {"home, ins, insert", {"abc", kHome, kIns, "x"}, "xabc"},
        {"home ends insert mode", {kIns, "abc", kHome, "x"}, "xbc"},
        {"insert in the middle", {"abc", kLeft, kIns, "xy"}, "abxyc"},
        {"left ends insert mode", {kIns, "abc", kLeft, "x"}, "abx"},
        {"ins toggles back", {"abc", kHome, kIns, kIns, "x"}, "xbc"},
        {"backspace keeps insert mode", {"abc", kHome, kIns, "x", kBackspace, "y"}, "yabc"},
        {"backspace", {"abc", kBackspace}, "ab"},
        {"backspace in the middle", {"abc", kLeft, kBackspace}, "ac"},
        {"backspace at the start", {"abc", kHome, kBackspace}, "bc"},
        {"backspace on an empty line", {kBackspace, "a"}, "a"},
        {"del", {"abc", kLeft, kLeft, kDel}, "ac"},
        {"del at the end", {"abc", kDel}, "abc"},
        {"left at the start", {"abc", kHome, kLeft, "x"}, "xbc"},
        {"right", {"abc", kHome, kRight, "x"}, "axc"},
        {"right at the end appends a space", {"ab", kRight, kRight, "c"}, "ab  c"},
        {"end", {"abc", kHome, kEnd, "x"}, "abcx"},
        {"ctrl+end", {"abc def", kHome, kRight, kCtrlEnd}, "a"},
        {"escape", {"abc", kEscape, "x"}, "x"},
        {"escape ends insert mode", {"abc", kIns, kEscape, "xy"}, "xy"},
        {"tab to the next multiple of 8", {"ab", kTab, "x"}, "ab      x"},
        {"tab from a multiple of 8", {"abcdefgh", kTab, "x"}, "abcdefgh        x"},
        {"tab overwrites", {"abcdefghij", kHome, kRight, kTab, "x"}, "a       xj"},
        {"tab inserts", {"ab", kHome, kRight, kIns, kTab}, "a       b"},
        {"ctrl+left to the word's start", {"abc def", kCtrlLeft, "x"}, "abc xef"},
        {"ctrl+left twice", {"abc def", kCtrlLeft, kCtrlLeft, "x"}, "xbc def"},
        {"ctrl+left over separators", {"ab.-;cd", kLeft, kLeft, kCtrlLeft, "x"}, "xb.-;cd"},
        {"ctrl+left without a word", {"  ", kCtrlLeft, "x"}, "x"},
        {"ctrl+right", {"abc def", kHome, kCtrlRight, "x"}, "abc xef"},
        {"ctrl+right over separators", {"a1-_Z9", kHome, kCtrlRight, "x"}, "a1-_x9"},
        {"ctrl+right at the last word",
         {"abc def", kHome, kCtrlRight, kCtrlRight, "x"},
         "abc defx"},
        {"ctrl+left ends insert mode", {kIns, "ab cd", kCtrlLeft, "x"}, "ab xd"},
        {"ctrl+enter does nothing but end insert mode", {"ab", kHome, kIns, "\n", "x"}, "xb"},
        {"ctrl+t keeps insert mode", {"ab", kHome, kIns, kCtrlT, kCtrlT, "x"}, "xab"},
        {"ctrl letters for left and ins", {"abc", ctrl(29), ctrl(18), "x"}, "abxc"},
        {"ctrl letters for home and right", {"abc", ctrl(11), ctrl(28), "x"}, "axc"},
        {"ctrl letters for end and backspace", {"abc", kHome, ctrl(14), ctrl(8)}, "ab"},
        {"ctrl letters for word moves", {"ab cd", ctrl(2), ctrl(2), ctrl(6), "x"}, "ab xd"},
        {"ctrl letter for ctrl+end", {"abc", kHome, ctrl(5), "x"}, "x"},
        {"ctrl letter for escape", {"abc", ctrl(21), "x"}, "x"},
        {"ctrl letters that are characters",
         {ctrl(1), ctrl(4), ctrl(15), ctrl(26)},
         "\x01\x04\x0f\x1a"},
        {"codes above 127", {"\x80\xff"}, "\x80\xff"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen fresh;
        fakes::ScriptedKeyboard keys;
        for (const Text& key : c.keys) {
            if (key.front() == '\0') {
                keys.type(key);
            } else {
                keys.typeText(key);
            }
        }
        keys.type(kEnter);
        Text value;
        EXPECT_NO_THROW(value = readLine(fresh, keys, ""));
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(LineInputTest, BeepingAndIgnoredKeysChangeNothing) {
    const struct {
        const char* name;
        Text key;
        int beeps;
    } cases[] = {
        {"up", kUp, 1},
        {"down", kDown, 1},
        {"ctrl+home", Text(keys::kCtrlHome), 1},
        {"pgup", Text(keys::kPgUp), 1},
        {"pgdn", Text(keys::kPgDn), 1},
        {"ctrl+pgup", Text(keys::kCtrlPgUp), 1},
        {"ctrl+pgdn", Text(keys::kCtrlPgDn), 1},
        {"shift+tab", Text(keys::kShiftTab), 1},
        {"alt+x", extendedKey(scanCodeAfter(ScanCode::AltZ, 1)), 1},
        {"alt+up", Text(keys::kAltUp), 1},
        {"alt+enter", Text(keys::kAltEnter), 1},
        {"alt+backspace", Text(keys::kAltBackspace), 1},
        {"alt+escape", Text(keys::kAltEscape), 1},
        {"a character that cannot be typed", Text(keys::kUntypable), 1},
        {"ctrl+g", ctrl(7), 1},
        {"ctrl+l", ctrl(12), 1},
        {"f1", Text(keys::kF1), 0},
        {"f10", Text(keys::kF10), 0},
        {"f12", Text(keys::kF12), 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen fresh;
        fakes::RecordingDisplay beeps;
        fresh.setDisplay(&beeps);
        fakes::ScriptedKeyboard keys;
        keys.typeText("abc");
        keys.type(kLeft);
        keys.type(kIns);  // insert mode must survive the key
        keys.type(c.key);
        keys.typeText("x" + kEnter);
        EXPECT_EQ(readLine(fresh, keys, ""), "abxc");
        EXPECT_EQ(beeps.beeps, c.beeps);
        EXPECT_EQ(fresh.rowText(1).substr(0, 5), "abxc ");
    }
}

TEST_F(LineInputTest, CursorShowsOnlyWhileWaitingWithTheShapeOfTheMode) {
    screen.moveCursor(3, 1);
    type({"ab"});
    pause();
    type({kIns});
    pause();
    type({kLeft});
    pause();
    type({kEnter});

    read("P");

    ASSERT_EQ(keyboard.waits.size(), 4U);
    EXPECT_EQ(keyboard.waits[0].shape, CursorShape::Underline);
    EXPECT_EQ(keyboard.waits[1].shape, CursorShape::Underline);
    EXPECT_EQ(keyboard.waits[2].shape, CursorShape::HalfBlock);
    EXPECT_EQ(keyboard.waits[3].shape, CursorShape::Underline);  // Left ended insert mode
    EXPECT_EQ(keyboard.waits[0].column, 2);
    EXPECT_EQ(keyboard.waits[1].column, 4);
    EXPECT_EQ(keyboard.waits[3].column, 3);
    for (CursorShape shape : keyboard.shapesWhilePolling)
        EXPECT_EQ(shape, CursorShape::Hidden);
    EXPECT_EQ(screen.cursorShape(), CursorShape::Hidden);
}

TEST_F(LineInputTest, EnterBreaksTheLineFromTheEditingCursor) {
    screen.moveCursor(3, 1);
    type({std::string(100, 'a'), kHome, kEnter});

    EXPECT_EQ(read("P"), std::string(100, 'a'));

    EXPECT_EQ(row(3), "P" + std::string(79, 'a'));
    EXPECT_EQ(row(4), std::string(21, 'a'));
    expectCursor(4, 1);  // the row below the cursor, even though the line goes on
}

TEST_F(LineInputTest, CtrlCWritesBreakAfterTheLineAndDropsTheWaitingKeys) {
    screen.moveCursor(7, 1);
    type({"abc", kHome, kCtrlC, "zzz", kEnter});

    EXPECT_THROW(read("P"), BreakRequest);

    EXPECT_EQ(row(7), "Pabc*Break*");
    expectCursor(7, 12);
    EXPECT_EQ(script.pending(), 0U);
    EXPECT_EQ(script.discards(), 1);
    EXPECT_EQ(screen.cursorShape(), CursorShape::Hidden);
}

// The keyboard hands the redraw key to the editor (which beeps for it) while a line is edited,
// through a rejected line too, and takes it back once the line is taken or broken off.
TEST_F(LineInputTest, TheKeyboardKnowsWhileALineIsEdited) {
    type({"a,b", kEnter});
    pause();
    type({"c", kEnter});
    EXPECT_EQ(read(), "c");
    EXPECT_EQ(keyboard.editingWhileWaiting, std::vector<bool>(keyboard.waits.size(), true));
    EXPECT_GE(keyboard.waits.size(), 2U);
    EXPECT_FALSE(script.lineEditing());

    type({"d", kCtrlC});
    EXPECT_THROW(read(), BreakRequest);
    EXPECT_FALSE(script.lineEditing());
}

TEST_F(LineInputTest, EndOfInputBreaksLikeCtrlC) {
    const struct {
        const char* name;
        bool pauseBeforeTheEnd;
    } cases[] = {{"while gathering waiting keys", false}, {"while waiting for a key", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen fresh;
        fakes::ScriptedKeyboard keys;
        keys.typeText("abc");
        keys.type(kLeft);
        keys.typeText("x");
        if (c.pauseBeforeTheEnd) keys.idle(1);
        EXPECT_THROW(readLine(fresh, keys, "P"), BreakRequest);
        EXPECT_EQ(fresh.rowText(1).substr(0, 12), "Pabx*Break* ");
        EXPECT_EQ(fresh.cursorShape(), CursorShape::Hidden);
    }
}

TEST_F(LineInputTest, BreakAfterALineThatFillsItsRowWraps) {
    screen.moveCursor(2, 1);
    type({std::string(79, 'a'), kCtrlC});

    EXPECT_THROW(read("P"), BreakRequest);

    EXPECT_EQ(row(2), "P" + std::string(79, 'a'));
    EXPECT_EQ(row(3), "*Break*");
}

TEST_F(LineInputTest, APromptThatFillsItsRowStartsTheLineBelow) {
    screen.moveCursor(2, 1);
    type({"ab", kEnter});

    EXPECT_EQ(read(std::string(80, '-')), "ab");

    EXPECT_EQ(row(3), "ab");
    EXPECT_EQ(keyboard.waits[0].row, 3);
    EXPECT_EQ(keyboard.waits[0].column, 1);
    expectCursor(4, 1);
}

TEST_F(LineInputTest, ALineThatEndsInColumn80LeavesNoBlankRow) {
    screen.moveCursor(2, 1);
    type({std::string(79, 'a')});
    pause();
    type({kEnter});

    read("P");

    EXPECT_EQ(keyboard.waits.back().row, 2);
    EXPECT_EQ(keyboard.waits.back().column, 81);
    expectCursor(3, 1);
}

TEST_F(LineInputTest, LeftFromColumn1GoesToColumn80OfTheRowAbove) {
    screen.moveCursor(2, 1);
    type({"ab"});  // 'a' in column 80, 'b' in column 1 below
    pause();
    type({kLeft});
    pause();
    type({kLeft});
    pause();
    type({"x", kEnter});

    EXPECT_EQ(read(std::string(79, '-')), "xb");

    ASSERT_EQ(keyboard.waits.size(), 4U);
    EXPECT_EQ(keyboard.waits[2].row, 3);
    EXPECT_EQ(keyboard.waits[2].column, 1);
    EXPECT_EQ(keyboard.waits[3].row, 2);
    EXPECT_EQ(keyboard.waits[3].column, 80);
    EXPECT_EQ(screen.cell(2, 80).code, 'x');
    EXPECT_EQ(screen.cell(3, 1).code, 'b');
}

TEST_F(LineInputTest, AShorterLineBlanksWhatItNoLongerCovers) {
    screen.moveCursor(2, 1);
    type({"ab", kHome, kDel, kEnter});  // 'a' ends row 2, 'b' begins row 3

    EXPECT_EQ(read(std::string(79, '-')), "b");

    EXPECT_EQ(screen.cell(2, 80).code, 'b');
    EXPECT_EQ(row(3), "");
    expectCursor(3, 1);
}

TEST_F(LineInputTest, EditsRewriteOnlyFromTheChangeAndKeepTheColour) {
    screen.moveCursor(4, 1);
    screen.setColour(4);
    type({"abcdef", kHome, kRight, kDel, kEnter});

    EXPECT_EQ(read("P"), "acdef");

    EXPECT_EQ(row(4), "Pacdef");
    for (int column = 1; column <= 6; ++column)
        EXPECT_EQ(screen.cell(4, column).attribute, 0x04);
    EXPECT_EQ(screen.cell(4, 7).code, ' ');
}

TEST_F(LineInputTest, TheLineIsEchoedAsGlyphs) {
    screen.moveCursor(4, 1);
    type({ctrl(1), ctrl(4), "\x1a", kEnter});

    read("P");

    EXPECT_EQ(row(4), "P\x01\x04\x1a");
    expectCursor(5, 1);
}

TEST_F(LineInputTest, ALineWrappingOffRow24ScrollsAndStaysEditable) {
    screen.moveCursor(24, 1);
    type({std::string(100, 'a')});
    pause();
    type({kHome, "x"});
    pause();
    type({kEnd, "y", kEnter});

    EXPECT_EQ(read("P"), "x" + std::string(99, 'a') + "y");

    // Once when the line wrapped, once more for the line break after it.
    EXPECT_EQ(screen.scrollCount(), 2);
    EXPECT_EQ(row(22), "Px" + std::string(78, 'a'));
    EXPECT_EQ(row(23), std::string(21, 'a') + "y");
    EXPECT_EQ(row(24), "");
    expectCursor(24, 1);
}

TEST_F(LineInputTest, ALongLineWrapsOverFourRows) {
    screen.moveCursor(20, 1);
    type({std::string(255, 'a'), kEnter});

    EXPECT_EQ(read("Vloz sve jmeno "), std::string(255, 'a'));

    EXPECT_EQ(screen.scrollCount(), 0);
    EXPECT_EQ(row(20), "Vloz sve jmeno " + std::string(65, 'a'));
    EXPECT_EQ(row(21), std::string(80, 'a'));
    EXPECT_EQ(row(22), std::string(80, 'a'));
    EXPECT_EQ(row(23), std::string(30, 'a'));
    expectCursor(24, 1);
}

TEST_F(LineInputTest, CtrlTTogglesTheKeyLabelLine) {
    type({"a", kCtrlT});
    pause();
    type({"b", kCtrlT});
    pause();
    type({kCtrlT, kEnter});

    EXPECT_EQ(read("P"), "ab");

    ASSERT_EQ(keyboard.waits.size(), 4U);
    EXPECT_TRUE(screen.keyLabelsShown());
    EXPECT_EQ(screen.rowText(25).substr(0, 1), "1");
    EXPECT_EQ(screen.rowText(25).substr(72, 2), "10");
}

TEST_F(LineInputTest, WaitingCharacterKeysGoInSixteenAtATimeWithOneRewrite) {
    type({std::string(20, 'a')});
    pause();
    type({kEnter});

    EXPECT_EQ(read(""), std::string(20, 'a'));

    // The first key is waited for, fifteen more are polled; the 17th starts the next group.
    ASSERT_EQ(keyboard.waits.size(), 3U);
    EXPECT_EQ(keyboard.waits[1].column, 17);
    EXPECT_EQ(keyboard.waits[1].presents - keyboard.waits[0].presents, 1);
    EXPECT_EQ(keyboard.waits[2].column, 21);
    EXPECT_EQ(keyboard.waits[2].presents - keyboard.waits[1].presents, 1);
}

TEST_F(LineInputTest, AKeyThatEndsAGroupIsHandledNext) {
    type({"ab", kBackspace, "c", kLeft, kLeft, "x", kEnter});

    EXPECT_EQ(read(""), "xc");
}

}  // namespace
}  // namespace zep
