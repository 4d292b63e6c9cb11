#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "core/Text.hpp"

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
    // The bytes are the terminal's answer to primary device attributes: no more answers come.
    bool deviceAttributes = false;

    static KeyMatch complete(std::size_t length, Text key = {}) {
        return {Kind::Complete, length, std::move(key), std::nullopt, false};
    }
    static KeyMatch partial() { return {Kind::Partial, 0, {}, std::nullopt, false}; }
    static KeyMatch invalid(std::size_t length) {
        return {Kind::Invalid, length, {}, std::nullopt, false};
    }
};

}  // namespace zep
