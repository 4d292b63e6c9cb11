#include "recordfile/RecordFormat.hpp"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <system_error>
#include <utility>

#include "core/ProgramError.hpp"

namespace zep {

namespace {

constexpr char kSpace = ' ';
constexpr char kTab = '\t';
constexpr char kLineFeed = '\n';
constexpr char kReturn = '\r';
constexpr char kComma = ',';
constexpr char kQuote = '"';
constexpr char kNul = '\0';
constexpr char kEndOfFile = '\x1A';

constexpr const char* kWhere = "reading the record file";

// How a field ended, which decides what the reader consumes after it.
enum class FieldEnd { Comma, Return, Other };

// The bytes of the file as the reader sees them, taken from the source as they are needed: they
// end at the first byte 26, or after the most the reader looks at.
class RecordReader {
public:
    explicit RecordReader(RecordSource& source) : source_(source) {}

    Text textField() {
        skipSpaces();
        if (atEnd()) throw ProgramError(error::InputPastEnd, kWhere);
        Text field;
        if (peek() == kQuote) {
            advance();
            field = quotedContent();
            endField(FieldEnd::Other);
        } else {
            field = collectUnquoted();
            trimName(field);
        }
        return field;
    }

    std::string numberField() {
        skipSpaces();
        if (atEnd()) throw ProgramError(error::InputPastEnd, kWhere);
        std::string field;
        while (!atEnd()) {
            const char c = peek();
            if (c == kSpace || c == kComma) break;
            if (c == kReturn && !followsLineFeed()) break;
            advance();
            if (c != kNul && c != kReturn) field.push_back(c);
        }
        // Nothing is read after the score, so its field end does not matter.
        return field;
    }

private:
    bool atEnd() {
        while (!ended_ && pos_ == chunk_.size()) {
            chunk_ = source_.more();
            pos_ = 0;
            ended_ = chunk_.empty();
        }
        if (!ended_ && (consumed_ == kLongestRecordRead || chunk_[pos_] == kEndOfFile)) {
            ended_ = true;
        }
        return ended_;
    }
    // The byte at the reading position, once atEnd() has said that there is one.
    [[nodiscard]] char peek() const { return chunk_[pos_]; }
    void advance() {
        previous_ = chunk_[pos_];
        ++pos_;
        ++consumed_;
    }
    [[nodiscard]] bool followsLineFeed() const { return previous_ == kLineFeed; }

    void skipSpaces() {
        while (!atEnd() && peek() == kSpace)
            advance();
    }

    Text quotedContent() {
        Text field;
        while (!atEnd() && peek() != kQuote) {
            if (peek() != kNul) field.push_back(peek());
            advance();
        }
        if (!atEnd()) advance();  // the closing quote
        return field;
    }

    Text collectUnquoted() {
        Text field;
        while (!atEnd()) {
            const char c = peek();
            if (c == kComma) return ended(field, FieldEnd::Comma);
            if (c == kReturn && !followsLineFeed()) return ended(field, FieldEnd::Return);
            advance();
            if (c != kLineFeed && c != kNul && c != kReturn) field.push_back(c);
        }
        endField(FieldEnd::Other);
        return field;
    }

    Text ended(Text& field, FieldEnd end) {
        endField(end);
        return std::move(field);
    }

    void endField(FieldEnd end) {
        if (end == FieldEnd::Other) {
            skipSpaces();
            if (atEnd()) return;
            if (peek() == kComma) {
                advance();
                return;
            }
            if (peek() != kReturn) return;
        } else if (end == FieldEnd::Comma) {
            advance();
            return;
        }
        advance();  // the carriage return, and a line feed right after it
        if (!atEnd() && peek() == kLineFeed) advance();
    }

    // Leading spaces and tabs go, trailing spaces go; trailing tabs stay.
    static void trimName(Text& field) {
        const auto first = field.find_first_not_of(" \t");
        if (first == Text::npos) {
            field.clear();
            return;
        }
        field.erase(0, first);
        field.erase(field.find_last_not_of(kSpace) + 1);
    }

