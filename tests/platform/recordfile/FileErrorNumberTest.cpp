#include <gtest/gtest.h>

#include <cerrno>
#include <ostream>
#include <system_error>

#include "core/ProgramError.hpp"
#include "recordfile/FileErrorNumber.hpp"

namespace zep {
namespace {

struct ErrnoCase {
    int errnoValue;
    int reading;  // at the opening for reading
    int other;    // at any other step
};
// A case's name is its errno, so that the test's name is the same in every build.
void PrintTo(const ErrnoCase& c, std::ostream* out) {
    *out << "errno " << c.errnoValue;
}

class FileErrorNumber : public testing::TestWithParam<ErrnoCase> {};

TEST_P(FileErrorNumber, MapsTheSystemFailure) {
    const ErrnoCase c = GetParam();
    EXPECT_EQ(fileErrorNumber(c.errnoValue, FileStep::OpeningForReading), c.reading)
        << std::generic_category().message(c.errnoValue);
    EXPECT_EQ(fileErrorNumber(c.errnoValue, FileStep::Other), c.other)
        << std::generic_category().message(c.errnoValue);
}

INSTANTIATE_TEST_SUITE_P(
    Table, FileErrorNumber,
    testing::Values(ErrnoCase{ENOENT, 53, 53}, ErrnoCase{ENOTDIR, 76, 76}, ErrnoCase{ELOOP, 76, 76},
                    ErrnoCase{ENAMETOOLONG, 76, 76}, ErrnoCase{EACCES, 75, 75},
                    ErrnoCase{EPERM, 75, 75}, ErrnoCase{EISDIR, 75, 75}, ErrnoCase{EMFILE, 67, 67},
                    ErrnoCase{ENFILE, 67, 67}, ErrnoCase{EIO, 57, 57}, ErrnoCase{EROFS, 70, 70},
                    ErrnoCase{ETXTBSY, 70, 70}, ErrnoCase{EBUSY, 70, 70}, ErrnoCase{EAGAIN, 70, 70},
                    ErrnoCase{EWOULDBLOCK, 70, 70}, ErrnoCase{ENOMEDIUM, 71, 71},
                    ErrnoCase{EMEDIUMTYPE, 72, 72}, ErrnoCase{ENOSPC, 61, 61},
                    ErrnoCase{EDQUOT, 61, 61}, ErrnoCase{EFBIG, 61, 61},
                    // Anything else: not found when opening for reading, a device error after.
                    ErrnoCase{ENXIO, 53, 57}, ErrnoCase{EINVAL, 53, 57},
                    ErrnoCase{EOVERFLOW, 53, 57}));

TEST(FileErrorNumber, MissingDirectoryIsPathNotFound) {
    EXPECT_EQ(fileErrorNumber(ENOENT, FileStep::OpeningForReading, true), error::PathNotFound);
    EXPECT_EQ(fileErrorNumber(ENOENT, FileStep::Other, true), error::PathNotFound);
    // The flag only tells the two kinds of ENOENT apart.
    EXPECT_EQ(fileErrorNumber(EACCES, FileStep::Other, true), error::PathFileAccess);
}

}  // namespace
}  // namespace zep
