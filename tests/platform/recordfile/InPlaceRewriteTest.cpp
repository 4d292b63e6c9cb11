// The record written over the file itself, where the directory takes no new file: whatever
// fails on the way, the old record stays whole.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/NumberText.hpp"
#include "core/ProgramError.hpp"
#include "recordfile/InPlaceRewrite.hpp"
#include "recordfile/RecordDirectory.hpp"
#include "recordfile/RecordFormat.hpp"

namespace zep {
namespace {

const std::string kOld = "Nightjar Big\r\n 9999999 \r\n";

class InPlaceRewrite : public RecordDirectory {
protected:
    // Rewrites rekord.dat in this process; the errno of a failure, or 0.
    [[nodiscard]] int rewrite(const std::string& bytes) const {
        const int fd = ::open(path().c_str(), O_RDWR | O_CLOEXEC);
        const int e = fd < 0 ? errno : rewriteInPlace(fd, bytes);
        if (fd >= 0) ::close(fd);
        return e;
    }
    // The probe's rewrite of rekord.dat with the record of `holder` and 250, with `faults` (the
    // fault shim's settings) injected into its calls: what it prints.
    [[nodiscard]] std::string rewriteByProbe(const std::string& faults,
                                             const std::string& holder) const {
        return probeLine("env LD_PRELOAD=" ZEP_FAILING_FILE_CALLS " ZEP_FAIL_FILE=rekord.dat " +
                         faults + " " ZEP_RECORD_PROBE " " + path() + " --rewrite-in-place '" +
                         holder + "' 250");
    }
};

TEST_F(InPlaceRewrite, LeavesTheNewRecordAloneInTheFile) {
    const std::string eva = recordBytes("Eva", NumberText(Single(250.0)));
    for (const std::string& old : {std::string(), std::string("A\r\n 1 \r\n"), kOld}) {
        SCOPED_TRACE(old);
        put("rekord.dat", old);
        EXPECT_EQ(rewrite(eva), 0);
        EXPECT_EQ(contents(), eva);
    }
}

// The old bytes of a very long file are not all kept, so it is not cut: its start holds the
// new record, which is all that the reader takes, and the rest stays.
TEST_F(InPlaceRewrite, AFileTooLongToKeepGetsTheNewRecordAtItsStart) {
    const std::string eva = recordBytes("Eva", NumberText(Single(250.0)));
    put("rekord.dat", kOld);
    std::filesystem::resize_file(path(), kInPlaceKeptBytes + 1);
    EXPECT_EQ(rewrite(eva), 0);
    EXPECT_EQ(std::filesystem::file_size(path()), kInPlaceKeptBytes + 1);
    EXPECT_EQ(contents().substr(0, eva.size()), eva);
}

// A file-size limit stops the write of the new record where it meets the limit (SIGXFSZ
// ignored, as the game does), in a child so that the limit binds nothing else. A limit within
// the record lets part of it over the old bytes, which are then put back.
TEST_F(InPlaceRewrite, AFileSizeLimitLeavesTheOldRecordWhole) {
    const std::string longer = recordBytes("Evangelina Novakova", NumberText(Single(250.0)));
    ASSERT_GT(longer.size(), kOld.size() + 2);
    for (const rlim_t limit :
         {rlim_t{0}, rlim_t{5}, rlim_t{kOld.size()}, rlim_t{kOld.size() + 2}}) {
        SCOPED_TRACE(limit);
        put("rekord.dat", kOld);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::alarm(
                10);  // a child that hangs dies of it: the test fails instead of waiting for ever
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit size{};
            ::getrlimit(RLIMIT_FSIZE, &size);
            size.rlim_cur = limit;
            ::setrlimit(RLIMIT_FSIZE, &size);
            ::_exit(rewrite(longer));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), EFBIG);
        EXPECT_EQ(contents(), kOld);
    }
}

// A fault of the medium injected into one step of the rewrite, by the probe that rewrites the
// file in a program of its own.
struct Fault {
    const char* what;
    const char* holder;  // of the new record: "Eva" is shorter than the old one
    const char* call;
    int errnoValue;
    int skip;  // calls of that kind that pass first
    int keep;  // bytes a failing write still puts on the file
};

void PrintTo(const Fault& f, std::ostream* out) {
    *out << f.what;
}

class InPlaceFault : public InPlaceRewrite, public testing::WithParamInterface<Fault> {
protected:
    [[nodiscard]] std::string rewriteWith(const Fault& f) const {
        return rewriteByProbe("ZEP_FAIL_CALL=" + std::string(f.call) +
                                  " ZEP_FAIL_ERRNO=" + std::to_string(f.errnoValue) +
                                  " ZEP_FAIL_SKIP=" + std::to_string(f.skip) + " ZEP_FAIL_KEEP=" +
                                  std::to_string(f.keep) + " ZEP_FAIL_LOG=" + path("failures"),
                              f.holder);
    }
};