    RecordSource& source_;
    std::string_view chunk_;
    std::size_t pos_ = 0;  // in chunk_
    std::size_t consumed_ = 0;
    char previous_ = kNul;
    bool ended_ = false;
};

// All the bytes at once.
class WholeBytes final : public RecordSource {
public:
    explicit WholeBytes(std::string_view bytes) : bytes_(bytes) {}
    std::string_view more() override { return std::exchange(bytes_, std::string_view()); }

private:
    std::string_view bytes_;
};

// A decimal number taken apart: value = 0.digits x 10^scale, digits without leading or trailing
// zeros (empty for zero).
struct Decimal {
    bool negative = false;
    std::string digits;
    std::int64_t scale = 0;
};

// Exponents beyond any that a double can reach saturate here, so that no text overflows them.
constexpr std::int64_t kExponentCap = 1'000'000'000'000;
constexpr std::int64_t kBeyondDouble = 400;  // 0.1 x 10^400 is above the largest double
constexpr std::int64_t kBelowDouble = -400;  // 0.9 x 10^-400 is below the smallest one

// Doubles from here up round to infinity in single precision: the largest single plus half
// its last unit.
constexpr double kSingleInfinityFrom = 0x1.ffffffp127;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isBlank(char c) {
    return c == kSpace || c == kTab || c == kLineFeed || c == kReturn;
}

std::string withoutBlanks(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (!isBlank(c)) out.push_back(c);
    }
    return out;
}

// Passes over a sign at text[i], if there is one; whether it is a minus.
bool readSign(std::string_view text, std::size_t& i) {
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) return text[i++] == '-';
    return false;
}

// Reads the digits of an exponent, saturating far beyond the double range.
std::int64_t exponentOf(std::string_view text, std::size_t& i) {
    const bool negative = readSign(text, i);
    std::int64_t value = 0;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        if (value < kExponentCap) value = value * 10 + (text[i] - '0');
    }
    return negative ? -value : value;
}

bool isExponentLetter(char c) {
    return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}

// Where the point stands among the digits that `readDigits` kept.
struct PointPlace {
    bool anyDigit = false;
    std::int64_t beforePoint = 0;  // significant digits before the point, for the scale
    std::int64_t leadingZerosAfterPoint = 0;
};

// Reads digits with at most one point from text[i] on, keeping the significant ones (leading
// zeros dropped) in `digits`; stops at the first character that cannot continue them.
PointPlace readDigits(std::string_view text, std::size_t& i, std::string& digits) {
    PointPlace place;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '.' && !point) {
            point = true;
        } else if (isDigit(c)) {
            place.anyDigit = true;
            if (digits.empty() && c == '0') {
                if (point) ++place.leadingZerosAfterPoint;
                continue;
            }
            digits.push_back(c);
            if (!point) ++place.beforePoint;
        } else {
            break;
        }
    }
    return place;
}

// Reads an E or D exponent at text[i]; none is 0. A letter without exponent digits ends the
// number before it.
std::int64_t readExponent(std::string_view text, std::size_t& i) {
    if (i >= text.size() || !isExponentLetter(text[i])) return 0;
    std::size_t j = i + 1;
    if (j < text.size() && (text[j] == '+' || text[j] == '-')) ++j;
    if (j >= text.size() || !isDigit(text[j])) return 0;
    ++i;
    return exponentOf(text, i);
}

// Parses sign, digits with at most one point and an optional E or D exponent; stops at the
// first character that cannot continue the number. No number at the start gives zero.
Decimal decimalOf(std::string_view text) {
    Decimal d;
    std::size_t i = 0;
    d.negative = readSign(text, i);
    const PointPlace place = readDigits(text, i, d.digits);
    if (!place.anyDigit) return Decimal{};
    const std::int64_t exponent = readExponent(text, i);
    d.digits.erase(d.digits.find_last_not_of('0') + 1);
    d.scale =
        exponent + (place.beforePoint > 0 ? place.beforePoint : -place.leadingZerosAfterPoint);
    return d;
}

[[noreturn]] void overflow() {
    throw ProgramError(error::Overflow, kWhere);
}

double nearestDouble(const Decimal& d) {
    if (d.digits.empty() || d.scale < kBelowDouble) return 0.0;
    if (d.scale > kBeyondDouble) overflow();
    const std::string text = "0." + d.digits + "e" + std::to_string(d.scale);
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        if (d.scale > 0) overflow();
        value = 0.0;  // below the smallest double
    }
    return value;
}

// A score: blanks anywhere are ignored, the nearest double is then rounded to single.
Single scoreOf(std::string_view field) {
    const Decimal d = decimalOf(withoutBlanks(field));
    const double magnitude = nearestDouble(d);
    // Within double range but beyond the game's single precision: as much an overflow.
    if (magnitude >= kSingleInfinityFrom) overflow();
    return Single(d.negative ? -magnitude : magnitude);
}

}  // namespace

RecordEntry parseRecord(std::string_view bytes) {
    WholeBytes source(bytes);
    return parseRecord(source);
}

RecordEntry parseRecord(RecordSource& source) {
    RecordReader reader(source);
    RecordEntry entry;
    entry.holderName = reader.textField();
    entry.bestScore = scoreOf(reader.numberField());
    return entry;
}

std::string recordBytes(std::string_view holderName, const NumberText& bestScore) {
    const std::string_view score = bestScore;
    std::string bytes;
    bytes.reserve(holderName.size() + score.size() + 4);
    bytes.append(holderName).append("\r\n").append(score).append("\r\n");
    return bytes;
}

}  // namespace zep
