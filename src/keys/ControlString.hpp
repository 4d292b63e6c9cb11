#pragma once

#include <cstddef>
#include <string_view>

#include "keys/KeyMatch.hpp"

namespace zep {

// Control strings: DCS (ESC P), OSC (ESC ]), APC (ESC _), PM (ESC ^) and SOS (ESC X), each
// ended by ST (ESC \) or BEL (which xterm takes for OSC alone; no reply holds one), and cut
// short by CAN or SUB. Terminals send them as replies (the cursor style, colours); they are
// never keys.

// Whether `bytes`, which begin with Escape and one more byte, start a control string. ESC P
// and ESC X are Alt+P and Alt+X unless a parameter or intermediate byte follows, as in every
// reply; so `bytes` of two such bytes alone are not decided yet.
bool startsControlString(std::string_view bytes) noexcept;

// Matches the control string at the front of `bytes` (for which `startsControlString` holds):
// complete once ended, with the content of a DCS string as its reply; dropped up to an Escape
// that cuts it; a string longer than any reply is dropped and the rest of it skipped.
KeyMatch matchControlString(std::string_view bytes);

// Longest control string held while waiting for its end.
inline constexpr std::size_t kMaxControlStringLength = 4096;

}  // namespace zep
