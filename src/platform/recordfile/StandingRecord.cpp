/*
 * Remembers what the last read found and weighs a fresh read against it, or against a new score,
 * to decide whether the stored record may be replaced.
 */
#include "recordfile/StandingRecord.hpp"

namespace zep {

namespace {

bool same(const RecordEntry& a, const RecordEntry& b) {
    return a.holderName == b.holderName && a.bestScore.value() == b.bestScore.value();
}

}  // namespace

void StandingRecord::saw(const std::optional<RecordEntry>& found) {
    looked_ = true;
    seen_ = found;
}

bool StandingRecord::stillBeaten(const std::optional<RecordEntry>& now, Single score) {
    // A tie does not replace: the record already stored keeps its place.
    return !now || score > now->bestScore;
}

bool StandingRecord::defaultMayReplace(const std::optional<RecordEntry>& now) const {
    if (!looked_ || !now) return true;
    return seen_ && same(*seen_, *now);
}

}  // namespace zep
