#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace zep {

// Whether the process has ALSA's library mapped, without loading it.
inline bool alsaLibraryIsLoaded() {
    void* handle = dlopen("libasound.so.2", RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    dlclose(handle);
    return true;
}

// Runs `use` in a fresh run of the test program, where no other test has loaded anything, and
// expects ALSA's library not to be mapped after it.
inline void expectAlsaNeverLoaded(const std::function<void()>& use) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            use();
            std::_Exit(alsaLibraryIsLoaded() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "")
        << "ALSA's library was mapped";
}

}  // namespace zep
