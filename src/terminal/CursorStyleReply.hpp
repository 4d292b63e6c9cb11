#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zep {

// The terminal's answer to the program's question about its cursor style (DECRQSS for
// DECSCUSR): ESC P 1 $ r N SP q ESC \, or ESC P 0 $ r ESC \ from a terminal that has no answer.
// It arrives among the keys and is never one: `filter` takes every such reply out of the input
// before the bytes reach the key decoder. A reply cut between two reads is held back until
// its rest arrives; if the input goes quiet first, the held bytes were keys after all.
class CursorStyleReply {
public:
    // The input bytes with the replies taken out.
    std::string filter(std::string_view bytes);
    // Gives up the bytes held as the start of a reply, to be read as keys.
    std::string release();
    [[nodiscard]] bool holding() const noexcept { return !held_.empty(); }
    // A reply has come, with or without a style in it.
    [[nodiscard]] bool answered() const noexcept { return answered_; }
    // The DECSCUSR number of the last reply that held one.
    [[nodiscard]] std::optional<int> style() const noexcept { return style_; }

private:
    void take(char byte, std::string& keys);
    // Where `held_` stands: a reply's start so far, a whole reply, or not a reply at all.
    enum class Match { Partial, Complete, None };
    [[nodiscard]] Match match() const noexcept;
    void accept();

    std::string held_;
    bool answered_ = false;
    std::optional<int> style_;
};

// The question: DECRQSS for the DECSCUSR setting.
inline constexpr std::string_view kCursorStyleQuery = "\x1bP$q q\x1b\\";

}  // namespace zep
