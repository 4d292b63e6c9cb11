#pragma once

#include <string_view>

namespace zep {

// Writes every byte to `fd`, through short writes and interruptions; a descriptor that is full
// and non-blocking is waited on until it takes more. Stops at an error or a descriptor that
// takes nothing: whoever reads it is gone, and the caller goes on rather than fail.
// Async-signal-safe.
void writeAll(int fd, std::string_view bytes) noexcept;

// Writes what `fd` takes within `budgetMs` and gives up on the rest: for signal handlers,
// which must not hang on a terminal nobody reads. Async-signal-safe.
void writeWithoutBlocking(int fd, std::string_view bytes, int budgetMs) noexcept;

}  // namespace zep
