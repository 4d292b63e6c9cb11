#pragma once

#include <cstddef>
#include <string_view>

#include "core/Text.hpp"

namespace zep {

// What the bytes at the front of the input stand for.
struct KeyMatch {
    enum class Kind {
        Complete,  // `length` bytes form one key, or a known sequence for no key (`key` empty)
        Partial,   // every byte so far could start a key: wait for more input or for quiet
        Invalid,   // `length` bytes cannot start any key and are dropped
    };
    Kind kind = Kind::Invalid;
    std::size_t length = 0;
    Text key;
};

// Matches the key at the front of `bytes` (not empty) against what xterm-compatible terminals,
// tmux/screen, rxvt and the Linux console send. A line feed comes out as 10 (Ctrl+J).
KeyMatch matchKey(std::string_view bytes);

// The key a cut sequence stands for once the input has gone quiet: a lone Escape is the Escape
// key, Escape and "O" is Alt+O, anything else is dropped. Covers all of `bytes`.
KeyMatch resolveCutSequence(std::string_view bytes);

// Longest sequence kept while waiting for its end; longer ones are garbage and dropped.
inline constexpr std::size_t kMaxSequenceLength = 64;

}  // namespace zep
