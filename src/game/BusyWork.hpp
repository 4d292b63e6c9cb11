#pragma once

#include <cstdint>

namespace zep {

// Work that does nothing but take time: the ballast that gives a loop pass a fixed cost, so that
// the pace does not follow what a system call happens to cost on this machine.
class BusyWork {
public:
    BusyWork() = default;
    BusyWork(const BusyWork&) = delete;
    BusyWork& operator=(const BusyWork&) = delete;
    virtual ~BusyWork() = default;

    virtual void spend(std::uint32_t units) noexcept = 0;
};

// A dependent chain of multiplications, one per unit, that the compiler can neither drop nor
// shorten.
class SpinningWork final : public BusyWork {
public:
    void spend(std::uint32_t units) noexcept override {
        std::uint64_t x = units;
        for (std::uint32_t i = 0; i < units; ++i) {
            x = x * 6364136223846793005ULL + 1442695040888963407ULL;
            asm volatile("" : "+r"(x));
        }
    }
};

}  // namespace zep
