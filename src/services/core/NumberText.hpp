#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Single.hpp"

namespace zep {

// The text of a number as the game writes it on the screen and into the record file: a sign
// position ("-" or a space), the digits (plain or exponent form), one trailing space.
class NumberText {
public:
    explicit NumberText(Single value);
    explicit NumberText(std::int32_t value);
    // A double would silently pick one of the two forms; the caller must say which it means.
    explicit NumberText(double) = delete;

    [[nodiscard]] const std::string& text() const noexcept { return text_; }
    // Implicit on purpose: a number text is written wherever a text is.
    // NOLINTNEXTLINE(google-explicit-constructor)
    operator std::string_view() const noexcept { return text_; }

private:
    std::string text_;
};

}  // namespace zep
