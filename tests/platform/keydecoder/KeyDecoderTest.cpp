#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/Keys.hpp"
#include "keydecoder/KeyDecoder.hpp"

namespace zep {
namespace {

using Keys = std::vector<Text>;

Text ext(ScanCode scanCode) {
    return extendedKey(scanCode);
}
Text chr(char c) {
    return Text(1, c);
}

Keys drain(KeyDecoder& decoder, bool inputQuiet = false) {
    Keys keys;
    while (auto key = decoder.next(inputQuiet))
        keys.push_back(*key);
    return keys;
}

// Keys shown as readable text, so that a failing row says what came out.
std::string show(const Keys& keys) {
    std::string out;
    for (const Text& key : keys) {
        if (key.size() == 2 && key[0] == '\0') {
            out += "ext(" + std::to_string(static_cast<unsigned char>(key[1])) + ") ";
        } else {
            out += "chr(" + std::to_string(static_cast<unsigned char>(key[0])) + ") ";
        }
    }
    return out;
}

struct Case {
    std::string_view bytes;
    Keys keys;
};

// NOLINTNEXTLINE(readability-function-size): a table of cases, one a line, is long by nature
const std::vector<Case>& sequenceCases() {
    // One case a line: packed byte literals would be hard to read.
    // clang-format off
    static const std::vector<Case> cases = {
        // Cursor keys in both cursor-key modes.
        {"\x1b[A", {ext(ScanCode::Up)}},
        {"\x1b[B", {ext(ScanCode::Down)}},
        {"\x1b[C", {ext(ScanCode::Right)}},
        {"\x1b[D", {ext(ScanCode::Left)}},
        {"\x1bOA", {ext(ScanCode::Up)}},
        {"\x1bOB", {ext(ScanCode::Down)}},
        {"\x1bOC", {ext(ScanCode::Right)}},
        {"\x1bOD", {ext(ScanCode::Left)}},
        // Home and End in every variant.
        {"\x1b[H", {ext(ScanCode::Home)}},
        {"\x1bOH", {ext(ScanCode::Home)}},
        {"\x1b[1~", {ext(ScanCode::Home)}},
        {"\x1b[7~", {ext(ScanCode::Home)}},
        {"\x1b[F", {ext(ScanCode::End)}},
        {"\x1bOF", {ext(ScanCode::End)}},
        {"\x1b[4~", {ext(ScanCode::End)}},
        {"\x1b[8~", {ext(ScanCode::End)}},
        // The editing block.
        {"\x1b[2~", {ext(ScanCode::Ins)}},
        {"\x1b[3~", {ext(ScanCode::Del)}},
        {"\x1b[5~", {ext(ScanCode::PgUp)}},
        {"\x1b[6~", {ext(ScanCode::PgDn)}},
        // Function keys: xterm, rxvt and the Linux console.
        {"\x1bOP", {ext(ScanCode::F1)}},
        {"\x1bOQ", {ext(scanCodeAfter(ScanCode::F1, 1))}},
        {"\x1bOR", {ext(scanCodeAfter(ScanCode::F1, 2))}},
        {"\x1bOS", {ext(scanCodeAfter(ScanCode::F1, 3))}},
        {"\x1b[11~", {ext(ScanCode::F1)}},
        {"\x1b[14~", {ext(scanCodeAfter(ScanCode::F1, 3))}},
        {"\x1b[15~", {ext(scanCodeAfter(ScanCode::F1, 4))}},
        {"\x1b[17~", {ext(scanCodeAfter(ScanCode::F1, 5))}},
        {"\x1b[18~", {ext(scanCodeAfter(ScanCode::F1, 6))}},
        {"\x1b[19~", {ext(scanCodeAfter(ScanCode::F1, 7))}},
        {"\x1b[20~", {ext(scanCodeAfter(ScanCode::F1, 8))}},
        {"\x1b[21~", {ext(ScanCode::F10)}},
        {"\x1b[23~", {ext(ScanCode::F11)}},
        {"\x1b[24~", {ext(ScanCode::F12)}},
        {"\x1b[[A", {ext(ScanCode::F1)}},
        {"\x1b[[B", {ext(scanCodeAfter(ScanCode::F1, 1))}},
        {"\x1b[[E", {ext(scanCodeAfter(ScanCode::F1, 4))}},
        // Ctrl with the cursor block, xterm's modifier form.
        {"\x1b[1;5A", {ext(ScanCode::CtrlUp)}},
        {"\x1b[1;5B", {ext(ScanCode::CtrlDown)}},
        {"\x1b[1;5C", {ext(ScanCode::CtrlRight)}},
        {"\x1b[1;5D", {ext(ScanCode::CtrlLeft)}},
        {"\x1b[1;5H", {ext(ScanCode::CtrlHome)}},
        {"\x1b[1;5F", {ext(ScanCode::CtrlEnd)}},
        {"\x1b[5;5~", {ext(ScanCode::CtrlPgUp)}},
        {"\x1b[6;5~", {ext(ScanCode::CtrlPgDn)}},
        // Other modifiers: Shift leaves the cursor block alone, Alt wins over Ctrl.
        {"\x1b[1;2A", {ext(ScanCode::Up)}},
        {"\x1b[1;6D", {ext(ScanCode::CtrlLeft)}},
        {"\x1b[1;3A", {ext(ScanCode::AltUp)}},
        {"\x1b[1;7A", {ext(ScanCode::AltUp)}},
        {"\x1b[3;5~", {ext(ScanCode::CtrlDel)}},
        // Modified function keys.
        {"\x1b[1;2P", {ext(ScanCode::ShiftF1)}},
        {"\x1b[1;5P", {ext(ScanCode::CtrlF1)}},
        {"\x1b[1;3P", {ext(ScanCode::AltF1)}},
        {"\x1bO2P", {ext(ScanCode::ShiftF1)}},
        // SS3 with parameters, as older VTE and mlterm send them.
        {"\x1bO1;2P", {ext(ScanCode::ShiftF1)}},
        {"\x1bO1;5S", {ext(scanCodeAfter(ScanCode::CtrlF1, 3))}},
        {"\x1bO1;5D", {ext(ScanCode::CtrlLeft)}},
        {"\x1bO1;3A", {ext(ScanCode::AltUp)}},
        {"\x1b[21;2~", {ext(scanCodeAfter(ScanCode::ShiftF1, 9))}},
        {"\x1b[21;5~", {ext(scanCodeAfter(ScanCode::CtrlF1, 9))}},
        {"\x1b[21;3~", {ext(scanCodeAfter(ScanCode::AltF1, 9))}},
        {"\x1b[23;2~", {ext(ScanCode::ShiftF11)}},
        {"\x1b[24;2~", {ext(ScanCode::ShiftF12)}},
        {"\x1b[23;5~", {ext(ScanCode::CtrlF11)}},
        {"\x1b[24;5~", {ext(ScanCode::CtrlF12)}},
        {"\x1b[23;3~", {ext(ScanCode::AltF11)}},
        {"\x1b[24;3~", {ext(ScanCode::AltF12)}},
        // st's editing keys outside keypad-transmit mode; a parameter makes them no keys.
        {"\x1b[4h", {ext(ScanCode::Ins)}},
        {"\x1b[P", {ext(ScanCode::Del)}},
        {"\x1b[2K", {ext(ScanCode::Del)}},
        {"\x1b[M", {ext(ScanCode::CtrlDel)}},
        {"\x1b[L", {ext(ScanCode::CtrlIns)}},
        {"\x1b[J", {ext(ScanCode::CtrlEnd)}},
        {"\x1b[K", {ext(ScanCode::End)}},
        {"\x1b[2J", {ext(ScanCode::Home)}},
        {"\x1b[3h", {}},
        {"\x1b[1;2P", {ext(ScanCode::ShiftF1)}},
        // rxvt's own forms.
        {"\x1bOa", {ext(ScanCode::CtrlUp)}},
        {"\x1bOb", {ext(ScanCode::CtrlDown)}},
        {"\x1bOc", {ext(ScanCode::CtrlRight)}},
        {"\x1bOd", {ext(ScanCode::CtrlLeft)}},
        {"\x1b[a", {ext(ScanCode::Up)}},
        {"\x1b[7^", {ext(ScanCode::CtrlHome)}},
        {"\x1b[8^", {ext(ScanCode::CtrlEnd)}},
        {"\x1b[5^", {ext(ScanCode::CtrlPgUp)}},
        {"\x1b[6^", {ext(ScanCode::CtrlPgDn)}},
        {"\x1b[2$", {ext(ScanCode::Ins)}},
        {"\x1b[8@", {ext(ScanCode::CtrlEnd)}},
        // Shift+Tab and the application keypad.
        {"\x1b[Z", {ext(ScanCode::ShiftTab)}},
        {"\x1bOM", {chr('\r')}},
        {"\x1bOp", {chr('0')}},
        {"\x1bOk", {chr('+')}},
        // Alt with a letter or digit, either case.
        {"\x1b" "a", {ext(ScanCode::AltA)}},
        {"\x1b" "A", {ext(ScanCode::AltA)}},
        {"\x1bq", {ext(ScanCode::AltQ)}},
        {"\x1bp", {ext(scanCodeAfter(ScanCode::AltQ, 9))}},
        {"\x1bl", {ext(scanCodeAfter(ScanCode::AltA, 8))}},
        {"\x1bz", {ext(ScanCode::AltZ)}},
        {"\x1bm", {ext(scanCodeAfter(ScanCode::AltZ, 6))}},
        {"\x1b" "1", {ext(ScanCode::Alt1)}},
        {"\x1b" "9", {ext(scanCodeAfter(ScanCode::Alt1, 8))}},
        {"\x1b" "0", {ext(ScanCode::Alt0)}},
        {"\x1b-", {ext(ScanCode::AltMinus)}},
        {"\x1b=", {ext(ScanCode::AltEquals)}},
        // Escape before anything else is the Escape key, and the next key is kept.
        {"\x1b,", {chr(27), chr(',')}},
        {"\x1b\xc3\xa9", {chr(27), chr('\x82')}},
        // Escape before a complete sequence or a control key is the Alt form of that key.
        {"\x1b\x1b[A", {ext(ScanCode::AltUp)}},
        {"\x1b\x1bOD", {ext(ScanCode::AltLeft)}},
        {"\x1b\x1b[1;5C", {ext(ScanCode::AltRight)}},
        {"\x1b\x1b[3~", {ext(ScanCode::AltDel)}},
        {"\x1b\x1b[Z", {ext(ScanCode::AltTab)}},
        {"\x1b\x1bOP", {ext(ScanCode::AltF1)}},
        {"\x1b\x1bOM", {ext(ScanCode::AltEnter)}},
        {"\x1b\x1b[99~a", {chr('a')}},
        {"\x1b\x1b[1\rx", {chr('\r'), chr('x')}},
        {"\x1b\x7f", {ext(ScanCode::AltBackspace)}},
        {"\x1b\b", {ext(ScanCode::AltBackspace)}},
        {"\x1b\r", {ext(ScanCode::AltEnter)}},
        {"\x1b\x01", {ext(ScanCode::AltA)}},
        {"\x1b\x1a", {ext(scanCodeAfter(ScanCode::AltZ, 0))}},
        {"\x1b\x1b" "a", {ext(ScanCode::AltEscape), chr('a')}},
        // The Linux console's Shift+Tab.
        {"\x1b\t", {ext(ScanCode::ShiftTab)}},
        // Single bytes.
        {"\r", {chr(13)}},
        {"\x7f", {chr(8)}},
        {"\b", {chr(8)}},
        {"\t", {chr(9)}},
        {"\x03", {chr(3)}},
        {"\x01", {chr(1)}},
        {"\x1a", {chr(26)}},
        {"\x1c", {chr(28)}},
        {"\n", {chr(10)}},
        {std::string_view("\0", 1), {ext(ScanCode::CtrlAt)}},
        {" ~aZ", {chr(' '), chr('~'), chr('a'), chr('Z')}},
        // UTF-8 characters that code page 437 has; letters it lacks become their base letters,
        // and any other character it cannot show is a key that cannot be typed.
        {"\xc3\xa9", {chr('\x82')}},
        {"\xc3\xbc", {chr('\x81')}},
        {"\xc2\xa0", {chr('\xff')}},
        {"\xe2\x96\x91", {chr('\xb0')}},
        // Glyphs of control codes are text, never control keys: ☺ ♥ ◘ ○ ⌂ (1, 3, 8, 9, 127).
        {"\xe2\x98\xba", {ext(ScanCode::Untypable)}},
        {"I\xe2\x99\xa5NY", {chr('I'), ext(ScanCode::Untypable), chr('N'), chr('Y')}},
        {"\xe2\x97\x98\xe2\x97\x8b\xe2\x8c\x82", {ext(ScanCode::Untypable), ext(ScanCode::Untypable), ext(ScanCode::Untypable)}},
        {"\xc4\x8c\xc5\x99\xc5\xaf\xc3\xbd\xc5\xbd", {chr('C'), chr('r'), chr('u'), chr('y'), chr('Z')}},
        {"\xc4\x8c" "erm\xc3\xa1k", {chr('C'), chr('e'), chr('r'), chr('m'), chr('\xa0'), chr('k')}},
        {"\xc3\x84\xc3\xb6", {chr('\x8e'), chr('\x94')}},
        {"\xe2\x82\xac" "a", {ext(ScanCode::Untypable), chr('a')}},
        {"\xc5\x92" "a", {ext(ScanCode::Untypable), chr('a')}},
        {"\xf0\x9f\x98\x80" "a", {ext(ScanCode::Untypable), chr('a')}},
        // Invalid UTF-8: the bad bytes go, the keys after them stay.
        {"\xff" "a", {chr('a')}},
        {"\x80" "a", {chr('a')}},
        {"\xc3" "a", {chr('a')}},
        {"\xe2\x98" "a", {chr('a')}},
        {"\xc0\xaf" "a", {chr('a')}},
        {"\xed\xa0\x80" "a", {chr('a')}},
        {"\xf4\x90\x80\x80" "a", {chr('a')}},
        // Unknown and malformed sequences are dropped, whatever follows survives.
        {"\x1b[99~a", {chr('a')}},
        {"\x1b[1;5X" "a", {chr('a')}},
        {"\x1b[1;99A" "a", {chr('a')}},
        {"\x1b[2;5A" "a", {chr('a')}},
        {"\x1b[1;2;3A" "a", {chr('a')}},
        {"\x1b[<0;10;5M" "b", {chr('b')}},
        {"\x1b[?1;2c" "b", {chr('b')}},
        {"\x1b[1 q" "b", {chr('b')}},
        {"\x1b[E" "b", {chr('b')}},
        {"\x1b[[Zb", {chr('b')}},
        {"\x1b[1\rx", {chr('\r'), chr('x')}},
        {"\x1b[1 2Ab", {chr('b')}},
        {"\x1bO1 2Ab", {chr('b')}},
        {"\x1b[[\ry", {chr('\r'), chr('y')}},
        {"\x1bO5\x7fy", {chr(8), chr('y')}},
        {"\x1bO\r", {ext(scanCodeAfter(ScanCode::AltQ, 8)), chr('\r')}},
        {"\x1b[200~hi\x1b[201~", {chr('h'), chr('i')}},
        {"\x1bO2;5A" "a", {chr('a')}},
        {"\x1bO1;2;3A" "a", {chr('a')}},
        {"\x1bO1;99A" "a", {chr('a')}},
        // Control strings, the terminal's replies among them, are never keys.
        {"\x1bP1$r2 q\x1b\\" "a", {chr('a')}},
        {"\x1bP0$r\x1b\\" "a", {chr('a')}},
        {"\x1bP>|xterm(388)\x1b\\" "a", {chr('a')}},
        {"\x1b]11;rgb:0000/0000/0000\x07" "a", {chr('a')}},
        {"\x1b]11;rgb:ffff/ffff/ffff\x1b\\" "a", {chr('a')}},
        {"\x1b]l title\x1b\\" "a", {chr('a')}},
        {"\x1b_Gi=1;OK\x1b\\" "a", {chr('a')}},
        {"\x1b^pm\x07" "a", {chr('a')}},
        {"\x1bX1sos\x1b\\" "a", {chr('a')}},
        {"ab\x1bP1$r2 q\x1b\\cd", {chr('a'), chr('b'), chr('c'), chr('d')}},
        {"\x1b\x1bP1$r2 q\x1b\\", {chr(27)}},
        // A string cut short by an Escape or by CAN or SUB is dropped; a stray ST too.
        {"\x1b]11;rgb\x1b[A", {ext(ScanCode::Up)}},
        {"\x1bP1$r\x18" "a", {chr('a')}},
        {"\x1b_G\x1a" "a", {chr('a')}},
        {"\x1b\\" "a", {chr('a')}},
        // Escape and P or X before anything but a reply's first byte is Alt with the letter.
        {"\x1bPa", {ext(scanCodeAfter(ScanCode::AltQ, 9)), chr('a')}},
        {"\x1bX\x1b[A", {ext(scanCodeAfter(ScanCode::AltZ, 1)), ext(ScanCode::Up)}},
        // Typed-ahead keys in one feed come out in order, none merged.
        {"ab\x1b[A\r", {chr('a'), chr('b'), ext(ScanCode::Up), chr('\r')}},
        {"\x1b[A\x1b[A\x1bOB", {ext(ScanCode::Up), ext(ScanCode::Up), ext(ScanCode::Down)}},
        {"\x1b[1;5C\xc3\xa9\x7f", {ext(ScanCode::CtrlRight), chr('\x82'), chr(8)}},
    };
    // clang-format on
    return cases;
}

TEST(KeyDecoder, DecodesEachSequenceFedWhole) {
    for (const Case& c : sequenceCases()) {
        KeyDecoder decoder;
        decoder.feed(c.bytes);
        EXPECT_EQ(show(drain(decoder)), show(c.keys))
            << "bytes " << testing::PrintToString(c.bytes);
        EXPECT_FALSE(decoder.hasPartial()) << testing::PrintToString(c.bytes);
    }
}

// A sequence may reach the program in two reads; while input is not quiet the first part waits.
TEST(KeyDecoder, DecodesEachSequenceSplitAtEveryByte) {
    for (const Case& c : sequenceCases()) {
        for (std::size_t split = 1; split < c.bytes.size(); ++split) {
            KeyDecoder decoder;
            decoder.feed(c.bytes.substr(0, split));
            Keys keys = drain(decoder);
            decoder.feed(c.bytes.substr(split));
            for (Text& key : drain(decoder))
                keys.push_back(std::move(key));
            EXPECT_EQ(show(keys), show(c.keys))
                << "bytes " << testing::PrintToString(c.bytes) << " split at " << split;
        }
    }
}

TEST(KeyDecoder, EndsACutSequenceOnlyOnceInputIsQuiet) {
    const std::vector<Case> cases = {
        {"\x1b", {chr(27)}},
        {"\x1bO", {ext(scanCodeAfter(ScanCode::AltQ, 8))}},
        {"\x1b[", {}},
        {"\x1b[1;5", {}},
        {"\x1b[[", {}},
        {"\x1bO5", {}},
        {"\x1bO1;", {}},
        {"\x1b\x1b", {ext(ScanCode::AltEscape)}},
        {"\x1b\x1bO", {ext(scanCodeAfter(ScanCode::AltQ, 8))}},
        {"\x1b\x1b[", {}},
        {"\x1b\x1b[1;3", {}},
        {"\x1bP", {ext(scanCodeAfter(ScanCode::AltQ, 9))}},
        {"\x1bX", {ext(scanCodeAfter(ScanCode::AltZ, 1))}},
        {"\x1b]", {chr(27), chr(']')}},
        {"\x1b_", {chr(27), chr('_')}},
        {"\x1bP1$r2 q", {}},
        {"\x1bP1$r2 q\x1b", {}},
        {"\x1b]11;rgb:0", {}},
        {"\xc3", {}},
        {"\xf0\x9f\x98", {}},
        {"a\x1b", {chr('a'), chr(27)}},
    };
    for (const Case& c : cases) {
        KeyDecoder decoder;
        decoder.feed(c.bytes);
        Keys keys = drain(decoder);
        EXPECT_TRUE(decoder.hasPartial()) << testing::PrintToString(c.bytes);
        for (Text& key : drain(decoder, true))
            keys.push_back(std::move(key));
        EXPECT_EQ(show(keys), show(c.keys)) << testing::PrintToString(c.bytes);
        EXPECT_FALSE(decoder.hasPartial()) << testing::PrintToString(c.bytes);
        // What is typed next is a key of its own.
        decoder.feed("x");
        EXPECT_EQ(show(drain(decoder)), show({chr('x')})) << testing::PrintToString(c.bytes);
    }
}

TEST(KeyDecoder, QuietInputDoesNotCutACompleteKeyOrTheKeysBeforeAPartialOne) {
    KeyDecoder decoder;
    decoder.feed("\x1b[Ab");
    EXPECT_EQ(show(drain(decoder, true)), show({ext(ScanCode::Up), chr('b')}));
}

TEST(KeyDecoder, DropsASequenceLongerThanAnyKeyWhole) {
    KeyDecoder decoder;
    decoder.feed("\x1b[" + std::string(70, '0') + "1;5Ab");
    EXPECT_EQ(show(drain(decoder)), show({chr('b')}));
}

// An endless sequence is not held, and no byte of it ever comes out as a key.
TEST(KeyDecoder, DropsAnEndlessSequenceAndSkipsItsRest) {
    const std::vector<Case> cases = {
        {"1;5Ab", {chr('b')}},
        {"\rb", {chr('\r'), chr('b')}},
    };
    for (const Case& c : cases) {
        KeyDecoder decoder;
        decoder.feed("\x1b[" + std::string(200, '1'));
        EXPECT_TRUE(drain(decoder).empty());
        decoder.feed(std::string(100, '2'));
        EXPECT_TRUE(drain(decoder).empty());
        decoder.feed(c.bytes);
        EXPECT_EQ(show(drain(decoder)), show(c.keys)) << testing::PrintToString(c.bytes);
        EXPECT_FALSE(decoder.hasPartial());
    }
}

TEST(KeyDecoder, KeepsTheLastDcsReplyOnceForTheTerminal) {
    KeyDecoder decoder;
    decoder.feed("a\x1bP1$r2 q\x1b\\b");
    EXPECT_EQ(decoder.next(), chr('a'));
    EXPECT_EQ(decoder.takeDcsReply(), std::nullopt);  // not passed over yet
    EXPECT_EQ(decoder.next(), chr('b'));
    EXPECT_EQ(decoder.takeDcsReply(), "1$r2 q");
    EXPECT_EQ(decoder.takeDcsReply(), std::nullopt);

    decoder.feed("\x1bP0$r\x1b\\\x1b]11;rgb:0/0/0\x07");
    EXPECT_TRUE(drain(decoder).empty());
    EXPECT_EQ(decoder.takeDcsReply(), "0$r");  // an OSC string is no DCS reply

    // A reply cut between reads is kept once its end has come.
    decoder.feed("\x1bP1$r");
    EXPECT_TRUE(drain(decoder).empty());
    EXPECT_EQ(decoder.takeDcsReply(), std::nullopt);
    decoder.feed("6 q\x1b\\c");
    EXPECT_EQ(show(drain(decoder)), show({chr('c')}));
    EXPECT_EQ(decoder.takeDcsReply(), "1$r6 q");
}

// A string too long to hold is skipped as it comes, up to its end, without a key from it.
TEST(KeyDecoder, SkipsAnOverlongControlStringToItsEnd) {
    const std::vector<Case> cases = {
        {"\x07"
         "ab",
         {chr('a'), chr('b')}},
        {"\x1b\\"
         "ab",
         {chr('a'), chr('b')}},
        {"\x18"
         "ab",
         {chr('a'), chr('b')}},
        {"\x1b[A", {ext(ScanCode::Up)}},
    };
    for (const Case& c : cases) {
        KeyDecoder decoder;
        decoder.feed("\x1b]" + std::string(5000, 'x'));
        EXPECT_TRUE(drain(decoder).empty());
        decoder.feed(std::string(300, 'x'));
        EXPECT_TRUE(drain(decoder).empty());
        EXPECT_TRUE(decoder.hasPartial());
        decoder.feed(c.bytes);
        EXPECT_EQ(show(drain(decoder)), show(c.keys)) << testing::PrintToString(c.bytes);
        EXPECT_FALSE(decoder.hasPartial()) << testing::PrintToString(c.bytes);
    }
}

TEST(KeyDecoder, QuietInputEndsTheSkippingOfAnOverlongString) {
    KeyDecoder decoder;
    decoder.feed("\x1bP1" + std::string(5000, 'x'));
    EXPECT_TRUE(drain(decoder, true).empty());
    EXPECT_FALSE(decoder.hasPartial());
    decoder.feed("c");
    EXPECT_EQ(show(drain(decoder)), show({chr('c')}));
}

// In a single-byte locale a byte above 0x7f is one character, read through the same mapping as
// UTF-8 text; in an ASCII locale it is no character at all and beeps.
TEST(KeyDecoder, ReadsTypedTextInTheLocalesEncoding) {
    struct EncodedCase {
        InputEncoding encoding;
        std::string_view bytes;
        Keys keys;
    };
    const Text untypable = ext(ScanCode::Untypable);
    // One case a line, as above.
    // clang-format off
    const std::vector<EncodedCase> cases = {
        {InputEncoding::Latin1, "\xe9\xc4\xa3\xdf\xa0", {chr('\x82'), chr('\x8e'), chr('\x9c'), chr('\xe1'), chr('\xff')}},
        {InputEncoding::Latin1, "\xc0\xcb\xf5\xdd", {chr('A'), chr('E'), chr('o'), chr('Y')}},
        {InputEncoding::Latin1, "\xd7\xa9" "a", {untypable, untypable, chr('a')}},
        {InputEncoding::Latin1, "\x85\x9b" "A", {untypable, untypable, chr('A')}},
        {InputEncoding::Latin1, "\xc3\xa9", {chr('A'), untypable}},
        {InputEncoding::Latin1, "\xe9\x1b[A\xe9", {chr('\x82'), ext(ScanCode::Up), chr('\x82')}},
        {InputEncoding::Latin1, "\x1b\xe9", {chr(27), chr('\x82')}},
        {InputEncoding::Latin9, "\xe9\xa6\xb8\xbe\xa4\xbc", {chr('\x82'), chr('S'), chr('z'), chr('Y'), untypable, untypable}},
        {InputEncoding::Ascii, "a\xe9" "b", {chr('a'), untypable, chr('b')}},
        {InputEncoding::Ascii, "\xc3\xa9\x1b[B", {untypable, untypable, ext(ScanCode::Down)}},
        {InputEncoding::Utf8, "\xc3\xa9", {chr('\x82')}},
    };
    // clang-format on
    for (const EncodedCase& c : cases) {
        KeyDecoder decoder({.encoding = c.encoding});
        decoder.feed(c.bytes);
        EXPECT_EQ(show(drain(decoder)), show(c.keys)) << testing::PrintToString(c.bytes);
        EXPECT_FALSE(decoder.hasPartial()) << testing::PrintToString(c.bytes);
    }
}

TEST(KeyDecoder, LineFeedIsEnterWhenAskedFor) {
    const std::vector<Case> cases = {
        {"a\nb", {chr('a'), chr('\r'), chr('b')}},
        {"\n\n", {chr('\r'), chr('\r')}},
        {"\r\n", {chr('\r')}},
        {"\r\r\n", {chr('\r'), chr('\r')}},
        {"\r\x1b[A\n", {chr('\r'), ext(ScanCode::Up), chr('\r')}},
    };
    for (const Case& c : cases) {
        KeyDecoder decoder({.lineFeedIsEnter = true});
        decoder.feed(c.bytes);
        EXPECT_EQ(show(drain(decoder)), show(c.keys)) << testing::PrintToString(c.bytes);
    }
}

TEST(KeyDecoder, CarriageReturnAndLineFeedSplitBetweenReadsStayOneEnter) {
    KeyDecoder decoder({.lineFeedIsEnter = true});
    decoder.feed("\r");
    EXPECT_EQ(show(drain(decoder)), show({chr('\r')}));
    decoder.feed("\n");
    EXPECT_TRUE(drain(decoder).empty());
}

TEST(KeyDecoder, ClearDropsDecodedKeysAndPartialSequences) {
    KeyDecoder decoder;
    decoder.feed("ab\x1b[1");
    EXPECT_EQ(decoder.next(), chr('a'));
    decoder.clear();
    EXPECT_FALSE(decoder.hasPartial());
    EXPECT_EQ(decoder.next(true), std::nullopt);
    decoder.feed("A");
    EXPECT_EQ(show(drain(decoder)), show({chr('A')}));
}

// The decoder as the keyboard runs it at a moment: the keys there are, and what is pending
// resolved once it is due.
Keys drainAt(KeyDecoder& decoder, KeyDecoder::TimePoint now) {
    Keys keys = drain(decoder);
    if (decoder.hasPartial() && now >= decoder.dueTime(now)) {
        const Keys late = drain(decoder, true);
        keys.insert(keys.end(), late.begin(), late.end());
    }
    return keys;
}

using namespace std::chrono_literals;
const KeyDecoder::TimePoint kStart{};

struct ReplyForm {
    const char* name;
    std::string reply;
    InputEncoding encoding;
};

// The replies that were asked for (the cursor style, then device attributes) are no keys
// however they are cut, as long as the last byte of each comes within the reply time of its
// first; the keys around them stay keys, in order, and the answer to device attributes ends
// the wait.
TEST(KeyDecoder, TakesAwaitedRepliesApartFromKeysHoweverTheyAreCutInTime) {
    const std::vector<ReplyForm> forms = {
        {"7-bit", "\x1bP1$r2 q\x1b\\", InputEncoding::Utf8},
        {"C1 in UTF-8",
         "\xc2\x90"
         "1$r2 q\xc2\x9c",
         InputEncoding::Utf8},
        {"C1 bytes in UTF-8",
         "\x90"
         "1$r2 q\x9c",
         InputEncoding::Utf8},
        {"C1 bytes in Latin-1",
         "\x90"
         "1$r2 q\x9c",
         InputEncoding::Latin1},
        {"C1 bytes in ASCII",
         "\x90"
         "1$r2 q\x9c",
         InputEncoding::Ascii},
        {"C1 opener, 7-bit end",
         "\x90"
         "1$r2 q\x1b\\",
         InputEncoding::Latin9},
    };
    for (const ReplyForm& form : forms) {
        const std::string replies = form.reply + "\x1b[?62;22c";
        for (std::size_t cut = 1; cut < replies.size(); ++cut) {
            SCOPED_TRACE(std::string(form.name) + ", cut after " + std::to_string(cut));
            KeyDecoder decoder({.encoding = form.encoding});
            decoder.awaitReply();
            decoder.feed("a");
            decoder.feed(std::string_view(replies).substr(0, cut));
            EXPECT_EQ(show(drainAt(decoder, kStart)), show({chr('a')}));
            EXPECT_EQ(show(drainAt(decoder, kStart + 999ms)), show({}));
            EXPECT_TRUE(decoder.awaitsReply());
            decoder.feed(std::string_view(replies).substr(cut));
            decoder.feed("b");
            EXPECT_EQ(show(drainAt(decoder, kStart + 999ms)), show({chr('b')}));
            EXPECT_EQ(decoder.takeDcsReply(), "1$r2 q");
            EXPECT_TRUE(decoder.takeDeviceAttributesAnswer());
            EXPECT_FALSE(decoder.awaitsReply());
        }
    }
}

// Once the reply time has passed, what was held is the keys it was typed as, in order, and
// nothing is held longer than a cut sequence any more.
TEST(KeyDecoder, GivesWhatWasHeldForAReplyAsKeysOnceTheReplyTimeHasPassed) {
    const Text altP = ext(scanCodeAfter(ScanCode::AltQ, 9));
    const std::vector<Case> cases = {
        {"\x1b", {chr(27)}},
        {"\x1bP", {altP}},
        {"\x1bP1$", {altP, chr('1'), chr('$')}},
        {"\x1bP1$r2 q\x1b",
         {altP, chr('1'), chr('$'), chr('r'), chr('2'), chr(' '), chr('q'), chr(27)}},
        {"\xc2\x90"
         "1$",
         {chr('1'), chr('$')}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.bytes));
        KeyDecoder decoder;
        decoder.awaitReply();
        decoder.feed(c.bytes);
        EXPECT_EQ(show(drainAt(decoder, kStart)), show({}));
        EXPECT_EQ(decoder.dueTime(kStart + 500ms), kStart + KeyDecoder::kReplyTime);
        EXPECT_EQ(show(drainAt(decoder, kStart + 999ms)), show({}));
        EXPECT_EQ(show(drainAt(decoder, kStart + 1s)), show(c.keys));
        EXPECT_FALSE(decoder.awaitsReply());
        EXPECT_FALSE(decoder.hasPartial());

        decoder.feed("\x1b");
        EXPECT_EQ(show(drainAt(decoder, kStart + 2s)), show({}));
        EXPECT_EQ(show(drainAt(decoder, kStart + 2s + KeyDecoder::kEscapeQuietTime)),
                  show({chr(27)}));
    }
}

// Only what may become the reply is held longer: an arrow is decoded once whole, and a cut
// sequence of another kind ends after the usual quiet time.
TEST(KeyDecoder, HoldsOnlyWhatMayBecomeTheReplyLongerThanACutSequence) {
    KeyDecoder decoder;
    decoder.awaitReply();
    decoder.feed("\x1b");
    EXPECT_EQ(show(drainAt(decoder, kStart)), show({}));
    decoder.feed("[1");
    EXPECT_EQ(show(drainAt(decoder, kStart + 300ms)), show({}));
    EXPECT_EQ(decoder.dueTime(kStart + 300ms), kStart + 300ms + KeyDecoder::kEscapeQuietTime);
    decoder.feed("A");
    EXPECT_EQ(show(drainAt(decoder, kStart + 310ms)), show({ext(ScanCode::Up)}));
    EXPECT_TRUE(decoder.awaitsReply());

    // Without a reply awaited, a cut reply ends after the quiet time, dropped as ever.
    KeyDecoder unasked;
    unasked.feed("\x1bP1$r");
    EXPECT_EQ(show(drainAt(unasked, kStart)), show({}));
    EXPECT_EQ(show(drainAt(unasked, kStart + KeyDecoder::kEscapeQuietTime)), show({}));
    EXPECT_FALSE(unasked.hasPartial());
}

// While replies are awaited, a lone Escape is told by the time before the next bytes, as at
// any other moment, and only bytes that go on with a reply make it the reply's start. The
// keys come out in order, whether the decoder was asked in between or not.
TEST(KeyDecoder, TellsALoneEscapeByTheTimeBeforeTheNextBytesWhileRepliesAreAwaited) {
    struct TimedCase {
        const char* name;
        bool awaiting;
        std::chrono::milliseconds after;  // from the Escape to the next bytes
        std::string_view next;
        Keys keys;
        bool answered;  // device attributes were answered
    };
    const Text altZ = ext(scanCodeAfter(ScanCode::AltZ, 0));
    const std::vector<TimedCase> cases = {
        {"a key after the quiet time", true, 300ms, "zz", {chr(27), chr('z'), chr('z')}, false},
        {"a key within the quiet time", true, 20ms, "z", {altZ}, false},
        {"a key after it, nothing awaited", false, 300ms, "z", {chr(27), chr('z')}, false},
        {"an arrow's bytes after it", true, 300ms, "[A", {chr(27), chr('['), chr('A')}, false},
        {"another Escape after it", true, 300ms, "\x1b", {chr(27)}, false},
        {"the rest of the style reply", true, 300ms, "P1$r2 q\x1b\\", {}, false},
        {"the rest of the attributes", true, 300ms, "[?62;22c", {}, true},
        {"the attributes after the key", true, 300ms, "\x1b[?1;2cz", {chr(27), chr('z')}, true},
    };
    for (const bool lookedBetween : {false, true}) {
        for (const TimedCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (lookedBetween ? ", looked between" : ""));
            KeyDecoder decoder;
            if (c.awaiting) decoder.awaitReply(kStart);
            decoder.feed("\x1b", kStart + 10ms);
            Keys keys = lookedBetween ? drainAt(decoder, kStart + 10ms + c.after / 2) : Keys{};
            decoder.feed(c.next, kStart + 10ms + c.after);
            const Keys rest = drainAt(decoder, kStart + 10ms + c.after);
            keys.insert(keys.end(), rest.begin(), rest.end());
            EXPECT_EQ(show(keys), show(c.keys));
            EXPECT_EQ(decoder.takeDeviceAttributesAnswer(), c.answered);
        }
    }
}

