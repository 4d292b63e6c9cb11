/*
 * Registers two counting actions, one of them twice, and runs them two times: both counters go to
 * 1 and then 2, so a repeated registration adds no extra call.
 */
#include <gtest/gtest.h>

#include "system/EmergencyStop.hpp"

namespace zep {
namespace {

int firstRuns = 0;
int secondRuns = 0;

void firstAction() noexcept {
    ++firstRuns;
}

void secondAction() noexcept {
    ++secondRuns;
}

TEST(EmergencyStop, EveryActionRunsOnceHoweverOftenItWasAdded) {
    addEmergencyAction(firstAction);
    addEmergencyAction(secondAction);
    addEmergencyAction(firstAction);
    runEmergencyActions();
    EXPECT_EQ(firstRuns, 1);
    EXPECT_EQ(secondRuns, 1);
    runEmergencyActions();  // they stay registered
    EXPECT_EQ(firstRuns, 2);
    EXPECT_EQ(secondRuns, 2);
}

}  // namespace
}  // namespace zep
