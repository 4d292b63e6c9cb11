#pragma once

#include <string_view>

namespace zep {

// The answer to primary device attributes (DA1), ESC [ ? Ps ; ... c, which practically every
// terminal and multiplexer gives. Asked after another query, it tells that no more answers
// are coming; it is never a key.

// Whether a control sequence with these parameter bytes and this final byte is that answer.
bool isDeviceAttributesAnswer(std::string_view parameters, char final) noexcept;

// Whether the unfinished `bytes` may still become that answer: ESC [, ESC [ ? and the digits
// and separators after it.
bool mayBecomeDeviceAttributes(std::string_view bytes) noexcept;

}  // namespace zep
