// Failures of the system that may pass, injected into a program that reads the record file.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "fakes/FakeTimeline.hpp"
#include "recordfile/RecordDirectory.hpp"
#include "recordfile/RecordFile.hpp"

namespace zep {
namespace {

struct Failure {
    const char* what;
    const char* call;  // "open" or "read"
    int errnoValue;
    int times;
    const char* found;  // what the reader prints
    int failuresMade;   // one for each try
};

void PrintTo(const Failure& c, std::ostream* out) {
    *out << c.what;
}

class PassingFailure : public RecordDirectory, public testing::WithParamInterface<Failure> {
protected:
    // The probe's line, read with the failures of `c` injected.
    std::string readWith(const Failure& c) const {
        const std::string command =
            "env LD_PRELOAD=" ZEP_FAILING_FILE_CALLS " ZEP_FAIL_FILE=rekord.dat ZEP_FAIL_CALL=" +
            std::string(c.call) + " ZEP_FAIL_ERRNO=" + std::to_string(c.errnoValue) +
            " ZEP_FAIL_TIMES=" + std::to_string(c.times) + " ZEP_FAIL_LOG=" + path("failures") +
            " " ZEP_RECORD_PROBE " " + path();
        return probeLine(command);
    }
    [[nodiscard]] int failuresMade() const {
        const std::string log = contents("failures");
        return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
    }
};

TEST_P(PassingFailure, IsTriedAgainAndARecordReadLaterIsUsed) {
    const Failure& c = GetParam();
    const std::string held = "Eva\r\n 5000000 \r\n";
    put("rekord.dat", held);
    EXPECT_EQ(readWith(c), c.found);
    EXPECT_EQ(failuresMade(), c.failuresMade);
    EXPECT_EQ(contents(), held);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, PassingFailure,
    testing::Values(Failure{"EioOnceReading", "read", EIO, 1, "Eva 5000000", 1},
                    Failure{"EioOnTheFirstFourTries", "read", EIO, 4, "Eva 5000000", 4},
                    Failure{"EioOnEveryTry", "read", EIO, 100, "error 57", 5},
                    Failure{"EnomemOnceReading", "read", ENOMEM, 1, "Eva 5000000", 1},
                    Failure{"EagainOnceReading", "read", EAGAIN, 1, "Eva 5000000", 1},
                    Failure{"EintrReadingIsTriedAtOnce", "read", EINTR, 3, "Eva 5000000", 3},
                    Failure{"EmfileOnceOpening", "open", EMFILE, 1, "Eva 5000000", 1},
                    Failure{"EnfileTwiceOpening", "open", ENFILE, 2, "Eva 5000000", 2},
                    Failure{"EnomemOnceOpening", "open", ENOMEM, 1, "Eva 5000000", 1},
                    Failure{"EintrOnceOpening", "open", EINTR, 1, "Eva 5000000", 1},
                    Failure{"EmfileOnEveryTry", "open", EMFILE, 100, "error 67", 5},
                    // A refusal does not pass: it counts at once.
                    Failure{"EaccesOnceOpening", "open", EACCES, 1, "error 75", 1}),
    [](const auto& param) { return std::string(param.param.what); });

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// Every free descriptor taken, under a lowered limit, so that opening any file fails with
// EMFILE (a failure that may pass) until it is given back.
class DescriptorShortage {
public:
    DescriptorShortage() {
        ::getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit low = saved_;
        low.rlim_cur = std::min<rlim_t>(saved_.rlim_cur, 64);
        ::setrlimit(RLIMIT_NOFILE, &low);
        for (int fd = ::dup(2); fd >= 0; fd = ::dup(2))
            held_.push_back(fd);
    }
    DescriptorShortage(const DescriptorShortage&) = delete;
    DescriptorShortage& operator=(const DescriptorShortage&) = delete;
    ~DescriptorShortage() { end(); }
    void end() {
        for (const int fd : held_)
            ::close(fd);
        held_.clear();
        ::setrlimit(RLIMIT_NOFILE, &saved_);
    }

private:
    rlimit saved_{};
    std::vector<int> held_;
};

// With no descriptor left, UndefinedBehaviorSanitizer cannot check a virtual call: it looks at
// the object's memory through a pipe of its own. The sanitizer build leaves these tests out.
class ReadOutage : public RecordDirectory {
protected:
    void SetUp() override {
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
        GTEST_SKIP() << "the sanitizer needs descriptors of its own while none are left";
#endif
#endif
        RecordDirectory::SetUp();
    }
};

// A good record that cannot be read for a while at game over: the read gives up and the error
// trap writes the default record, which looks at the file again first. An outage that ends
// within two seconds of that look leaves the record as it is.
TEST_F(ReadOutage, ThatPassesWithinTwoSecondsOfTheLookBeforeAWriteKeepsTheRecord) {
    const std::string held = "Big\r\n 9999999 \r\n";
    for (const milliseconds outage : {milliseconds(600), milliseconds(1990)}) {
        SCOPED_TRACE(outage.count());
        put("rekord.dat", held);
        DescriptorShortage shortage;
        nanoseconds lookStarts = milliseconds(300);  // after the read at game over gives up
        fakes::FakeTimeline clock;
        clock.afterSleep([&](nanoseconds now) {
            if (now >= lookStarts + outage) shortage.end();
        });
        RecordFile file(path(), TemporaryNaming::UnnamedWherePossible, clock);
        EXPECT_EQ(errorOf([&] { (void)file.readRecord(); }), error::TooManyFiles);
        EXPECT_EQ(clock.now(), milliseconds(300));
        lookStarts = clock.now();
        EXPECT_EQ(errorOf([&] { file.writeDefaultRecord(); }), 0);
        EXPECT_EQ(contents(), held);
    }
}

// A failure that stays is given up after the patience, however many tries it takes: a third
// of a second at game over, two seconds when looking again before a write.
TEST_F(ReadOutage, ThatStaysIsGivenUpAfterItsTime) {
    const std::string held = "Big\r\n 9999999 \r\n";
    put("rekord.dat", held);
    DescriptorShortage shortage;
    fakes::FakeTimeline clock;
    RecordFile file(path(), TemporaryNaming::UnnamedWherePossible, clock);
    EXPECT_EQ(errorOf([&] { (void)file.readRecord(); }), error::TooManyFiles);
    EXPECT_EQ(clock.now(), milliseconds(300));
    // Not readable, so the default record may replace it; but it cannot be opened to write.
    EXPECT_EQ(errorOf([&] { file.writeDefaultRecord(); }), error::TooManyFiles);
    EXPECT_EQ(clock.now(), milliseconds(2300));
    shortage.end();
    EXPECT_EQ(contents(), held);
}

}  // namespace
}  // namespace zep
