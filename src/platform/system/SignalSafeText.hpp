#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace zep {

// A fixed buffer of text that a signal handler can fill: no allocation, no locks. What does not
// fit is dropped. Also usable in constant expressions, for sequences built at compile time.
template <std::size_t Capacity>
class SignalSafeText {
public:
    constexpr void append(std::string_view text) noexcept {
        for (const char c : text) {
            if (size_ < data_.size()) data_[size_++] = c;
        }
    }
    [[nodiscard]] constexpr std::string_view view() const noexcept { return {data_.data(), size_}; }

private:
    std::array<char, Capacity> data_{};
    std::size_t size_ = 0;
};

// Appends the decimal digits of `value` (with a minus sign below zero) to a std::string or a
// SignalSafeText alike, without allocating.
template <class Text>
constexpr void appendDecimal(Text& out, int value) noexcept(noexcept(out.append("0"))) {
    std::array<char, 12> digits{};
    std::size_t first = digits.size();
    const bool negative = value < 0;
    // Unsigned, so that the most negative int has a magnitude too.
    unsigned magnitude =
        negative ? 0U - static_cast<unsigned>(value) : static_cast<unsigned>(value);
    do {
        digits[--first] = static_cast<char>('0' + magnitude % 10U);
        magnitude /= 10U;
    } while (magnitude > 0U);
    if (negative) digits[--first] = '-';
    out.append(std::string_view(digits.data() + first, digits.size() - first));
}

}  // namespace zep
