/*
 * Works out the value of a typed line: the first character that is not a space picks the quoted or
 * the plain rule, and nullopt means the line is refused.
 */
#include "lineinput/LineValue.hpp"

namespace zep {

namespace {

bool onlySpaces(std::string_view rest) {
    return rest.find_first_not_of(' ') == std::string_view::npos;
}

std::optional<Text> quotedValue(std::string_view afterQuote) {
    const auto close = afterQuote.find('"');
    // Without a closing quote the text runs to the end of the line, trailing spaces and commas
    // included.
    if (close == std::string_view::npos) return Text{afterQuote};
    if (!onlySpaces(afterQuote.substr(close + 1))) return std::nullopt;
    return Text{afterQuote.substr(0, close)};
}

std::optional<Text> plainValue(std::string_view text) {
    if (text.find(',') != std::string_view::npos) return std::nullopt;
    const auto last = text.find_last_not_of(' ');
    return Text{text.substr(0, last == std::string_view::npos ? 0 : last + 1)};
}

}  // namespace

std::optional<Text> lineValue(std::string_view line) {
    const auto first = line.find_first_not_of(' ');
    if (first == std::string_view::npos) return Text{};
    const std::string_view text = line.substr(first);
    if (text.front() == '"') return quotedValue(text.substr(1));
    return plainValue(text);
}

}  // namespace zep
