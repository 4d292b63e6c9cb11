#pragma once

#include <string>
#include <string_view>

#include "keydecoder/InputEncoding.hpp"

namespace zep {

// The character set of the locale that LC_CTYPE takes from the environment, as
// nl_langinfo(CODESET) names it; empty when the environment names a locale that is not there.
// The program's own locale is left as it was.
std::string charsetOfLocale();

// Whether a character set name is UTF-8 (case, '-' and '_' aside).
bool isUtf8Charset(std::string_view name) noexcept;

// How typed text arrives in a character set: UTF-8, ISO-8859-1 and ISO-8859-15 as such; in any
// other set a byte above 0x7f cannot be told for a character, as in ASCII.
InputEncoding inputEncodingOfCharset(std::string_view name) noexcept;

}  // namespace zep
