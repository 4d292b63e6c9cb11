#pragma once

#include <string_view>

#include "keydecoder/InputEncoding.hpp"
#include "keydecoder/KeyMatch.hpp"

namespace zep {

// Matches the typed character at the front of `bytes`, whose first byte is above 0x7f, in
// `encoding`: its code page 437 code, or for a Latin letter the code page lacks its base
// letter. Any other character, and any byte that is no character of the set, is the key a line
// editor beeps at, so that nothing typed is lost. A UTF-8 character still arriving is partial.
KeyMatch matchTypedText(std::string_view bytes, InputEncoding encoding);

}  // namespace zep
