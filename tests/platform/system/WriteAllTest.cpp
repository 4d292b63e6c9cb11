#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <string>
#include <thread>

#include "system/WriteAll.hpp"

namespace zep {
namespace {

// A pipe whose write end does not block, as the terminal's output may be.
struct NonBlockingPipe {
    NonBlockingPipe() {
        EXPECT_EQ(::pipe(ends.data()), 0);
        ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    }
    NonBlockingPipe(const NonBlockingPipe&) = delete;
    NonBlockingPipe& operator=(const NonBlockingPipe&) = delete;
    ~NonBlockingPipe() {
        for (const int end : ends) {
            if (end >= 0) ::close(end);
        }
    }
    void closeWriteEnd() {
        ::close(ends[1]);
        ends[1] = -1;
    }
    // Everything readable until the write end is closed, or what is queued now.
    [[nodiscard]] std::string readAll() const {
        std::string got;
        std::array<char, 4096> buffer{};
        ssize_t count = 0;
        while ((count = ::read(ends[0], buffer.data(), buffer.size())) > 0)
            got.append(buffer.data(), static_cast<std::size_t>(count));
        return got;
    }

    std::array<int, 2> ends{-1, -1};
};

std::string manyBytes() {
    std::string bytes;
    for (std::size_t i = 0; i < (std::size_t{1} << 20); ++i)
        bytes += static_cast<char>('a' + i % 26);
    return bytes;
}

TEST(WriteAll, EveryByteArrivesThroughADescriptorThatIsFullAgainAndAgain) {
    NonBlockingPipe pipe;
    const std::string bytes = manyBytes();
    std::string got;
    std::thread reader([&pipe, &got] { got = pipe.readAll(); });
    writeAll(pipe.ends[1], bytes);
    pipe.closeWriteEnd();
    reader.join();
    EXPECT_EQ(got.size(), bytes.size());
    EXPECT_TRUE(got == bytes);
}

// Nobody reads: what fits goes out, in order, and the rest is given up once the budget is spent.
TEST(WriteAll, WithoutBlockingWritesWhatFitsAndGivesUpOnTheRest) {
    NonBlockingPipe pipe;
    const std::string bytes = manyBytes();
    writeWithoutBlocking(pipe.ends[1], bytes, 30);
    ::fcntl(pipe.ends[0], F_SETFL, ::fcntl(pipe.ends[0], F_GETFL) | O_NONBLOCK);
    const std::string got = pipe.readAll();
    EXPECT_FALSE(got.empty());
    EXPECT_LT(got.size(), bytes.size());
    EXPECT_TRUE(bytes.starts_with(got));
}

}  // namespace
}  // namespace zep
