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
#include <vector>

#include "core/NumberText.hpp"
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
        const std::string command =
            "env LD_PRELOAD=" ZEP_FAILING_FILE_CALLS " ZEP_FAIL_FILE=rekord.dat ZEP_FAIL_CALL=" +
            std::string(f.call) + " ZEP_FAIL_ERRNO=" + std::to_string(f.errnoValue) +
            " ZEP_FAIL_SKIP=" + std::to_string(f.skip) +
            " ZEP_FAIL_KEEP=" + std::to_string(f.keep) + " ZEP_FAIL_LOG=" + path("failures") +
            " " ZEP_RECORD_PROBE " " + path() + " --rewrite-in-place Eva 250";
        return probeLine(command);
    }
};

TEST_P(InPlaceFault, LeavesTheOldRecordWhole) {
    const Fault& f = GetParam();
    put("rekord.dat", kOld);
    EXPECT_EQ(rewriteWith(f), "errno " + std::to_string(f.errnoValue));
    EXPECT_EQ(contents("failures"), "failed\n") << "the fault was not met once";
    EXPECT_EQ(contents(), kOld);
}

INSTANTIATE_TEST_SUITE_P(Steps, InPlaceFault,
                         testing::Values(Fault{"AFullDiskAfterPartOfTheRecord", "write", ENOSPC, 0,
                                               5},
                                         Fault{"AnIoErrorWritingTheRecord", "write", EIO, 0, 0},
                                         Fault{"AFailedSyncOfTheNewRecord", "sync", EIO, 0, 0},
                                         Fault{"AFailedCut", "truncate", EIO, 0, 0},
                                         Fault{"AFailedSyncAfterTheCut", "sync", EIO, 1, 0}),
                         [](const auto& param) { return std::string(param.param.what); });

}  // namespace
}  // namespace zep
