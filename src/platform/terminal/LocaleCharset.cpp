#include "terminal/LocaleCharset.hpp"

#include <langinfo.h>

#include <clocale>

namespace zep {
namespace {

char lowered(char c) noexcept {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Whether `name` is `wanted` (lower case, without '-' and '_') when case, '-' and '_' are
// left aside, as character set names are written in many ways ("UTF-8", "utf8", "ISO8859-1").
bool namesCharset(std::string_view name, std::string_view wanted) noexcept {
    for (const char c : name) {
        if (c == '-' || c == '_') continue;
        if (wanted.empty() || lowered(c) != wanted.front()) return false;
        wanted.remove_prefix(1);
    }
    return wanted.empty();
}

}  // namespace

std::string charsetOfLocale() {
    // A locale object of its own, freed at once, leaves the program's locale alone and takes
    // its table (a hundred kilobytes or more) back out of memory.
    const locale_t environment = newlocale(LC_CTYPE_MASK, "", locale_t{});
    if (environment == locale_t{}) return {};
    std::string charset = nl_langinfo_l(CODESET, environment);
    freelocale(environment);
    return charset;
}

bool isUtf8Charset(std::string_view name) noexcept {
    return namesCharset(name, "utf8");
}

InputEncoding inputEncodingOfCharset(std::string_view name) noexcept {
    if (isUtf8Charset(name)) return InputEncoding::Utf8;
    if (namesCharset(name, "iso88591")) return InputEncoding::Latin1;
    if (namesCharset(name, "iso885915")) return InputEncoding::Latin9;
    return InputEncoding::Ascii;
}

}  // namespace zep