// The answer to device attributes is never a key, asked for or not; without any answer the
// wait ends the reply time after the question, and a lone Escape is then told after the quiet
// time alone.
TEST(KeyDecoder, EndsTheWaitForRepliesWithTheAttributesOrTheReplyTime) {
    KeyDecoder unasked;
    unasked.feed("a\x1b[?64;1;22cb", kStart);
    EXPECT_EQ(show(drainAt(unasked, kStart)), show({chr('a'), chr('b')}));

    KeyDecoder silent;
    silent.awaitReply(kStart);
    EXPECT_EQ(silent.dueTime(kStart + 999ms), kStart + 999ms);
    EXPECT_TRUE(silent.awaitsReply());
    silent.feed("\x1b", kStart + KeyDecoder::kReplyTime);
    EXPECT_FALSE(silent.awaitsReply());
    const auto quiet = kStart + KeyDecoder::kReplyTime + KeyDecoder::kEscapeQuietTime;
    EXPECT_EQ(silent.dueTime(kStart + KeyDecoder::kReplyTime), quiet);
    EXPECT_EQ(show(drainAt(silent, quiet)), show({chr(27)}));

    // What may become a reply when the time is up is still held for its own reply time.
    KeyDecoder late;
    late.awaitReply(kStart);
    late.feed("\x1b[?6", kStart + 900ms);
    EXPECT_EQ(show(drainAt(late, kStart + 1500ms)), show({}));
    late.feed("2c", kStart + 1500ms);
    EXPECT_EQ(show(drainAt(late, kStart + 1500ms)), show({}));
    EXPECT_TRUE(late.takeDeviceAttributesAnswer());
}

