/*
 * Looks up the fixed text for an error number in one table that errorMessage and
 * ProgramError::what share, so both word the same error alike.
 */
#include "core/ProgramError.hpp"

#include <array>
#include <utility>

namespace zep {

namespace {

struct Message {
    int number;
    const char* text;
};

// The array takes its size from the rows, so adding a row needs no count changed.
constexpr std::array kMessages{
    Message{error::IllegalFunctionCall, "Illegal function call"},
    Message{error::Overflow, "Overflow"},
    Message{error::FileNotFound, "File not found"},
    Message{error::DeviceIo, "Device I/O error"},
    Message{error::DiskFull, "Disk full"},
    Message{error::InputPastEnd, "Input past end of file"},
    Message{error::TooManyFiles, "Too many files"},
    Message{error::PermissionDenied, "Permission denied"},
    Message{error::DiskNotReady, "Disk not ready"},
    Message{error::DiskMedia, "Disk-media error"},
    Message{error::PathFileAccess, "Path/File access error"},
    Message{error::PathNotFound, "Path not found"},
};

constexpr const char* kUnknown = "Unprintable error";

// Returns a string literal, which outlives any exception and lets what() stay noexcept without
// allocating. 6 gives "Overflow"; 7 matches no row and gives kUnknown.
const char* messageText(int number) {
    for (const auto& m : kMessages) {
        if (m.number == number) return m.text;
    }
    return kUnknown;
}

}  // namespace

std::string_view errorMessage(int number) {
    return messageText(number);
}

ProgramError::ProgramError(int number, std::string where)
    : number_(number), where_(std::move(where)) {}

const char* ProgramError::what() const noexcept {
    return messageText(number_);
}

}  // namespace zep
