#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "core/ProgramError.hpp"

namespace zep {

// A fresh directory for each test, where the record file and whatever stands in its way live.
class RecordDirectory : public testing::Test {
protected:
    using Path = std::filesystem::path;

    void SetUp() override {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zep-record-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // Restore write access so that everything can be removed.
        std::error_code ignored;
        std::filesystem::permissions(dir_, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(dir_, ignored);
    }

    [[nodiscard]] std::string path(const std::string& name = "rekord.dat") const {
        return (dir_ / name).string();
    }
    void put(const std::string& name, const std::string& bytes) const {
        std::ofstream(path(name), std::ios::binary) << bytes;
    }
    [[nodiscard]] std::string contents(const std::string& name = "rekord.dat") const {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The first line the record probe, run by `command`, writes: what it read or the error; none
    // from a probe still running after 20 s, which is killed.
    [[nodiscard]] static std::string probeLine(const std::string& command) {
        const std::string bounded = "timeout -s KILL 20 " + command;
        FILE* probe = ::popen(bounded.c_str(), "r");  // NOLINT(cert-env33-c): the test's own
        if (probe == nullptr) return "cannot run the probe";
        std::string line(256, '\0');
        if (std::fgets(line.data(), static_cast<int>(line.size()), probe) == nullptr) line.clear();
        ::pclose(probe);
        line.resize(line.find('\n') == std::string::npos ? 0 : line.find('\n'));
        return line;
    }
    // The names in the directory other than `except`.
    [[nodiscard]] int strayFiles(const std::string& except) const {
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
            if (entry.path().filename() != except) ++count;
        }
        return count;
    }
    // Every name below the directory with what it is: a link's text, a file's bytes, a
    // directory or another kind of file.
    [[nodiscard]] std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> names;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_)) {
            const Path& p = entry.path();
            std::string& what = names[p.lexically_relative(dir_).string()];
            if (entry.is_symlink()) {
                what = "link to " + std::filesystem::read_symlink(p).string();
            } else if (entry.is_regular_file()) {
                what = "file " + contents(p.lexically_relative(dir_).string());
            } else {
                what = entry.is_directory() ? "directory" : "special";
            }
        }
        return names;
    }

    Path dir_;
};

// The number of the ProgramError that `operation` raises, or 0.
inline int errorOf(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const ProgramError& e) {
        return e.number();
    }
    return 0;
}

inline bool runningAsRoot() {
    return ::geteuid() == 0;
}

}  // namespace zep
