// Terminfo entries as the database holds them, compiled: whatever an entry holds, reading it and
// making the game's capabilities from it must not crash, and what the game takes from it must
// stay within what it can send.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "terminal/TerminalCapabilities.hpp"

namespace {

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "terminfo fuzzer: %s\n", what);
    std::abort();
}

std::filesystem::path databaseFolder() {
    return std::filesystem::temp_directory_path() /
           ("zep-terminfo-fuzz-" + std::to_string(getpid()));
}

// A private database of one entry, which each input replaces; libtinfo finds it through
// TERMINFO, under the first letter of its name as tic stores it. It goes when the fuzzer ends.
const std::filesystem::path& entryFile() {
    static const std::filesystem::path file = [] {
        const std::filesystem::path folder = databaseFolder();
        std::filesystem::create_directories(folder / "z");
        setenv("TERMINFO", folder.c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(databaseFolder(), ignored);
        });
        return folder / "z" / "zepfuzz";
    }();
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(entryFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const auto entry = zep::lookUpTerminfo("zepfuzz");
    const zep::TerminalCapabilities capabilities = zep::capabilitiesFrom(entry, "zepfuzz");
    if (capabilities.enterAlternateScreen.size() > zep::kLongestScreenSequence ||
        capabilities.leaveAlternateScreen.size() > zep::kLongestScreenSequence) {
        fail("an alternate-screen sequence too long for the signal handlers was taken");
    }
    if (capabilities.enterAlternateScreen.empty() != capabilities.leaveAlternateScreen.empty()) {
        fail("the alternate screen is entered without a way to leave it, or left without one");
    }
    return 0;
}
