#pragma once

#include <cstddef>
#include <string_view>

#include "keydecoder/InputEncoding.hpp"
#include "keydecoder/KeyMatch.hpp"

namespace zep {

// Control strings: DCS (ESC P), OSC (ESC ]), APC (ESC _), PM (ESC ^) and SOS (ESC X), each
// ended by ST (ESC \) or BEL (which xterm takes for OSC alone; no reply holds one), and cut
// short by CAN or SUB. Terminals send them as replies (the cursor style, colours); they are
// never keys. A terminal set to 8-bit controls sends the opener and ST as one C1 byte each
// (0x90 for DCS, 0x9c for ST), or in UTF-8 as the two bytes that encode it (0xc2 0x90); either
// end closes a string of either form.

// Whether `bytes`, which begin with Escape and one more byte, or with a C1 opener (in `encoding`),
// start a control string. ESC P and ESC X are Alt+P and Alt+X unless a parameter or
// intermediate byte follows, as in every reply; so `bytes` of two such bytes alone are not
// decided yet.
bool startsControlString(std::string_view bytes, InputEncoding encoding) noexcept;

// Whether `bytes` are a lone C1 opener in UTF-8, which the next byte decides: a control string
// before what a reply begins with, else a stray byte of broken text.
bool awaitsControlStringStart(std::string_view bytes, InputEncoding encoding) noexcept;

// Matches the control string at the front of `bytes` (for which `startsControlString` holds):
// complete once ended, with the content of a DCS string as its reply; dropped up to an Escape
// that cuts it; a string longer than any reply is dropped and the rest of it skipped.
KeyMatch matchControlString(std::string_view bytes);

// Whether the unfinished `bytes` may still become a DCS string, the form of every reply the
// program asks for: a lone Escape, ESC P, a DCS string not yet ended, or their C1 forms.
bool mayBecomeDeviceReply(std::string_view bytes, InputEncoding encoding) noexcept;

// Longest control string held while waiting for its end.
inline constexpr std::size_t kMaxControlStringLength = 4096;

}  // namespace zep
