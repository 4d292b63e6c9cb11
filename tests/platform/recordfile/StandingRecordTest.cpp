/*
 * Checks the two rules that decide whether a new score may take the place of a stored record. The
 * first is a static comparison of scores and needs no history. The second depends on the looks fed
 * to a StandingRecord beforehand, which it holds against the record found now. Both tests walk a
 * table and name the failing case in the trace.
 */
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "recordfile/StandingRecord.hpp"

namespace zep {
namespace {

using Found = std::optional<RecordEntry>;

const Found kNone;
const Found kEva = RecordEntry{"Eva", Single(250.0)};

// Beating is strict: against Eva's 250, a score of 251 replaces and another 250 does not.
TEST(StandingRecordTest, ANewRecordReplacesOnlyWhatItStillBeats) {
    struct Case {
        const char* what;
        Found now;
        double score;
        bool replaces;
    };
    const Case cases[] = {
        {"no record to beat", kNone, 1.0, true},
        {"a higher score", kEva, 251.0, true},
        {"an equal score", kEva, 250.0, false},
        {"a lower score", kEva, 249.0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(StandingRecord::stillBeaten(c.now, Single(c.score)), c.replaces);
    }
}

// Another game's record is one that differs from the last one seen, in its name or its score,
// or one that appeared where none was seen.
TEST(StandingRecordTest, TheDefaultReplacesAllButARecordStoredSinceTheLastLook) {
    struct Case {
        const char* what;
        std::vector<Found> looks;
        Found now;
        bool replaces;
    };
    const Case cases[] = {
        {"before any look", {}, kEva, true},
        {"nothing then and now", {kNone}, kNone, true},
        {"a record where there was none", {kNone}, kEva, false},
        {"the record seen", {kEva}, kEva, true},
        {"the record seen, now gone", {kEva}, kNone, true},
        {"another name", {kEva}, RecordEntry{"Bob", Single(250.0)}, false},
        {"another score", {kEva}, RecordEntry{"Eva", Single(300.0)}, false},
        {"only the last look counts", {kNone, kEva}, kEva, true},
        {"the last look saw none", {kEva, kNone}, kEva, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Looks are state, so each case starts with a fresh object; after {kEva, kNone} the empty
        // look is the last, and Eva's record counts as newly appeared.
        StandingRecord standing;
        for (const Found& found : c.looks)
            standing.saw(found);
        EXPECT_EQ(standing.defaultMayReplace(c.now), c.replaces);
    }
}

}  // namespace
}  // namespace zep
