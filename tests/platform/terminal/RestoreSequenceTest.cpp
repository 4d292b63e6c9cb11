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
        {"input terminal", ExitLook{}, "\x1b[0m\x1b[?7h\x1b[?25h"},
        {"cut sequence", ExitLook{.cancel = true}, "\x18\x1b[0m\x1b[?7h\x1b[?25h"},
        {"console's default shape",
         ExitLook{.row = 25, .column = 5, .shapeChanged = true, .cursorReset = "\x1b[?0c"},
         "\x1b[0m\x1b[25;5H\x1b[?0c\x1b[?7h\x1b[?25h"},
        {"shape never set", ExitLook{.row = 25, .column = 5, .cursorStyle = 2, .cursorReset = "r"},
         "\x1b[0m\x1b[25;5H\x1b[?7h\x1b[?25h"},
        {"no column, no move", ExitLook{.row = 3, .shapeChanged = true, .cursorStyle = 2},
         "\x1b[0m\x1b[2 q\x1b[?7h\x1b[?25h"},
        // The shell's screen comes back with its own cursor: no move of the program's.
        {"alternate screen",
         ExitLook{.leaveScreen = "\x1b[?1049l", .row = 12, .column = 40, .shapeChanged = true},
         "\x1b[0m\x1b[?1049l\x1b[?7h\x1b[?25h"},
        // A terminal that may not have had one: the cursor is placed after it all the same.
        {"alternate screen perhaps ignored",
         ExitLook{.leaveScreen = "\x1b[?1049l",
                  .placeAfterLeaving = true,
                  .row = 30,
                  .column = 1,
                  .wrapPending = true},
         "\x1b[0m\x1b[?1049l\x1b[30H\n\x1b[?7h\x1b[?25h"},
        {"far column, not past it", ExitLook{.row = 30, .column = 95},
         "\x1b[0m\x1b[30;95H\x1b[?7h\x1b[?25h"},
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
        appendRestore(text, ExitLook{.cancel = true,
                                     .row = 12,
                                     .column = 90,
                                     .wrapPending = true,
                                     .shapeChanged = true,
                                     .cursorStyle = 6});
        return text;
    }();
    static_assert(built.view() == "\x18\x1b[0m\x1b[12H\n\x1b[6 q\x1b[?7h\x1b[?25h");
    SignalSafeText<8> tooSmall;
    appendRestore(tooSmall, ExitLook{.cancel = true});
    EXPECT_EQ(tooSmall.view(), "\x18\x1b[0m\x1b[?");  // what does not fit is dropped
}

}  // namespace
}  // namespace zep
