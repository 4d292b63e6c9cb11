// The whole program, game after game, over fakes: the keys, the clock and the record file come
// from the input. Whatever they are, the program must not crash, must keep the screen's cursor
// and every write inside the 80x25 cells, must leave a record that reads back whenever it wrote
// one the format can carry, and must end once the input has ended.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/ProgramError.hpp"
#include "core/RandomGenerator.hpp"
#include "errors/ErrorTrap.hpp"
#include "fakes/FakeClock.hpp"
#include "fakes/RecordBytesStore.hpp"
#include "fakes/RecordingSpeaker.hpp"
#include "fakes/ScriptedKeyboard.hpp"
#include "game/GameServices.hpp"
#include "game/ProgramLoop.hpp"
#include "recordfile/RecordFormat.hpp"
#include "screen/Display.hpp"
#include "screen/Screen.hpp"

// Input layout:
//   byte 0  the clock: bits 0-2 pick the step of each reading, bits 3-5 the time of day it starts
//   byte 1  the record file: bits 0-1 none / the bytes that follow / the default / a low record;
//           bit 2 input redirected (the report waits for no key); bits 3-4 how many reads fail,
//           bits 5-6 how many writes fail
//   byte 2  the error numbers of those failures: low nibble for reads, high nibble for writes
//   then, for a record from the input, its length in one byte and its bytes
//   the rest are keys: 0 and a byte is the extended key of that scan code, except that 0 0 n
//   is n + 1 polls that find no key; any other byte is that character key.
namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "program fuzzer: %s\n", what);
    std::abort();
}

// Steps short enough for a calibration of up to 200 passes, and long enough to keep each run
// quick; a whole second counts no pass at all.
constexpr std::array<double, 8> kClockSteps = {0.05, 0.01, 0.005, 0.02, 0.1, 0.25, 1.0, 0.03};
// Midday, just before midnight (the calibration second crosses it), midnight, odd hundredths.
constexpr std::array<double, 8> kClockStarts = {43200.0, 86399.5,  0.0,    86399.97,
                                                3600.25, 86398.99, 59.999, 72000.01};
constexpr std::array<int, 16> kFileErrors = {53, 57, 61, 62, 67, 70, 71, 72,
                                             75, 76, 6,  5,  53, 70, 75, 57};

// Bytes past this are ignored, keeping a run to a few milliseconds: the line editor redraws its
// line for every key, and a shorter input reaches as far (three bytes are 256 polls of play).
constexpr std::size_t kLongestInput = 1024;

// The program may do this much work per key before it counts as going on without input: a game
// needs at least three keys and, with no key polled in play, ends within a few hundred steps.
constexpr long kWorkPerKey = 2000;

// Bounds every run by its input: the work the program does without reading a key is limited.
class WorkBudget {
public:
    explicit WorkBudget(std::size_t keys) : limit_(kWorkPerKey * static_cast<long>(keys + 1)) {}
    void spend() {
        if (++spent_ > limit_) fail("the program goes on without reading its input");
    }

private:
    long limit_;
    long spent_ = 0;
};

// Checks the screen after every operation: the cursor stays on the grid (column 81 is the
// pending wrap). A write outside the grid cannot pass unseen either: the screen's checked cell
// access throws, and the exception escapes the program as a crash.
class CheckingDisplay final : public zep::Display {
public:
    explicit CheckingDisplay(WorkBudget& budget) : budget_(budget) {}

    void present(const zep::Screen& screen) override {
        budget_.spend();
        const int row = screen.cursorRow();
        const int column = screen.cursorColumn();
        if (row < 1 || row > zep::kScreenRows || column < 1 || column > zep::kScreenColumns + 1) {
            fail("the cursor left the screen");
        }
    }
    void beep() override {}

private:
    WorkBudget& budget_;
};

class BudgetedClock final : public zep::fakes::FakeClock {
public:
    BudgetedClock(double start, double step, WorkBudget& budget)
        : FakeClock(start, step), budget_(budget) {}

    zep::Single secondsSinceMidnight() override {
        budget_.spend();
        return FakeClock::secondsSinceMidnight();
    }

private:
    WorkBudget& budget_;
};

// Names the record format stores as they are and reads back unchanged: no byte that ends or
// splits a field, none the reader drops, no blanks it trims, no opening quote.
bool formatCarries(std::string_view name) {
    if (name.find_first_of(std::string_view("\0\n\r,\x1a", 5)) != std::string_view::npos) {
        return false;
    }
    if (name.empty()) return true;
    return name.front() != '"' && name.front() != ' ' && name.front() != '\t' && name.back() != ' ';
}

// The record store the game sees, checking that what it writes reads back.
class CheckedRecords final : public zep::RecordStore {
public:
    explicit CheckedRecords(zep::fakes::RecordBytesStore& store) : store_(store) {}

