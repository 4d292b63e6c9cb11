#pragma once

#include "screen/Display.hpp"

namespace zep::fakes {

// Counts presentations and beeps; the screen model itself is what tests inspect.
class RecordingDisplay : public Display {
public:
    void present(const Screen& /*screen*/) override { ++presents; }
    void beep() override { ++beeps; }

    int presents = 0;
    int beeps = 0;
};

}  // namespace zep::fakes
