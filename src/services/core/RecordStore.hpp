#pragma once

#include <cstdint>
#include <string_view>

#include "core/Single.hpp"
#include "core/Text.hpp"

namespace zep {

// The record that stands until a player beats it.
inline constexpr std::string_view kDefaultHolder = "NIGHTJAR";
inline constexpr std::int32_t kDefaultBestScore = 100000;

// The best score and the name of the player who reached it.
struct RecordEntry {
    Text holderName;
    Single bestScore;
};

// The record kept between runs, which other games may share meanwhile. Every failure is raised as
// a numbered ProgramError.
class RecordStore {
public:
    RecordStore() = default;
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;
    virtual ~RecordStore() = default;

    virtual RecordEntry readRecord() = 0;
    // Stores the record unless the store now holds one at least as high, which another game
    // stored after this one read the record.
    virtual void writeRecord(std::string_view holderName, Single bestScore) = 0;
    // kDefaultHolder with the whole number kDefaultBestScore, unless the store now holds a
    // record that another game stored after this one last read it.
    virtual void writeDefaultRecord() = 0;
};

}  // namespace zep