    zep::RecordEntry readRecord() override {
        const bool toldToFail = !store_.readFailures.empty();
        try {
            return store_.readRecord();
        } catch (const zep::ProgramError& e) {
            const bool unreadable =
                e.number() == zep::error::InputPastEnd || e.number() == zep::error::Overflow;
            if (trusted_ && unreadable && !toldToFail)
                fail("a record the game wrote does not read back");
            throw;
        }
    }
    void writeRecord(std::string_view holderName, zep::Single bestScore) override {
        store_.writeRecord(holderName, bestScore);
        trusted_ = formatCarries(holderName);
        if (trusted_) expectReadsBack(holderName, static_cast<double>(bestScore));
    }
    void writeDefaultRecord() override {
        store_.writeDefaultRecord();
        trusted_ = true;
        expectReadsBack("NIGHTJAR", 100000.0);
    }

    // The bytes were written by the game from a name the format carries.
    [[nodiscard]] bool trusted() const { return trusted_; }

private:
    void expectReadsBack(std::string_view name, double score) const {
        zep::RecordEntry entry;
        try {
            entry = zep::parseRecord(*store_.bytes);
        } catch (const zep::ProgramError&) {
            fail("a record just written does not read back");
        }
        if (entry.holderName != name) fail("the holder's name reads back changed");
        // The score's text keeps 7 significant digits.
        const double back = static_cast<double>(entry.bestScore);
        if (std::fabs(back - score) > std::fabs(score) * 1e-6) fail("the score reads back changed");
    }

    zep::fakes::RecordBytesStore& store_;
    bool trusted_ = false;
};

// Takes bytes off the front of the input.
class InputReader {
public:
    explicit InputReader(std::string_view bytes) : bytes_(bytes) {}

    std::uint8_t byte() {
        if (bytes_.empty()) return 0;
        const auto b = static_cast<std::uint8_t>(bytes_.front());
        bytes_.remove_prefix(1);
        return b;
    }
    std::string_view take(std::size_t n) {
        const std::string_view part = bytes_.substr(0, n);
        bytes_.remove_prefix(part.size());
        return part;
    }
    [[nodiscard]] std::string_view rest() const { return bytes_; }

private:
    std::string_view bytes_;
};

void setUpRecords(zep::fakes::RecordBytesStore& store, InputReader& input, std::uint8_t flags) {
    const std::uint8_t errors = input.byte();
    switch (flags & 3U) {
        case 1: {
            const std::uint8_t length = input.byte();
            store.bytes = std::string(input.take(length));
            break;
        }
        case 2:
            store.bytes = std::string("NIGHTJAR\r\n 100000 \r\n");
            break;
        case 3:
            store.bytes = std::string("Eva\r\n 250 \r\n");
            break;
        default:
            break;
    }
    for (unsigned i = 0; i < ((flags >> 3U) & 3U); ++i)
        store.readFailures.push_back(kFileErrors.at(errors & 15U));
    for (unsigned i = 0; i < ((flags >> 5U) & 3U); ++i)
        store.writeFailures.push_back(kFileErrors.at(errors >> 4U));
}

// Returns the number of keys typed.
std::size_t typeKeys(zep::fakes::ScriptedKeyboard& keyboard, std::string_view bytes) {
    std::size_t keys = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i, ++keys) {
        if (bytes[i] != '\0') {
            keyboard.type(zep::Text(1, bytes[i]));
            continue;
        }
        const char scanCode = i + 1 < bytes.size() ? bytes[++i] : '\0';
        if (scanCode != '\0') {
            keyboard.type(zep::Text{'\0', scanCode});
            continue;
        }
        const int polls = i + 1 < bytes.size() ? static_cast<std::uint8_t>(bytes[++i]) : 0;
        keyboard.idle(polls + 1);
        keys += static_cast<std::size_t>(polls);
    }
    return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputReader input(
        std::string_view(reinterpret_cast<const char*>(data), std::min(size, kLongestInput)));
    const std::uint8_t clockChoice = input.byte();
    const std::uint8_t recordChoice = input.byte();

    zep::fakes::RecordBytesStore store;
    setUpRecords(store, input, recordChoice);
    zep::fakes::ScriptedKeyboard keyboard;
    WorkBudget budget(typeKeys(keyboard, input.rest()));

    CheckingDisplay display(budget);
    zep::Screen screen(&display);
    zep::fakes::RecordingSpeaker speaker;
    BudgetedClock clock(kClockStarts.at((clockChoice >> 3U) & 7U), kClockSteps.at(clockChoice & 7U),
                        budget);
    zep::RandomGenerator random;
    CheckedRecords records(store);
    zep::ErrorTrap trap;
    zep::GameServices services{screen, keyboard, speaker, clock, random, records, trap};
    const zep::ProgramEnvironment environment{
        .inputRedirected = (recordChoice & 4U) != 0, .outputRedirected = false, .pause = {}};

    if (zep::runProgram(services, environment) != 0) fail("the exit status is not 0");
    if (records.trusted()) {
        try {
            static_cast<void>(zep::parseRecord(*store.bytes));
        } catch (const zep::ProgramError&) {
            fail("the record left behind does not read back");
        }
    }
    return 0;
}
