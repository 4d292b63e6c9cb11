// Ctrl+L, the redraw key: the keyboard's own outside line editing, a key inside it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <string_view>
#include <vector>

#include "terminal/TerminalKeyboard.hpp"

namespace zep {
namespace {

using Keys = std::vector<Text>;

// Input from a pipe that holds the given bytes and then ends.
class WrittenInput {
public:
    explicit WrittenInput(std::string_view bytes) {
        if (::pipe(ends_.data()) != 0) return;
        written_ =
            ::write(ends_[1], bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
        ::close(ends_[1]);
    }
    WrittenInput(const WrittenInput&) = delete;
    WrittenInput& operator=(const WrittenInput&) = delete;
    ~WrittenInput() {
        if (ends_[0] >= 0) ::close(ends_[0]);
    }

    [[nodiscard]] bool written() const { return written_; }
    [[nodiscard]] int fd() const { return ends_[0]; }

private:
    std::array<int, 2> ends_{-1, -1};
    bool written_ = false;
};

// Every key to the end of the input.
Keys keysOf(TerminalKeyboard& keyboard) {
    Keys keys;
    try {
        for (;;)
            keys.push_back(keyboard.waitKey());
    } catch (const InputEnded&) {
    }
    return keys;
}

TEST(TerminalKeyboardRedrawKey, RedrawsOutsideLineEditingAndIsAKeyInsideIt) {
    struct Case {
        const char* name;
        bool hook;
        bool editing;
        Keys keys;
        int redraws;
    };
    const Case cases[] = {
        {"in play and at the waits", true, false, {"a", "b"}, 3},
        {"in the line editor", true, true, {"a", "\x0c", "\x0c", "b", "\x0c"}, 0},
        {"without a display to redraw", false, false, {"a", "\x0c", "\x0c", "b", "\x0c"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The keys after a redraw key, read with it, come out at once; so does the end.
        const WrittenInput input("a\f\fb\f");
        ASSERT_TRUE(input.written());
        TerminalKeyboard keyboard(input.fd());
        int redraws = 0;
        if (c.hook) keyboard.setRedrawHook([&redraws] { ++redraws; });
        keyboard.setLineEditing(c.editing);
        EXPECT_EQ(keysOf(keyboard), c.keys);
        EXPECT_EQ(redraws, c.redraws);
    }
}

TEST(TerminalKeyboardRedrawKey, RedrawsAgainOnceLineEditingHasEnded) {
    const WrittenInput input("\x0cq");
    ASSERT_TRUE(input.written());
    TerminalKeyboard keyboard(input.fd());
    int redraws = 0;
    keyboard.setRedrawHook([&redraws] { ++redraws; });
    keyboard.setLineEditing(true);
    keyboard.setLineEditing(false);
    EXPECT_EQ(keysOf(keyboard), Keys{"q"});
    EXPECT_EQ(redraws, 1);
}

}  // namespace
}  // namespace zep
