#include "terminal/CursorStyleReply.hpp"

#include "terminal/Sequences.hpp"

namespace zep {
namespace {

constexpr std::string_view kValid = "1$r";
constexpr std::string_view kInvalid = "0$r";
constexpr std::string_view kSetting = sequences::kCursorStyleFinal;
constexpr std::size_t kMaxDigits = 2;

// The setting comes back as it would be sent: the number (none for 0), a space and the 'q'.
std::optional<int> styleOfSetting(std::string_view setting) noexcept {
    if (!setting.ends_with(kSetting)) return std::nullopt;
    setting.remove_suffix(kSetting.size());
    if (setting.size() > kMaxDigits) return std::nullopt;
    int value = 0;
    for (const char c : setting) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::optional<CursorStyleReply> readCursorStyleReply(std::string_view content) noexcept {
    if (content.starts_with(kInvalid)) return CursorStyleReply{};
    if (!content.starts_with(kValid)) return std::nullopt;
    return CursorStyleReply{styleOfSetting(content.substr(kValid.size()))};
}

}  // namespace zep
