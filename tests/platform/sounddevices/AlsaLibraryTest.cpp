#include <gtest/gtest.h>

#include <string>

#include "PrivateSoundFolders.hpp"
#include "sounddevices/AlsaLibrary.hpp"
#include "sounddevices/AlsaStream.hpp"

namespace zep {
namespace {

using AlsaLibraryTest = PrivateSoundFolders;

// Every function a stream calls is exported by the library as installed (one that is only a
// macro of the headers would compile and never resolve).
TEST_F(AlsaLibraryTest, TheInstalledLibraryHasEveryFunctionAStreamCalls) {
    EXPECT_TRUE(AlsaLibrary::load("libasound.so.2").has_value());
}

// ALSA reports a PCM it cannot open on standard error unless told otherwise, which would land
// on the game's screen.
TEST_F(AlsaLibraryTest, TheLibraryWritesNothingOnStandardError) {
    ::testing::internal::CaptureStderr();
    const auto stream = AlsaStream::open("zep-no-such-pcm", "libasound.so.2");
    const std::string written = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(stream, nullptr);
    EXPECT_EQ(written, "");
}

// Without a usable library there is no stream at all, rather than a stream that fails later.
TEST_F(AlsaLibraryTest, AMissingOrIncompleteLibraryGivesNoStream) {
    struct Case {
        const char* library;
        const char* what;
    };
    for (const Case& unusable : {Case{"libzep-no-such-library.so.2", "not installed"},
                                 Case{"libm.so.6", "a library without ALSA's functions"}}) {
        SCOPED_TRACE(unusable.what);
        EXPECT_FALSE(AlsaLibrary::load(unusable.library).has_value());
        EXPECT_EQ(AlsaStream::open("default", unusable.library), nullptr);
    }
}

}  // namespace
}  // namespace zep
