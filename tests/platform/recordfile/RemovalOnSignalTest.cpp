/*
 * Checks that the emergency actions delete a file while a RemovalOnSignal for its path is alive,
 * and leave it once that object is destroyed.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "recordfile/RecordDirectory.hpp"
#include "recordfile/RemovalOnSignal.hpp"
#include "system/EmergencyStop.hpp"

namespace zep {
namespace {

namespace fs = std::filesystem;

using RemovalOnSignalTest = RecordDirectory;

TEST_F(RemovalOnSignalTest, TheEmergencyActionRemovesOnlyTheNameHeldNow) {
    put("temporary", "x");
    {
        const RemovalOnSignal removal(path("temporary"));
        runEmergencyActions();
        EXPECT_FALSE(fs::exists(path("temporary")));
    }
    put("temporary", "x");
    put("other", "y");
    { const RemovalOnSignal removal(path("other")); }
    // Both guards are destroyed by now, so neither path may still be registered.
    runEmergencyActions();
    EXPECT_TRUE(fs::exists(path("temporary")));
    EXPECT_TRUE(fs::exists(path("other")));
}

}  // namespace
}  // namespace zep
