#pragma once

#include <optional>

#include "core/RecordStore.hpp"
#include "core/Single.hpp"

namespace zep {

// The record as this program last found it, and the rules by which a record found now may be
// replaced, so that games sharing one record file never lose each other's records. A record
// that cannot be read (a missing or unreadable file) is empty.
class StandingRecord {
public:
    // What a read found.
    void saw(const std::optional<RecordEntry>& found);

    // A new record of `score` replaces what the file holds `now` only while it still beats it:
    // another game may have stored a record at least as high since this one read the file.
    [[nodiscard]] static bool stillBeaten(const std::optional<RecordEntry>& now, Single score);

    // The default record replaces what the file holds `now` unless that is a record which
    // another game has stored since this one last looked: a readable record where there was
    // none, or a different one. Before the first look there is nothing to tell.
    [[nodiscard]] bool defaultMayReplace(const std::optional<RecordEntry>& now) const;

private:
    bool looked_ = false;
    std::optional<RecordEntry> seen_;
};

}  // namespace zep
