/*
 * Checks both directions of the record format: parseRecord, which turns a file's bytes into a
 * holder name and a score, and recordBytes, which builds such bytes. Tables of inputs drive the
 * parser, two with the name and score expected and one with the number of the ProgramError raised.
 * Sources that hand out bytes piece by piece and count them show how far the parser reads, on a
 * short record and on a name that has no end. The last tests parse what recordBytes wrote, so the
 * two sides must agree.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/ProgramError.hpp"
#include "recordfile/RecordFormat.hpp"

namespace zep {
namespace {

using namespace std::string_literals;

struct ReadCase {
    const char* label;
    // A std::string, since a case may hold NUL bytes; such a literal needs the s suffix, or it
    // would be cut at its first NUL.
    std::string bytes;
    std::string name;
    // Narrowed to float before the comparison, so the value here must round to the single that is
    // expected.
    double score;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.label;
}

class ParseRecord : public testing::TestWithParam<ReadCase> {};

// A file's bytes given to the reader in pieces of `piece` bytes, as a file is read; counts how
// far the reader asked.
class PieceSource final : public RecordSource {
public:
    // Keeps a view and no copy, so the bytes must outlive the source.
    PieceSource(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
    std::string_view more() override {
        // Once all bytes are given, substr at the very end yields an empty view, which marks the
        // end of the file. Since given_ grows by the size really returned, it cannot pass the end,
        // where substr would throw.
        const std::string_view next = bytes_.substr(given_, piece_);
        given_ += next.size();
        return next;
    }
    [[nodiscard]] std::size_t given() const { return given_; }

private:
    std::string_view bytes_;
    std::size_t piece_;
    std::size_t given_ = 0;
};

TEST_P(ParseRecord, ReadsTheNameAndTheScore) {
    const ReadCase& c = GetParam();
    const RecordEntry entry = parseRecord(c.bytes);
    EXPECT_EQ(entry.holderName, c.name);
    EXPECT_EQ(entry.bestScore.value(), static_cast<float>(c.score));
    // The same, however the bytes are split.
    for (const std::size_t piece : {1U, 2U, 3U}) {
        // A new source for each size, since a read uses one up. Pieces of one byte part every CR
        // from its LF; sizes 2 and 3 move the cuts elsewhere.
        PieceSource source(c.bytes, piece);
        const RecordEntry pieced = parseRecord(source);
        EXPECT_EQ(pieced.holderName, c.name) << piece;
        EXPECT_EQ(pieced.bestScore.value(), static_cast<float>(c.score)) << piece;
    }
}

// Where the name ends and what is cut from it. A CR ends an unquoted name, with or without LF, and
// so does a comma: "Jan, Novak" gives "Jan" and leaves " Novak" to be read as the score, which is
// 0. Tabs go before the name but stay after it, while spaces go on both sides. A quote counts just
// at the start of the name.
INSTANTIATE_TEST_SUITE_P(
    Lines, ParseRecord,
    testing::Values(ReadCase{"crlf", "Eva\r\n 250 \r\n", "Eva", 250},
                    ReadCase{"return alone", "Eva\r 250 \r", "Eva", 250},
                    ReadCase{"no final line end", "Eva\r\n 250 ", "Eva", 250},
                    ReadCase{"default record", "NIGHTJAR\r\n 100000 \r\n", "NIGHTJAR", 100000},
                    ReadCase{"empty name", "\r\n 250 \r\n", "", 250},
                    ReadCase{"spaces only", "    \r\n 250 \r\n", "", 250},
                    ReadCase{"spaces and tabs around", " \t Eva  \r\n 250 \r\n", "Eva", 250},
                    ReadCase{"trailing tab stays", "Eva\t\r\n 250 \r\n", "Eva\t", 250},
                    ReadCase{"inner quote", "Ev\"a\r\n 250 \r\n", "Ev\"a", 250},
                    ReadCase{"quoted", "\"Eva\"\r\n 250 \r\n", "Eva", 250},
                    ReadCase{"quoted keeps spaces, commas, lines", "\" E,v\r\na \"  \r\n 250 \r\n",
                             " E,v\r\na ", 250},
                    ReadCase{"quoted then comma", "\"Eva\", 250 \r\n", "Eva", 250},
                    ReadCase{"nul bytes dropped",
                             "E\0va\r\n 2\0"
                             "50 \r\n"s,
                             "Eva", 250},
                    ReadCase{"line feed then return inside the name", "Ev\n\ra\r\n 250 \r\n", "Eva",
                             250},
                    ReadCase{"comma in name", "Jan, Novak\r\n 250 \r\n", "Jan", 0},
                    ReadCase{"comma before digits", "Agent,007\r\n 250 \r\n", "Agent", 7},
                    ReadCase{"text after the record", "Eva\r\n 250 \r\nrest\x1A", "Eva", 250},
                    ReadCase{"byte 26 after the score",
                             "Eva\r\n 250\x1A"
                             "9 \r\n",
                             "Eva", 250}));

// How the score's text becomes a number. Reading stops at the first byte that does not fit and
// keeps what came before, so 250xyz gives 250 and abc gives 0. E and d both start an exponent:
// 000.0025e5 is 0.0025 times 100000, or 250. A value too small for a double gives 0 without an
// error.
INSTANTIATE_TEST_SUITE_P(
    Scores, ParseRecord,
    testing::Values(
        ReadCase{"not a number", "Eva\r\nabc\r\n", "Eva", 0},
        ReadCase{"digits then letters", "Eva\r\n250xyz\r\n", "Eva", 250},
        ReadCase{"E exponent", "Eva\r\n2.5E2\r\n", "Eva", 250},
        ReadCase{"d exponent", "Eva\r\n2.5d2\r\n", "Eva", 250},
        ReadCase{"signed exponent", "Eva\r\n25000e-2\r\n", "Eva", 250},
        ReadCase{"letter without exponent digits", "Eva\r\n250E+\r\n", "Eva", 250},
        ReadCase{"sign and point", "Eva\r\n-.5\r\n", "Eva", -0.5},
        ReadCase{"plus sign", "Eva\r\n+250\r\n", "Eva", 250},
        ReadCase{"second point ends it", "Eva\r\n2.5.5\r\n", "Eva", 2.5},
        ReadCase{"leading zeros", "Eva\r\n000.0025e5\r\n", "Eva", 250},
        ReadCase{"tab and line feed inside", "Eva\r\n2\t5\n0\r\n", "Eva", 250},
        ReadCase{"exponent form of the writer", "Eva\r\n 1.234568E+07 \r\n", "Eva", 12345680},
        // Nearest double first (16777217), then a tie that goes to the even single.
        ReadCase{"rounded through double", "Eva\r\n16777217.0000000001\r\n", "Eva", 16777216},
        ReadCase{"below the smallest double", "Eva\r\n1E-400\r\n", "Eva", 0},
        ReadCase{"huge exponent of zero", "Eva\r\n0E99999999999999999999\r\n", "Eva", 0},
        ReadCase{"largest single", "Eva\r\n3.4028235E38\r\n", "Eva", 3.4028234663852886e38},
        ReadCase{"quote is an ordinary byte", "Eva\r\n\"250\r\n", "Eva", 0},
        ReadCase{"sign alone", "Eva\r\n-\r\n", "Eva", 0}));

struct FailCase {
    const char* label;
    std::string bytes;
    int number;
};

void PrintTo(const FailCase& c, std::ostream* os) {
    *os << c.label;
}

class ParseRecordFails : public testing::TestWithParam<FailCase> {};

TEST_P(ParseRecordFails, RaisesTheNumberedError) {
    const FailCase& c = GetParam();
    try {
        (void)parseRecord(c.bytes);
        // Without this, a case that raises nothing would pass, as no expectation would have run.
        ADD_FAILURE() << "no error";
    } catch (const ProgramError& e) {
        EXPECT_EQ(e.number(), c.number);
    }
}

// InputPastEnd means the bytes ran out before a score: a lone LF does not end the name, so "Eva\n
// 250 \n" is all name, and byte 26 counts as the end of the file. Overflow can come at either
// step: 1E400 is too large for a double, 1E300 just for a single, and 3.4028236E38 is past the
// midpoint between the largest single and 2^128, so it rounds to infinity.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseRecordFails,
    testing::Values(FailCase{"empty file", "", error::InputPastEnd},
                    FailCase{"spaces only", "   ", error::InputPastEnd},
                    FailCase{"name line only", "Eva\r\n", error::InputPastEnd},
                    FailCase{"line feeds alone", "Eva\n 250 \n", error::InputPastEnd},
                    FailCase{"unclosed quote", "\"Eva\r\n 250 \r\n", error::InputPastEnd},
                    FailCase{"byte 26 in the name",
                             "Ev\x1A"
                             "a\r\n 250 \r\n",
                             error::InputPastEnd},
                    FailCase{"byte 26 first",
                             "\x1A"
                             "Eva\r\n 250 \r\n",
                             error::InputPastEnd},
                    FailCase{"beyond double range", "Eva\r\n1E400\r\n", error::Overflow},
                    FailCase{"negative beyond double range", "Eva\r\n-1E400\r\n", error::Overflow},
                    FailCase{"huge exponent", "Eva\r\n1E99999999999999999999\r\n", error::Overflow},
                    FailCase{"beyond single range", "Eva\r\n1E300\r\n", error::Overflow},
                    FailCase{"rounds to single infinity", "Eva\r\n3.4028236E38\r\n",
                             error::Overflow}));

TEST(ParseRecordReach, NothingIsTakenAfterTheByteThatEndsTheScore) {
    const std::string bytes = "Eva\r\n 250 \r\n" + std::string(1000, 'x');
    PieceSource source(bytes, 1);
    EXPECT_EQ(parseRecord(source).bestScore.value(), 250.0F);
    // "250" starts at offset 6, so 10 bytes are taken: up to and including the space that ends the
    // score. Pieces of one byte make this count exact.
    EXPECT_EQ(source.given(), bytes.find("250") + 4);
}

// Bytes that never end, as a file of a first line without end would give.
class EndlessLine final : public RecordSource {
public:
    std::string_view more() override {
        given_ += line_.size();
        return line_;
    }
    [[nodiscard]] std::size_t given() const { return given_; }

private:
    std::string line_ = std::string(4096, 'x');
    std::size_t given_ = 0;
};

TEST(ParseRecordReach, TheReaderLooksAtNoMoreThanTheLongestRead) {
    const std::string score = "\r\n 250 \r\n";
    // The score text has nine bytes, so eight of them fit within the limit; the space that ends
    // the number is the seventh.
    const std::string longestName(kLongestRecordRead - 8, 'x');
    EXPECT_EQ(parseRecord(longestName + score).holderName, longestName);
    // A name line that fills the longest read leaves no score inside it.
    const std::string longer(kLongestRecordRead, 'x');
    EXPECT_THROW((void)parseRecord(longer + score), ProgramError);
    // Quotes do not lift the limit: the closing one lies beyond it.
    EXPECT_THROW((void)parseRecord("\"" + longer + "\"" + score), ProgramError);
    EndlessLine endless;
    EXPECT_THROW((void)parseRecord(endless), ProgramError);
    // The limit may be passed by part of a piece, as the source hands out 4096 bytes at a time.
    EXPECT_LE(endless.given(), kLongestRecordRead + 4096);
}

TEST(RecordBytes, WritesNameAndNumberTextOnTwoLines) {
    EXPECT_EQ(recordBytes("NIGHTJAR", NumberText(std::int32_t{100000})),
              "NIGHTJAR\r\n 100000 \r\n");
    // 8 for the name, 8 for the number with a space on each side, and 2 for each CR LF.
    EXPECT_EQ(recordBytes("NIGHTJAR", NumberText(std::int32_t{100000})).size(), 20U);
    EXPECT_EQ(recordBytes("", NumberText(Single(250.0))), "\r\n 250 \r\n");
    EXPECT_EQ(recordBytes("Jan, Novak", NumberText(Single(12345678.0))),
              "Jan, Novak\r\n 1.234568E+07 \r\n");
}

TEST(RecordBytes, ReadBackGiveTheSevenDigitScore) {
    const RecordEntry entry = parseRecord(recordBytes("Eva", NumberText(Single(12345678.0))));
    EXPECT_EQ(entry.holderName, "Eva");
    EXPECT_EQ(entry.bestScore.value(), 12345680.0F);
    // So a later 12345679 does not beat it.
    EXPECT_FALSE(Single(12345679.0) > entry.bestScore);
}

TEST(RecordBytes, LongNameStaysOnOneLineAndReadsBack) {
    const std::string name(255, 'x');
    const RecordEntry entry = parseRecord(recordBytes(name, NumberText(Single(500123.0))));
    EXPECT_EQ(entry.holderName, name);
    EXPECT_EQ(entry.bestScore.value(), 500123.0F);
}

}  // namespace
}  // namespace zep
