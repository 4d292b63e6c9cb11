// Failures of the system that may pass, injected into a program that reads the record file.

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "records/RecordDirectory.hpp"

namespace zep {
namespace {

// `times` is how many failures are asked for, `failuresMade` how many the log must show. They
// differ once the reader gives up: asking for 100 yields 5, so there is no sixth try.
struct Failure {
    const char* what;
    const char* call;  // "open" or "read"
    int errnoValue;
    int times;
    const char* found;  // what the reader prints
    int failuresMade;   // one for each try
};

// Found by GoogleTest through argument-dependent lookup, so it has to stay in the same namespace
// as Failure.
void PrintTo(const Failure& c, std::ostream* out) {
    *out << c.what;
}

// RecordDirectory already derives from testing::Test. WithParamInterface adds just the parameter,
// where TestWithParam would bring in a second Test base.
class PassingFailure : public RecordDirectory, public testing::WithParamInterface<Failure> {
protected:
    // The probe's line, read with the failures of `c` injected.
    std::string readWith(const Failure& c) const {
        // The variables are set through env for the probe alone, so the file calls of the test
        // process itself do not fail.
        const std::string command =
            "env LD_PRELOAD=" ZEP_FAILING_FILE_CALLS " ZEP_FAIL_FILE=rekord.dat ZEP_FAIL_CALL=" +
            std::string(c.call) + " ZEP_FAIL_ERRNO=" + std::to_string(c.errnoValue) +
            " ZEP_FAIL_TIMES=" + std::to_string(c.times) + " ZEP_FAIL_LOG=" + path("failures") +
            " " ZEP_RECORD_PROBE " " + path();
        FILE* probe = ::popen(command.c_str(), "r");  // NOLINT(cert-env33-c): the test's own
        if (probe == nullptr) return "cannot run the probe";
        std::string line(256, '\0');
        // A null result means the probe printed nothing, which is reported as an empty line.
        if (std::fgets(line.data(), static_cast<int>(line.size()), probe) == nullptr) line.clear();
        ::pclose(probe);
        // Drops the newline and the zero bytes left in the buffer: for "Eva 5000000" the newline
        // is at index 11, so 11 characters stay. Output without a newline becomes empty and
        // matches no expected text.
        line.resize(line.find('\n') == std::string::npos ? 0 : line.find('\n'));
        return line;
    }
    [[nodiscard]] int failuresMade() const {
        // The log holds one line per injected failure. If none was made and the log does not
        // exist, contents gives an empty string and the count is 0.
        const std::string log = contents("failures");
        return static_cast<int>(std::count(log.begin(), log.end(), '\n'));
    }
};

TEST_P(PassingFailure, IsTriedAgainAndARecordReadLaterIsUsed) {
    const Failure& c = GetParam();
    const std::string held = "Eva\r\n 5000000 \r\n";
    put("rekord.dat", held);
    // This has to come before failuresMade: the probe writes the log, and pclose waits for it to
    // end, so the log is complete when counted.
    EXPECT_EQ(readWith(c), c.found);
    EXPECT_EQ(failuresMade(), c.failuresMade);
    EXPECT_EQ(contents(), held);
}

// The generator uses `what` as the test name, so each must be unique and hold only letters, digits
// or underscores.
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

}  // namespace
}  // namespace zep
