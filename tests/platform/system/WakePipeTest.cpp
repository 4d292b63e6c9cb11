#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>

#include "system/WakePipe.hpp"

namespace zep {
namespace {

bool readable(int fd) {
    pollfd in{fd, POLLIN, 0};
    return ::poll(&in, 1, 0) == 1 && (in.revents & POLLIN) != 0;
}

TEST(WakePipe, AWakeMakesTheReadEndReadableUntilItIsDrained) {
    WakePipe pipe = openWakePipe();
    ASSERT_GE(pipe.readEnd, 0);
    ASSERT_GE(pipe.writeEnd, 0);
    EXPECT_NE(::fcntl(pipe.writeEnd, F_GETFL) & O_NONBLOCK, 0);
    EXPECT_NE(::fcntl(pipe.readEnd, F_GETFD) & FD_CLOEXEC, 0);
    EXPECT_FALSE(readable(pipe.readEnd));

    wake(pipe);
    wake(pipe);
    EXPECT_TRUE(readable(pipe.readEnd));
    drainWakeups(pipe.readEnd);
    EXPECT_FALSE(readable(pipe.readEnd));

    // More wakes than the pipe holds neither block nor lose the wake-up.
    for (int i = 0; i < 100'000; ++i)
        wake(pipe);
    EXPECT_TRUE(readable(pipe.readEnd));
    drainWakeups(pipe.readEnd);
    EXPECT_FALSE(readable(pipe.readEnd));

    closeWakePipe(pipe);
    EXPECT_EQ(pipe.readEnd, -1);
    EXPECT_EQ(pipe.writeEnd, -1);
    wake(pipe);  // a closed pipe is no descriptor to write to
    closeWakePipe(pipe);
}

}  // namespace
}  // namespace zep
