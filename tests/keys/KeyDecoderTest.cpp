/*
 * Checks how KeyDecoder turns raw terminal bytes into keys: a one-byte Text for a character, a
 * zero byte followed by a scan code for an extended key. The tests feed bytes, take keys with
 * next() until it gives none, and compare the readable form of what came out with the expected
 * keys. One table of byte sequences serves two tests, fed whole and then cut in two at each
 * possible place. The remaining tests cover what depends on state kept between calls: sequences
 * cut short, the quiet-input flag, an overlong sequence, line feeds taken as Enter, and clear().
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "keys/KeyDecoder.hpp"

namespace zep {
namespace {

using Keys = std::vector<Text>;

// Takes an unsigned byte because the table uses codes above 127, such as 133 and 152, which a
// signed char cannot hold as they are written.
Text ext(std::uint8_t scanCode) {
    return Text{'\0', static_cast<char>(scanCode)};
}
Text chr(char c) {
    // The parentheses ask for one copy of c; in braces, as in ext(), the 1 would be taken as a
    // character of its own.
    return Text(1, c);
}

// Stops at the first empty optional, which means no key is ready but not that no bytes are held:
// with inputQuiet false, an unfinished sequence stays in the decoder for the next feed.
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
            // Without the cast, a byte such as 0x82 would print as a negative number where char is
            // signed; with it, the text is chr(130).
            out += "chr(" + std::to_string(static_cast<unsigned char>(key[0])) + ") ";
        }
    }
    return out;
}

struct Case {
    // A view built from a literal ends at its first zero byte, so a row that contains one has to
    // give its length, as the single zero byte row does. The view owns nothing, and literals live
    // long enough for it.
    std::string_view bytes;
    Keys keys;
};

// Built once, on the first call, and shared by reference. A row must be complete by its own bytes,
// since the tests using it never report quiet input; cut sequences belong in the test for those.
// Some literals are in two pieces because a hex escape takes in all the hex digits after it:
// "\x1b" "a" is Escape and a letter, while unsplit it would be one escape too large for a char.
const std::vector<Case>& sequenceCases() {
    // One case a line: packed byte literals would be hard to read.
    // clang-format off
    static const std::vector<Case> cases = {
        // Cursor keys in both cursor-key modes.
        {"\x1b[A", {ext(72)}},
        {"\x1b[B", {ext(80)}},
        {"\x1b[C", {ext(77)}},
        {"\x1b[D", {ext(75)}},
        {"\x1bOA", {ext(72)}},
        {"\x1bOB", {ext(80)}},
        {"\x1bOC", {ext(77)}},
        {"\x1bOD", {ext(75)}},
        // Home and End in every variant.
        {"\x1b[H", {ext(71)}},
        {"\x1bOH", {ext(71)}},
        {"\x1b[1~", {ext(71)}},
        {"\x1b[7~", {ext(71)}},
        {"\x1b[F", {ext(79)}},
        {"\x1bOF", {ext(79)}},
        {"\x1b[4~", {ext(79)}},
        {"\x1b[8~", {ext(79)}},
        // The editing block.
        {"\x1b[2~", {ext(82)}},
        {"\x1b[3~", {ext(83)}},
        {"\x1b[5~", {ext(73)}},
        {"\x1b[6~", {ext(81)}},
        // Function keys: xterm, rxvt and the Linux console.
        {"\x1bOP", {ext(59)}},
        {"\x1bOQ", {ext(60)}},
        {"\x1bOR", {ext(61)}},
        {"\x1bOS", {ext(62)}},
        {"\x1b[11~", {ext(59)}},
        {"\x1b[14~", {ext(62)}},
        {"\x1b[15~", {ext(63)}},
        {"\x1b[17~", {ext(64)}},
        {"\x1b[18~", {ext(65)}},
        {"\x1b[19~", {ext(66)}},
        {"\x1b[20~", {ext(67)}},
        {"\x1b[21~", {ext(68)}},
        {"\x1b[23~", {ext(133)}},
        {"\x1b[24~", {ext(134)}},
        {"\x1b[[A", {ext(59)}},
        {"\x1b[[B", {ext(60)}},
        {"\x1b[[E", {ext(63)}},
        // Ctrl with the cursor block, xterm's modifier form.
        {"\x1b[1;5A", {ext(141)}},
        {"\x1b[1;5B", {ext(145)}},
        {"\x1b[1;5C", {ext(116)}},
        {"\x1b[1;5D", {ext(115)}},
        {"\x1b[1;5H", {ext(119)}},
        {"\x1b[1;5F", {ext(117)}},
        {"\x1b[5;5~", {ext(132)}},
        {"\x1b[6;5~", {ext(118)}},
        // Other modifiers: Shift leaves the cursor block alone, Alt wins over Ctrl.
        {"\x1b[1;2A", {ext(72)}},
        {"\x1b[1;6D", {ext(115)}},
        {"\x1b[1;3A", {ext(152)}},
        {"\x1b[1;7A", {ext(152)}},
        {"\x1b[3;5~", {ext(147)}},
        // Modified function keys.
        {"\x1b[1;2P", {ext(84)}},
        {"\x1b[1;5P", {ext(94)}},
        {"\x1b[1;3P", {ext(104)}},
        {"\x1bO2P", {ext(84)}},
        {"\x1b[21;2~", {ext(93)}},
        {"\x1b[21;5~", {ext(103)}},
        {"\x1b[21;3~", {ext(113)}},
        {"\x1b[23;2~", {ext(135)}},
        {"\x1b[24;2~", {ext(136)}},
        {"\x1b[23;5~", {ext(137)}},
        {"\x1b[24;5~", {ext(138)}},
        {"\x1b[23;3~", {ext(139)}},
        {"\x1b[24;3~", {ext(140)}},
        // rxvt's own forms.
        {"\x1bOa", {ext(141)}},
        {"\x1bOb", {ext(145)}},
        {"\x1bOc", {ext(116)}},
        {"\x1bOd", {ext(115)}},
        {"\x1b[a", {ext(72)}},
        {"\x1b[7^", {ext(119)}},
        {"\x1b[8^", {ext(117)}},
        {"\x1b[5^", {ext(132)}},
        {"\x1b[6^", {ext(118)}},
        {"\x1b[2$", {ext(82)}},
        {"\x1b[8@", {ext(117)}},
        // Shift+Tab and the application keypad.
        {"\x1b[Z", {ext(15)}},
        {"\x1bOM", {chr('\r')}},
        {"\x1bOp", {chr('0')}},
        {"\x1bOk", {chr('+')}},
        // Alt with a letter or digit, either case.
        {"\x1b" "a", {ext(30)}},
        {"\x1b" "A", {ext(30)}},
        {"\x1bq", {ext(16)}},
        {"\x1bp", {ext(25)}},
        {"\x1bl", {ext(38)}},
        {"\x1bz", {ext(44)}},
        {"\x1bm", {ext(50)}},
        {"\x1b" "1", {ext(120)}},
        {"\x1b" "9", {ext(128)}},
        {"\x1b" "0", {ext(129)}},
        {"\x1b-", {ext(130)}},
        {"\x1b=", {ext(131)}},
        // Escape before anything else is the Escape key, and the next key is kept.
        {"\x1b\x1b[A", {chr(27), ext(72)}},
        {"\x1b\r", {chr(27), chr('\r')}},
        {"\x1b\x7f", {chr(27), chr(8)}},
        {"\x1b,", {chr(27), chr(',')}},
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
        {std::string_view("\0", 1), {ext(3)}},
        {" ~aZ", {chr(' '), chr('~'), chr('a'), chr('Z')}},
        // UTF-8 characters that code page 437 has, and those it has not.
        {"\xc3\xa9", {chr('\x82')}},
        {"\xc3\xbc", {chr('\x81')}},
        {"\xc2\xa0", {chr('\xff')}},
        {"\xe2\x96\x91", {chr('\xb0')}},
        {"\xe2\x98\xba", {chr(1)}},
        {"\xe2\x82\xac" "a", {chr('a')}},
        {"\xf0\x9f\x98\x80" "a", {chr('a')}},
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
        {"\x1b[[\ry", {chr('\r'), chr('y')}},
        {"\x1bO5\x7fy", {chr(8), chr('y')}},
        {"\x1bO\r", {ext(24), chr('\r')}},
        {"\x1b[200~hi\x1b[201~", {chr('h'), chr('i')}},
        // Typed-ahead keys in one feed come out in order, none merged.
        {"ab\x1b[A\r", {chr('a'), chr('b'), ext(72), chr('\r')}},
        {"\x1b[A\x1b[A\x1bOB", {ext(72), ext(72), ext(80)}},
        {"\x1b[1;5C\xc3\xa9\x7f", {ext(116), chr('\x82'), chr(8)}},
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
        // Catches bytes that are held back without changing the keys, for instance after a dropped
        // sequence at the end of a row.
        EXPECT_FALSE(decoder.hasPartial()) << testing::PrintToString(c.bytes);
    }
}

// A sequence may reach the program in two reads; while input is not quiet the first part waits.
TEST(KeyDecoder, DecodesEachSequenceSplitAtEveryByte) {
    for (const Case& c : sequenceCases()) {
        // Both parts are non-empty: the three bytes of "\x1b[A" are split at 1 and at 2, and a
        // one-byte row is not run here at all.
        for (std::size_t split = 1; split < c.bytes.size(); ++split) {
            KeyDecoder decoder;
            decoder.feed(c.bytes.substr(0, split));
            // Draining between the feeds makes the decoder face the first part alone. Were input
            // called quiet here, "\x1b[A" split at 1 would already give the Escape key.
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
    // What quiet input makes of the held bytes depends on where they stop: a lone Escape is the
    // Escape key, Escape and O is ext(24), and longer beginnings or part of a UTF-8 character give
    // nothing.
    const std::vector<Case> cases = {
        {"\x1b", {chr(27)}}, {"\x1bO", {ext(24)}}, {"\x1b[", {}},
        {"\x1b[1;5", {}},    {"\x1b[[", {}},       {"\x1bO5", {}},
        {"\xc3", {}},        {"\xf0\x9f\x98", {}}, {"a\x1b", {chr('a'), chr(27)}},
    };
    for (const Case& c : cases) {
        KeyDecoder decoder;
        decoder.feed(c.bytes);
        Keys keys = drain(decoder);
        // Shows that the first drain did not settle the cut sequence early; the joined key list
        // below could not tell which drain gave a key.
        EXPECT_TRUE(decoder.hasPartial()) << testing::PrintToString(c.bytes);
        for (Text& key : drain(decoder, true))
            keys.push_back(std::move(key));
        EXPECT_EQ(show(keys), show(c.keys)) << testing::PrintToString(c.bytes);
        EXPECT_FALSE(decoder.hasPartial()) << testing::PrintToString(c.bytes);
        // What is typed next is a key of its own.
        decoder.feed("x");
        // Bytes left over would change this key: after "\x1b[1;5" an x could be swallowed as the
        // end of the sequence.
        EXPECT_EQ(show(drain(decoder)), show({chr('x')})) << testing::PrintToString(c.bytes);
    }
}

TEST(KeyDecoder, QuietInputDoesNotCutACompleteKeyOrTheKeysBeforeAPartialOne) {
    KeyDecoder decoder;
    decoder.feed("\x1b[Ab");
    // The flag is already true at the first next() call, while all four bytes are waiting, so it
    // must not turn the leading Escape into a key of its own.
    EXPECT_EQ(show(drain(decoder, true)), show({ext(72), chr('b')}));
}

TEST(KeyDecoder, DropsAnEndlessSequenceInsteadOfHoldingItsBytes) {
    KeyDecoder decoder;
    // Digits are parameters and never finish the sequence, so these 202 bytes have no end. The
    // decoder has to give up by length, without quiet input and without letting the digits out as
    // keys. The exact limit is not fixed here, only that it is reached.
    decoder.feed("\x1b[" + std::string(200, '1'));
    EXPECT_TRUE(drain(decoder).empty());
    EXPECT_FALSE(decoder.hasPartial());
}

TEST(KeyDecoder, LineFeedIsEnterWhenAskedFor) {
    // A line feed joins only the carriage return directly before it: "\r\r\n" is two Enters, and
    // in the last row the arrow key between them makes the line feed an Enter again. Without the
    // option, the shared table expects chr(10) for a line feed.
    const std::vector<Case> cases = {
        {"a\nb", {chr('a'), chr('\r'), chr('b')}},
        {"\n\n", {chr('\r'), chr('\r')}},
        {"\r\n", {chr('\r')}},
        {"\r\r\n", {chr('\r'), chr('\r')}},
        {"\r\x1b[A\n", {chr('\r'), ext(72), chr('\r')}},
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
    // Enter comes out at once, not held until the next byte is known, so the decoder must remember
    // the carriage return after its key has been taken.
    EXPECT_EQ(show(drain(decoder)), show({chr('\r')}));
    decoder.feed("\n");
    EXPECT_TRUE(drain(decoder).empty());
}

TEST(KeyDecoder, ClearDropsDecodedKeysAndPartialSequences) {
    KeyDecoder decoder;
    decoder.feed("ab\x1b[1");
    // Taking just one key leaves both kinds of leftovers for clear(): the key b and the unfinished
    // "\x1b[1".
    EXPECT_EQ(decoder.next(), chr('a'));
    decoder.clear();
    EXPECT_FALSE(decoder.hasPartial());
    // Asked with quiet input, so that nothing can be missing merely because the decoder is still
    // waiting for more bytes.
    EXPECT_EQ(decoder.next(true), std::nullopt);
    // A is also the final byte of a cursor sequence, so a surviving "\x1b[1" would absorb it
    // instead of giving the plain letter.
    decoder.feed("A");
    EXPECT_EQ(show(drain(decoder)), show({chr('A')}));
}

}  // namespace
}  // namespace zep
