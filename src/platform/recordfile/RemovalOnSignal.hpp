#pragma once

#include <string_view>

namespace zep {

// Keeps a file name to be removed if the program dies of a signal while the guard lives: the
// named temporary file of a record being written. One name at a time; the name is copied into a
// fixed buffer, so the signal handler needs neither memory nor locks.
class RemovalOnSignal {
public:
    explicit RemovalOnSignal(std::string_view path) noexcept;
    RemovalOnSignal(const RemovalOnSignal&) = delete;
    RemovalOnSignal& operator=(const RemovalOnSignal&) = delete;
    // Lets the name go: from then on a signal leaves it alone.
    ~RemovalOnSignal();
};

}  // namespace zep
