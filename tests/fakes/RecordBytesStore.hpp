#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "core/NumberText.hpp"
#include "core/ProgramError.hpp"
#include "core/RecordStore.hpp"
#include "recordfile/RecordFormat.hpp"

namespace zep::fakes {

// A record file held in memory as its bytes, read and written with the record file's own format,
// so that whatever bytes a test puts in reach the game as a file on disk would. A write replaces
// the bytes whole or, when told to fail, leaves them as they were. No other game shares the bytes,
// so every write that is not told to fail stores its record.
class RecordBytesStore : public RecordStore {
public:
    std::optional<std::string> bytes;  // empty: no file (reading fails with 53)
    std::deque<int> readFailures;      // raised by the next reads, in order
    std::deque<int> writeFailures;     // raised by the next writes (default record included)
    int reads = 0;
    int writes = 0;

    RecordEntry readRecord() override {
        ++reads;
        failIfTold(readFailures, "reading the record file");
        if (!bytes) throw ProgramError(error::FileNotFound, "reading the record file");
        return parseRecord(*bytes);
    }
    void writeRecord(std::string_view holderName, Single bestScore) override {
        store(recordBytes(holderName, NumberText(bestScore)));
    }
    void writeDefaultRecord() override {
        store(recordBytes("NIGHTJAR", NumberText(std::int32_t{100000})));
    }

private:
    void store(std::string newBytes) {
        ++writes;
        failIfTold(writeFailures, "writing the record file");
        bytes = std::move(newBytes);
    }

    static void failIfTold(std::deque<int>& failures, const char* where) {
        if (failures.empty()) return;
        const int number = failures.front();
        failures.pop_front();
        throw ProgramError(number, where);
    }
};

}  // namespace zep::fakes
