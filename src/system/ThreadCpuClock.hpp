#pragma once

#include "core/CpuClock.hpp"

namespace zep {

// The operating system's count of the processor time of the thread that reads it.
class ThreadCpuClock final : public CpuClock {
public:
    double nanoseconds() override;
};

}  // namespace zep
