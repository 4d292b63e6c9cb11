#include "terminal/LocaleCharset.hpp"

#include <langinfo.h>

#include <array>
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
    // NOLINTBEGIN(concurrency-mt-unsafe): called at start, before any other thread runs
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    const std::string previous = current != nullptr ? current : "C";
    std::string charset;
    if (std::setlocale(LC_CTYPE, "") != nullptr) charset = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, previous.c_str());
    // NOLINTEND(concurrency-mt-unsafe)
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
