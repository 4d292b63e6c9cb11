#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "terminal/RestoreSequence.hpp"

namespace zep {
namespace {

// The session's own restores are checked on a pseudo-terminal; these are the looks it never
// gives a terminal there.
TEST(RestoreSequence, PutsBackOnlyWhatTheLookAsksFor) {
    struct Case {
        const char* name;
        ExitLook look;
        std::string_view bytes;
    };
    const Case cases[] = {
        // The input terminal, when the output goes elsewhere: no cursor place, no shape.
        {"input terminal", ExitLook{}, "\x18\x1b[0m\x1b[?7h\x1b[?25h"},
        {"console's default shape", ExitLook{.row = 25, .column = 5, .cursorReset = "\x1b[?0c"},
         "\x18\x1b[0m\x1b[25;5H\x1b[?0c\x1b[?7h\x1b[?25h"},
        {"no column, no move", ExitLook{.row = 3, .cursorStyle = 2},
         "\x18\x1b[0m\x1b[2 q\x1b[?7h\x1b[?25h"},
    };
    for (const Case& c : cases) {
        std::string text;
        appendRestore(text, c.look);
        EXPECT_EQ(text, c.bytes) << c.name;
    }
}

TEST(RestoreSequence, IsBuiltInAFixedBufferForTheSignalHandlers) {
    constexpr auto built = [] {
        SignalSafeText<64> text;
        appendRestore(text, ExitLook{.row = 12, .column = 81, .cursorStyle = 6});
        return text;
    }();
    static_assert(built.view() == "\x18\x1b[0m\x1b[12H\n\x1b[6 q\x1b[?7h\x1b[?25h");
    SignalSafeText<8> tooSmall;
    appendRestore(tooSmall, ExitLook{});
    EXPECT_EQ(tooSmall.view(), "\x18\x1b[0m\x1b[?");  // what does not fit is dropped
}

}  // namespace
}  // namespace zep
