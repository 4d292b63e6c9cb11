#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zep {

// A test that loads ALSA gets a scratch folder of its own with a home and a runtime folder in
// it: ALSA's PulseAudio hook asks for a server whenever ALSA reads its configuration, and its
// client would otherwise make a runtime folder in /tmp and a link to it in the player's home.
// The folder and the variables go when the test ends.
class PrivateSoundFolders : public ::testing::Test {
protected:
    void SetUp() override {
        // A death test's child is a new run of the test program that sets the fixture up again
        // and ends without tearing it down: it takes its parent's folder, which the parent removes.
        if (const char* parent = std::getenv(kFolderVariable)) {  // NOLINT(concurrency-mt-unsafe)
            folder_ = parent;
            return;
        }
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zep-sound-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        owner_ = true;
        std::filesystem::create_directory(folder_ / "home");
        std::filesystem::create_directory(folder_ / "run");
        std::filesystem::permissions(folder_ / "run", std::filesystem::perms::owner_all);
        set(kFolderVariable, folder_.string());
        set("HOME", (folder_ / "home").string());
        set("XDG_RUNTIME_DIR", (folder_ / "run").string());
        set("PULSE_RUNTIME_PATH", (folder_ / "run/pulse").string());
        set("PULSE_SERVER", std::nullopt);
    }

    void TearDown() override {
        if (!owner_) return;
        // No other thread runs while a test sets up or tears down.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second) {
                setenv(it->first.c_str(), it->second->c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
            } else {
                unsetenv(it->first.c_str());  // NOLINT(concurrency-mt-unsafe)
            }
        }
        std::filesystem::remove_all(folder_);
    }

    [[nodiscard]] const std::filesystem::path& folder() const { return folder_; }

    // Sets (or, with nothing, unsets) a variable for the test, to be restored at its end.
    void set(const std::string& name, const std::optional<std::string>& value) {
        const char* old = std::getenv(name.c_str());  // NOLINT(concurrency-mt-unsafe)
        saved_.emplace_back(name, old != nullptr ? std::optional<std::string>(old) : std::nullopt);
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);  // NOLINT(concurrency-mt-unsafe)
        } else {
            unsetenv(name.c_str());  // NOLINT(concurrency-mt-unsafe)
        }
    }

private:
    static constexpr const char* kFolderVariable = "ZEP_TEST_SOUND_FOLDER";
    std::filesystem::path folder_;
    bool owner_ = false;
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

}  // namespace zep
