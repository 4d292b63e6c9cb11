#include <gtest/gtest.h>

#include <optional>
#include <string_view>

#include "terminal/CursorStyleReply.hpp"

namespace zep {
namespace {

TEST(CursorStyleReply, ReadsTheStyleFromTheContentOfTheTerminalsReply) {
    struct Case {
        std::string_view content;
        bool answered;
        std::optional<int> style;
    };
    const Case cases[] = {
        {"1$r2 q", true, 2},
        {"1$r6 q", true, 6},
        {"1$r q", true, 0},                // no number is style 0
        {"0$r", true, std::nullopt},       // the terminal cannot tell
        {"1$r2m", true, std::nullopt},     // another setting's answer
        {"1$r123 q", true, std::nullopt},  // no style has three digits
        {"1$rx q", true, std::nullopt},
        {"1$x", false, std::nullopt},           // not a status reply
        {">|xterm(388)", false, std::nullopt},  // the terminal's version
        {"", false, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto reply = readCursorStyleReply(c.content);
        EXPECT_EQ(reply.has_value(), c.answered) << c.content;
        EXPECT_EQ(reply.value_or(CursorStyleReply{}).style, c.style) << c.content;
    }
}

}  // namespace
}  // namespace zep
