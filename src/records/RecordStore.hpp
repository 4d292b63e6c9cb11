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

// The record kept between runs. Every failure is raised as a numbered ProgramError.
class RecordStore {
public:
    RecordStore() = default;
    RecordStore(const RecordStore&) = delete;
    RecordStore& operator=(const RecordStore&) = delete;
    virtual ~RecordStore() = default;

    virtual RecordEntry readRecord() = 0;
    virtual void writeRecord(std::string_view holderName, Single bestScore) = 0;
    // kDefaultHolder with the whole number kDefaultBestScore.
    virtual void writeDefaultRecord() = 0;
};

}  // namespace zep
