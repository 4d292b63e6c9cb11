#include "core/NumberText.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace zep {

namespace {

constexpr int kKeptDigits = 7;
constexpr int kExpansionDigits = 16;
// Whole numbers below this are within 128 bits: 2^128, above the largest single value.
constexpr double kWholeLimit = 0x1p128;
// 2^128 has 39 decimal digits.
constexpr int kWholeDigits = 39;

// The significant digits of a magnitude, most significant first, with the power of ten of the
// first one: value ~ d0.d1d2... x 10^leadExponent.
struct Digits {
    std::array<char, kExpansionDigits> d{};
    int count = 0;
    int leadExponent = 0;
};

// Adds one to the digit at `last`, carrying through nines; a carry out of the first digit makes
// it a 1 of the next power of ten.
void addOneAt(Digits& digits, int last) {
    int i = last;
    for (; i >= 0 && digits.d[static_cast<std::size_t>(i)] == '9'; --i)
        digits.d[static_cast<std::size_t>(i)] = '0';
    if (i >= 0) {
        ++digits.d[static_cast<std::size_t>(i)];
    } else {
        digits.d[0] = '1';
        ++digits.leadExponent;
    }
}

// A whole number below 2^128 in four 32-bit limbs, most significant first (a width every
// target has), divided by ten in place; gives the remainder.
std::uint32_t divideByTen(std::array<std::uint32_t, 4>& limbs) {
    std::uint64_t rest = 0;
    for (std::uint32_t& limb : limbs) {
        const std::uint64_t current = (rest << 32U) | limb;
        limb = static_cast<std::uint32_t>(current / 10);
        rest = current % 10;
    }
    return static_cast<std::uint32_t>(rest);
}

// Every digit of a whole magnitude below 2^128, which holds every whole single-precision value:
// exact, and without the general conversion's tables. Beyond 64 bits the two halves are exact:
// a double's bits below 2^64 fit a double again.
int digitsOfWhole(double magnitude, std::array<char, kWholeDigits>& out) {
    constexpr double kTwoTo64 = 0x1p64;
    if (magnitude < kTwoTo64) {
        const auto result = std::to_chars(out.data(), out.data() + out.size(),
                                          static_cast<std::uint64_t>(magnitude));
        return static_cast<int>(result.ptr - out.data());
    }
    const double upper = std::floor(magnitude / kTwoTo64);
    const auto high = static_cast<std::uint64_t>(upper);
    const auto low = static_cast<std::uint64_t>(magnitude - upper * kTwoTo64);
    std::array<std::uint32_t, 4> limbs = {
        static_cast<std::uint32_t>(high >> 32U), static_cast<std::uint32_t>(high),
        static_cast<std::uint32_t>(low >> 32U), static_cast<std::uint32_t>(low)};
    std::array<char, kWholeDigits> reversed{};
    int length = 0;
    do {
        reversed[static_cast<std::size_t>(length++)] = static_cast<char>('0' + divideByTen(limbs));
    } while (limbs != std::array<std::uint32_t, 4>{});
    for (int i = 0; i < length; ++i)
        out[static_cast<std::size_t>(i)] = reversed[static_cast<std::size_t>(length - 1 - i)];
    return length;
}

// Whether the digits after the first 16 round those up: above half, or exactly half with the
// 16th digit odd (to nearest, ties to even, as the general conversion rounds).
bool roundsUpAtExpansion(const std::array<char, kWholeDigits>& all, int length) {
    const auto at = [&all](int i) { return all[static_cast<std::size_t>(i)]; };
    if (length <= kExpansionDigits || at(kExpansionDigits) < '5') return false;
    if (at(kExpansionDigits) > '5') return true;
    for (int i = kExpansionDigits + 1; i < length; ++i)
        if (at(i) != '0') return true;
    return (at(kExpansionDigits - 1) - '0') % 2 == 1;
}

// Whole numbers (every score, and every single-precision value from 2^24 on) take their digits
// straight from the integer, without the general (and several times slower) conversion.
Digits expansionOfWhole(double magnitude) {
    std::array<char, kWholeDigits> all{};
    const int length = digitsOfWhole(magnitude, all);
    Digits digits;
    digits.d.fill('0');
    for (int i = 0; i < length && i < kExpansionDigits; ++i)
        digits.d[static_cast<std::size_t>(i)] = all[static_cast<std::size_t>(i)];
    digits.count = kExpansionDigits;
    digits.leadExponent = length - 1;
    if (roundsUpAtExpansion(all, length)) addOneAt(digits, kExpansionDigits - 1);
    return digits;
}

// The decimal expansion to 16 significant digits, rounded; to_chars is exact and ignores the
// locale, so the digits do not depend on the C library's printf.
Digits expansionOf(double magnitude) {
    if (magnitude < kWholeLimit && magnitude == std::floor(magnitude)) {
        return expansionOfWhole(magnitude);
    }
    std::array<char, 32> buf{};
    const auto result = std::to_chars(buf.data(), buf.data() + buf.size(), magnitude,
                                      std::chars_format::scientific, kExpansionDigits - 1);
    // The text is "d.ddddddddddddddde[+-]xx".
    Digits digits;
    digits.count = kExpansionDigits;
    digits.d[0] = buf[0];
    for (std::size_t i = 1; i < kExpansionDigits; ++i)
        digits.d[i] = buf[i + 1];
    const char* exponent = buf.data() + kExpansionDigits + 2;
    if (*exponent == '+') ++exponent;
    (void)std::from_chars(exponent, result.ptr, digits.leadExponent);
    return digits;
}

// Keeps seven digits, rounding on the eighth alone (so ties go away from zero), and drops the
// trailing zeros.
void roundToKept(Digits& digits) {
    const bool up = digits.d[kKeptDigits] >= '5';
    digits.count = kKeptDigits;
    if (up) addOneAt(digits, kKeptDigits - 1);
    while (digits.count > 1 && digits.d[static_cast<std::size_t>(digits.count - 1)] == '0') {
        --digits.count;
    }
}

// The characters of one number text; the longest is "-1.234567E-45 ".
class TextBuffer {
public:
    void put(char c) { chars_[static_cast<std::size_t>(length_++)] = c; }
    void put(char c, int times) {
        for (int i = 0; i < times; ++i)
            put(c);
    }
    void put(const Digits& digits, int from, int to) {
        for (int i = from; i < to; ++i)
            put(digits.d[static_cast<std::size_t>(i)]);
    }
    [[nodiscard]] std::string text() const {
        return {chars_.data(), static_cast<std::size_t>(length_)};
    }

private:
    std::array<char, 32> chars_{};
    int length_ = 0;
};

void putPlain(TextBuffer& out, const Digits& digits) {
    const int n = digits.count;
    const int p = digits.leadExponent + 1;  // digits before the decimal point
    if (p >= n) {
        out.put(digits, 0, n);
        out.put('0', p - n);
    } else if (p > 0) {
        out.put(digits, 0, p);
        out.put('.');
        out.put(digits, p, n);
    } else {
        out.put('.');
        out.put('0', -p);
        out.put(digits, 0, n);
    }
}

void putExponent(TextBuffer& out, const Digits& digits) {
    out.put(digits, 0, 1);
    if (digits.count > 1) {
        out.put('.');
        out.put(digits, 1, digits.count);
    }
    out.put('E');
    const int x = digits.leadExponent;
    out.put(x < 0 ? '-' : '+');
    // Single-precision exponents never exceed two digits.
    const int magnitude = x < 0 ? -x : x;
    out.put(static_cast<char>('0' + magnitude / 10));
    out.put(static_cast<char>('0' + magnitude % 10));
}

void putMagnitude(TextBuffer& out, double magnitude) {
    Digits digits = expansionOf(magnitude);
    roundToKept(digits);
    // e is the power of ten of the last kept digit; plain form while it and the digit count
    // fit the seven places either side of the point.
    const int e = digits.leadExponent - digits.count + 1;
    if (e >= -kKeptDigits && e <= kKeptDigits && e + digits.count <= kKeptDigits) {
        putPlain(out, digits);
    } else {
        putExponent(out, digits);
    }
}

}  // namespace

NumberText::NumberText(Single value) {
    const double v = value;
    TextBuffer out;
    if (std::isnan(v)) {
        text_ = " NAN ";
        return;
    }
    // A negative zero has a space in the sign position like any zero.
    out.put(v < 0.0 ? '-' : ' ');
    if (v == 0.0) {
        out.put('0');
    } else if (std::isinf(v)) {
        out.put('I');
        out.put('N');
        out.put('F');
    } else {
        putMagnitude(out, std::fabs(v));
    }
    out.put(' ');
    text_ = out.text();
}

NumberText::NumberText(std::int32_t value) {
    // Widened first so that the magnitude of the most negative value exists.
    const std::int64_t wide = value;
    const std::int64_t magnitude = wide < 0 ? -wide : wide;
    std::array<char, 16> buf{};
    buf[0] = value < 0 ? '-' : ' ';
    const auto result = std::to_chars(buf.data() + 1, buf.data() + buf.size() - 1, magnitude);
    *result.ptr = ' ';
    text_.assign(buf.data(), result.ptr + 1);
}

}  // namespace zep
