#pragma once

#include <optional>
#include <vector>

#include "core/ProgramError.hpp"
#include "core/RecordStore.hpp"

namespace zep::fakes {

// A record held in memory; reads and writes can be told to fail with an error number. No other
// game shares it, so every write that is not told to fail stores its record.
class MemoryRecordStore : public RecordStore {
public:
    std::optional<RecordEntry> record;  // empty: no record (reading fails with 53)
    std::vector<int> readFailures;      // raised by the next reads, in order
    std::vector<int> writeFailures;     // raised by the next writes (default record included)
    int reads = 0;
    int writes = 0;

    RecordEntry readRecord() override {
        ++reads;
        if (!readFailures.empty()) raise(readFailures);
        if (!record) throw ProgramError(error::FileNotFound, "reading the record");
        return *record;
    }
    void writeRecord(std::string_view holderName, Single bestScore) override {
        ++writes;
        if (!writeFailures.empty()) raise(writeFailures);
        record = RecordEntry{Text(holderName), bestScore};
    }
    void writeDefaultRecord() override { writeRecord(kDefaultHolder, Single(kDefaultBestScore)); }

private:
    static void raise(std::vector<int>& failures) {
        const int number = failures.front();
        failures.erase(failures.begin());
        throw ProgramError(number, "the record file");
    }
};

}  // namespace zep::fakes
