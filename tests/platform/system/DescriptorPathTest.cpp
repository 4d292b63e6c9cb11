#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>

#include "system/DescriptorPath.hpp"

namespace zep {
namespace {

// Opening the path opens the very file open on the descriptor, with flags of its own: here a
// file whose name is already gone.
TEST(DescriptorPathTest, OpensTheFileOpenOnTheDescriptorAnew) {
    std::string name = (std::filesystem::temp_directory_path() / "zep-descriptor-XXXXXX").string();
    const int fd = ::mkstemp(name.data());
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::unlink(name.c_str()), 0);
    ASSERT_EQ(::write(fd, "abc", 3), 3);

    const int again = ::open(descriptorPath(fd).c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(again, 0) << descriptorPath(fd);
    struct stat first {};
    struct stat second {};
    ASSERT_EQ(::fstat(fd, &first), 0);
    ASSERT_EQ(::fstat(again, &second), 0);
    EXPECT_EQ(first.st_dev, second.st_dev);
    EXPECT_EQ(first.st_ino, second.st_ino);
    // Its own offset: it reads from the start, where the first is at the end.
    std::array<char, 4> bytes{};
    EXPECT_EQ(::read(again, bytes.data(), bytes.size()), 3);
    EXPECT_STREQ(bytes.data(), "abc");
    EXPECT_EQ(::fcntl(again, F_GETFL) & O_ACCMODE, O_RDONLY);
    ::close(again);
    ::close(fd);
}

}  // namespace
}  // namespace zep
