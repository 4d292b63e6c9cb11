#pragma once

#include <string>

namespace zep {

// A text: bytes shown as code page 437 glyphs. Key texts are texts too; an extended key is
// the byte 0 followed by the key's scan code.
using Text = std::string;

}  // namespace zep