TEST_P(InPlaceFault, LeavesTheOldRecordWhole) {
    const Fault& f = GetParam();
    put("rekord.dat", kOld);
    EXPECT_EQ(rewriteWith(f), "errno " + std::to_string(f.errnoValue));
    EXPECT_EQ(contents("failures"), "failed\n") << "the fault was not met once";
    EXPECT_EQ(contents(), kOld);
}

constexpr const char* kLonger = "Evangelina Novakova";

INSTANTIATE_TEST_SUITE_P(
    Steps, InPlaceFault,
    testing::Values(Fault{"AFullDiskAfterPartOfTheRecord", "Eva", "write", ENOSPC, 0, 5},
                    Fault{"AnIoErrorWritingTheRecord", "Eva", "write", EIO, 0, 0},
                    Fault{"AFailedSyncOfTheNewRecord", "Eva", "sync", EIO, 0, 0},
                    Fault{"AFailedCut", "Eva", "truncate", EIO, 0, 0},
                    Fault{"AFailedSyncAfterTheCut", "Eva", "sync", EIO, 1, 0},
                    Fault{"AFailedLengtheningForALongerRecord", kLonger, "truncate", EIO, 0, 0},
                    Fault{"AFailedSyncOfTheLength", kLonger, "sync", EIO, 0, 0},
                    Fault{"AFullDiskWritingALongerRecord", kLonger, "write", ENOSPC, 0, 30},
                    Fault{"AFailedSyncOfALongerRecord", kLonger, "sync", EIO, 1, 0}),
    [](const auto& param) { return std::string(param.param.what); });

// What the file reads as: the holder and the score's text, or the error.
std::string readsAs(const std::string& bytes) {
    try {
        const RecordEntry entry = parseRecord(bytes);
        return entry.holderName + " /" + std::string(std::string_view(NumberText(entry.bestScore)));
    } catch (const ProgramError& e) {
        return "error " + std::to_string(e.number());
    }
}

// What a medium may hold after a power cut: of the file's length and of its bytes, each either
// what the last sync made sure of or what came after it; bytes that never reached the medium
// within a length that did read as zeros.
std::vector<std::string> leftByAPowerCut(const std::string& synced, const std::string& now) {
    const auto within = [](std::string bytes, std::size_t length) {
        bytes.resize(length, '\0');
        return bytes;
    };
    return {synced, now, within(now, synced.size()), within(synced, now.size())};
}

// A power cut at each step of the rewrite: the probe ends at once in place of its next call of
// one kind (the fault shim's crash), and every state that the medium may then hold must read as
// the old record or the new one.
TEST_F(InPlaceRewrite, APowerCutAtAnyStepLeavesTheOldRecordOrTheNew) {
    struct Change {
        const char* what;
        std::string old;
        const char* holder;
    };
    for (const Change& change : {Change{"a record that grows", "A\r\n 1 \r\n", kLonger},
                                 Change{"a record that shrinks", kOld, "Eva"}}) {
        SCOPED_TRACE(change.what);
        const std::string fresh = recordBytes(change.holder, NumberText(Single(250.0)));
        const std::string oldRead = readsAs(change.old);
        const std::string freshRead = readsAs(fresh);
        int cuts = 0;
        for (const char* call : {"truncate", "write", "sync"}) {
            for (int skip = 0;; ++skip) {
                SCOPED_TRACE(std::string("at ") + call + " " + std::to_string(skip));
                put("rekord.dat", change.old);
                std::remove(path("synced").c_str());
                const std::string printed =
                    rewriteByProbe("ZEP_FAIL_CALL=" + std::string(call) +
                                       " ZEP_FAIL_ERRNO=" + std::to_string(EIO) +
                                       " ZEP_FAIL_SKIP=" + std::to_string(skip) +
                                       " ZEP_FAIL_CRASH=" + path("synced"),
                                   change.holder);
                if (printed == "done") break;  // no such call left: the rewrite got through
                ASSERT_EQ(printed, "") << "the probe went on after the cut";
                ++cuts;
                for (const std::string& left : leftByAPowerCut(contents("synced"), contents())) {
                    const std::string read = readsAs(left);
                    EXPECT_TRUE(read == oldRead || read == freshRead) << read;
                }
            }
            EXPECT_EQ(contents(), fresh);
        }
        // Growing or shrinking, the rewrite has a write, a change of length and two syncs.
        EXPECT_GE(cuts, 4);
    }
}

}  // namespace
}  // namespace zep
