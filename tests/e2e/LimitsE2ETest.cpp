// The built game under the limits a shared machine may set on it: few descriptors, no room to
// write files.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "e2e/GameInTmux.hpp"
#include "e2e/TmuxSession.hpp"

namespace zep::e2e {
namespace {

using std::chrono::seconds;

// A sanitizer's runtime in the game opens descriptors of its own (to check memory, to report),
// which a limit of four does not leave it.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(undefined_behavior_sanitizer)
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif
#elif defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitizedBuild = true;
#else
constexpr bool kSanitizedBuild = false;
#endif

class LimitsE2E : public TmuxTest {
protected:
    // The limit is set in a subshell of the game's own, so the wrapper shell can still record
    // how the game ended.
    void runUnder(const std::string& limit) { run("(" + limit + " && exec " + gamePath() + ")"); }
};

// Four descriptors leave none for the pipe that wakes the wait for a resize: the wait looks
// for one on a timer instead, and still sees the window grow again.
TEST_F(LimitsE2E, WithoutDescriptorsToSpareTheTooSmallWaitStillSeesTheResize) {
    if (kSanitizedBuild) GTEST_SKIP() << "the sanitizers' runtime needs descriptors of its own";
    const char* preloaded = std::getenv("LD_PRELOAD");  // NOLINT(concurrency-mt-unsafe): no threads
    if (preloaded != nullptr && *preloaded != '\0') {
        GTEST_SKIP() << "a preloaded library (" << preloaded << ") holds descriptors of its own";
    }
    runUnder("ulimit -n 4");
    ASSERT_TRUE(tmux_->waitForText("ZEP verze 4.0", seconds(10))) << tmux_->capture().text();
    tmux_->resize(60, 20);
    ASSERT_TRUE(tmux_->waitForText("needs a terminal of at least 80 columns"))
        << tmux_->capture().text();
    tmux_->resize(80, 25);
    ASSERT_TRUE(tmux_->waitFor([](const CapturedScreen& screen) {
        return screen.contains("ZEP verze 4.0") && !screen.contains("needs a terminal");
    })) << tmux_->capture().text();
    // The locale was found all the same: the field has its glyphs, not the 7-bit stand-ins.
    EXPECT_TRUE(enterPlay(*tmux_).has_value()) << tmux_->capture().text();
}

// No file may grow: the new record's write fails as on a full disk, the report says so, and
// the old record stays whole. The program ends by the report's key, not by SIGXFSZ.
TEST_F(LimitsE2E, AFileSizeLimitEndsANewRecordInTheReportAndKeepsTheOldOne) {
    const std::string old = "Eva\r\n 1 \r\n";
    std::ofstream(record(), std::ios::binary) << old;
    runUnder("ulimit -f 0");
    ASSERT_TRUE(tmux_->waitForText("ZEP verze 4.0", seconds(10))) << tmux_->capture().text();
    const auto field = enterPlay(*tmux_);
    ASSERT_TRUE(field.has_value()) << tmux_->capture().text();
    walkTowardTheChaser(*tmux_, *field);
    ASSERT_TRUE(tmux_->waitForText("Vloz sve jmeno", seconds(60))) << tmux_->capture().text();
    tmux_->sendText("Bob");
    tmux_->sendKeys({"Enter"});
    ASSERT_TRUE(tmux_->waitForText("Hit any key to return to system")) << tmux_->capture().text();
    EXPECT_TRUE(tmux_->capture().contains("Disk full")) << tmux_->capture().text();
    EXPECT_EQ(pressKeysUntilExit(*tmux_), 0);
    EXPECT_EQ(readFile(record()), old);
}

}  // namespace
}  // namespace zep::e2e
