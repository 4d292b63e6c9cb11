#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "core/Text.hpp"
#include "keys/InputEncoding.hpp"

namespace zep {

// What the bytes at the front of the input stand for.
struct KeyMatch {
    enum class Kind {
        Complete,  // `length` bytes form one key, or a known sequence for no key (`key` empty)
        Partial,   // every byte so far could start a key: wait for more input or for quiet
        Invalid,   // `length` bytes cannot start any key and are dropped
        // `length` bytes begin a sequence or a control string too long to hold: they are
        // dropped, and the rest of it is skipped as it arrives
        LongSequence,
        LongString,
    };
    Kind kind = Kind::Invalid;
    std::size_t length = 0;
    Text key;
    // The content of a complete DCS string, between ESC P and ESC \ (a view into the bytes).
    std::optional<std::string_view> deviceReply;
};

// Matches the key at the front of `bytes` (not empty) against what xterm-compatible terminals,
// tmux/screen, rxvt and the Linux console send. A line feed comes out as 10 (Ctrl+J). Bytes
// above 0x7f are typed text in `encoding`.
KeyMatch matchKey(std::string_view bytes, InputEncoding encoding);

// The key a cut sequence stands for once the input has gone quiet: a lone Escape is the Escape
// key, Escape and a letter is Alt with it, Escape and another byte that may begin a longer
// sequence is Escape (the byte comes next, as a key of its own), and Escape before any of
// these is their Alt form; anything else is dropped.
KeyMatch resolveCutSequence(std::string_view bytes);

// Longest sequence kept while waiting for its end; longer ones are garbage and skipped.
inline constexpr std::size_t kMaxSequenceLength = 64;

}  // namespace zep
