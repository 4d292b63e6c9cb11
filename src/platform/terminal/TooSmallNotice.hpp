#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "screen/Screen.hpp"

namespace zep {

// Row 25 shows only the key labels: a window of 24 rows is enough to play.
inline constexpr int kMinimumWindowRows = kScreenRows - 1;

// The words of `text` in lines of at most `width` characters, broken between words (a word
// longer than a line is broken where the line ends). Runs of spaces count as one.
std::vector<std::string> wrapWords(std::string_view text, int width);

// A message alone on a window cleared in its default colours: broken between words and
// centred, with the cursor hidden; what does not fit below is cut. Autowrap stays off: every
// line fits.
std::string centredNotice(std::string_view message, int columns, int rows);

// What a window too small for the game shows: the plain-words message, broken between words
// and centred, on a window cleared in its default colours, with the cursor hidden. Autowrap
// stays off: every line fits.
std::string tooSmallNotice(int columns, int rows);

}  // namespace zep
