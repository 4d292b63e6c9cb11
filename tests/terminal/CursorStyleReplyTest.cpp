/*
 * Checks that a filter takes a terminal's reply about its cursor style out of the input and passes
 * the other bytes on unchanged. Bytes that may begin a reply are held between filter() calls,
 * until later bytes complete it or release() hands them back as keys.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "terminal/CursorStyleReply.hpp"

namespace zep {
namespace {

struct Case {
    const char* name;
    std::vector<std::string> reads;
    std::string keys;  // what reaches the decoder, held bytes released at the end
    bool answered;
    // Empty when no style was told, even if a reply came; a reply that leaves the number out gives
    // 0 instead.
    std::optional<int> style;
};

TEST(CursorStyleReply, TakesTheRepliesOutOfTheInputAndNothingElse) {
    const Case cases[] = {
        {"a reply among keys", {"a\x1bP1$r2 q\x1b\\b"}, "ab", true, 2},
        {"a reply cut between reads", {"x\x1bP1", "$r4 q\x1b", "\\y"}, "xy", true, 4},
        {"no style to tell", {"\x1bP0$r\x1b\\"}, "", true, std::nullopt},
        {"the style without a number", {"\x1bP1$r q\x1b\\"}, "", true, 0},
        {"arrows and Alt forms stay keys",
         {"\x1b[A\x1b\x1b[B\x1bP"},
         "\x1b[A\x1b\x1b[B\x1bP",
         false,
         std::nullopt},
        {"Alt+Shift+P then text", {"\x1bPab"}, "\x1bPab", false, std::nullopt},
        {"another request's status", {"\x1bP1$x"}, "\x1bP1$x", false, std::nullopt},
        {"a lone Escape", {"\x1b"}, "\x1b", false, std::nullopt},
        {"a reply that never ends",
         {"\x1bP1$r" + std::string(40, '1')},
         "\x1bP1$r" + std::string(40, '1'),
         false,
         std::nullopt},
        {"a broken terminator", {"\x1bP1$r2 q\x1bx"}, "\x1bP1$r2 q\x1bx", false, std::nullopt},
    };
    for (const Case& c : cases) {
        CursorStyleReply reply;
        std::string keys;
        for (const std::string& bytes : c.reads)
            keys += reply.filter(bytes);
        // Must follow the last read: a lone Escape could still begin a reply, and only release()
        // settles that it was a key.
        keys += reply.release();
        EXPECT_EQ(keys, c.keys) << c.name;
        EXPECT_EQ(reply.answered(), c.answered) << c.name;
        EXPECT_EQ(reply.style(), c.style) << c.name;
        EXPECT_FALSE(reply.holding()) << c.name;
    }
}

TEST(CursorStyleReply, HoldsTheStartOfAReplyUntilItsRestComes) {
    CursorStyleReply reply;
    // The k before the Escape comes out at once; only the possible reply is held back.
    EXPECT_EQ(reply.filter("k\x1bP1$r"), "k");
    EXPECT_TRUE(reply.holding());
    EXPECT_EQ(reply.filter("1 q\x1b\\"), "");
    EXPECT_FALSE(reply.holding());
    EXPECT_EQ(reply.style(), 1);
}

}  // namespace
}  // namespace zep
