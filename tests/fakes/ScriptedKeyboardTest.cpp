// The fake keyboard's own rules: a test that polls past its script for too long fails at once.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fakes/ScriptedKeyboard.hpp"

namespace zep::fakes {
namespace {

using ::testing::HasSubstr;

TEST(ScriptedKeyboardTest, PollingPastTheScriptBeyondTheBudgetFailsNamingTheScript) {
    ScriptedKeyboard keys("title then play");
    keys.setEmptyPollBudget(3);
    keys.type("a");
    keys.idleForever();
    EXPECT_EQ(keys.pollKey(), "a");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(keys.pollKey(), "");
    try {
        (void)keys.pollKey();
        ADD_FAILURE() << "the fourth poll past the script did not fail";
    } catch (const ScriptRanOut& failure) {
        EXPECT_THAT(failure.what(), HasSubstr("\"title then play\" ran out"));
    }
}

// The budget counts polls in a row past the script: a key typed meanwhile (by a hook, as a
// test acting at a given moment does) starts it again, and a scripted pause is no part of it.
TEST(ScriptedKeyboardTest, TheBudgetStartsAgainWithEveryScriptedKey) {
    ScriptedKeyboard keys;
    keys.setEmptyPollBudget(2);
    keys.idle(5);
    keys.idleForever();
    int polls = 0;
    keys.onPoll([&] {
        if (++polls % 8 == 0) keys.type("x");
    });
    for (int i = 0; i < 5 + 2; ++i)
        EXPECT_EQ(keys.pollKey(), "");
    EXPECT_EQ(keys.pollKey(), "x");
    EXPECT_EQ(keys.pollKey(), "");
    EXPECT_EQ(keys.pollKey(), "");
    EXPECT_THROW((void)keys.pollKey(), ScriptRanOut);
}

TEST(ScriptedKeyboardTest, WithoutEndlessIdlingTheEndOfTheScriptEndsInput) {
    ScriptedKeyboard keys;
    keys.setEmptyPollBudget(0);
    keys.type("a");
    EXPECT_EQ(keys.pollKey(), "a");
    EXPECT_THROW((void)keys.pollKey(), InputEnded);
}

}  // namespace
}  // namespace zep::fakes