// The terminal's own sequences come before the table, whole or split, with Escape before them
// as their Alt form; sequences that could be typed text or a reply are not taken.
TEST(KeyDecoder, TakesTheTerminalsOwnKeysBeforeItsTable) {
    const TerminalKeys keys({
        {"\x1b[99z", ext(ScanCode::Ins)},
        {"\x1b[1~", ext(ScanCode::End)},
        {"a", ext(ScanCode::Del)},
        {"\x1bP1z", ext(ScanCode::Del)},
        {"\x1b[?1z", ext(ScanCode::Del)},
    });
    const std::vector<Case> cases = {
        {"\x1b[99z", {ext(ScanCode::Ins)}},
        {"\x1b[1~", {ext(ScanCode::End)}},
        {"\x1b\x1b[99z", {ext(ScanCode::AltIns)}},
        {"\x1b[A", {ext(ScanCode::Up)}},
        {"a", {chr('a')}},
        {"\x1b[?1z", {}},
    };
    for (const Case& c : cases) {
        for (std::size_t cut = 0; cut < c.bytes.size(); ++cut) {
            SCOPED_TRACE(testing::PrintToString(c.bytes) + " cut after " + std::to_string(cut));
            KeyDecoder decoder;
            decoder.setTerminalKeys(keys);
            decoder.feed(c.bytes.substr(0, cut));
            Keys decoded = drain(decoder);
            decoder.feed(c.bytes.substr(cut));
            const Keys rest = drain(decoder);
            decoded.insert(decoded.end(), rest.begin(), rest.end());
            EXPECT_EQ(show(decoded), show(c.keys));
        }
    }
}

// In UTF-8 a stray byte that could open a C1 string stays broken text (dropped) where no reply
// follows, and takes no key with it.
TEST(KeyDecoder, TellsAC1OpenerFromBrokenText) {
    KeyDecoder decoder;
    decoder.feed(
        "\x90\x80"
        "a\x9d"
        "b");
    EXPECT_EQ(show(drain(decoder)), show({chr('a'), chr('b')}));
}

}  // namespace
}  // namespace zep
