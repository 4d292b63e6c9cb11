#pragma once

#include <cstdint>

namespace zep {

// Opening for reading has its own fallback: whatever else keeps a file from being read counts
// as not found. Every other step (reading, creating, writing, closing) falls back to a device
// error.
enum class FileStep : std::uint8_t { OpeningForReading, Other };

// The program's error number for a failure of the system with errno value `errnoValue`.
// `directoryMissing` tells a missing directory (76) from a missing file (53) for ENOENT.
int fileErrorNumber(int errnoValue, FileStep step, bool directoryMissing = false) noexcept;

}  // namespace zep
