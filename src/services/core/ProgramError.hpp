#pragma once

#include <exception>
#include <string>
#include <string_view>

namespace zep {

// Error numbers the program can raise; the report shows the message that belongs to each.
namespace error {
inline constexpr int IllegalFunctionCall = 5;
inline constexpr int Overflow = 6;
inline constexpr int FileNotFound = 53;
inline constexpr int DeviceIo = 57;
inline constexpr int DiskFull = 61;
inline constexpr int InputPastEnd = 62;
inline constexpr int TooManyFiles = 67;
inline constexpr int PermissionDenied = 70;
inline constexpr int DiskNotReady = 71;
inline constexpr int DiskMedia = 72;
inline constexpr int PathFileAccess = 75;
inline constexpr int PathNotFound = 76;
}  // namespace error

// The message shown for an error number ("Overflow" for 6); "Unprintable error" for unknown
// numbers.
std::string_view errorMessage(int number);

// Raised by an operation that cannot do its work; it never comes back to its caller.
// `where` names, in the program's own words, the operation that failed.
class ProgramError : public std::exception {
public:
    ProgramError(int number, std::string where);

    [[nodiscard]] int number() const noexcept { return number_; }
    [[nodiscard]] const std::string& where() const noexcept { return where_; }
    [[nodiscard]] const char* what() const noexcept override;

private:
    int number_;
    std::string where_;
};

}  // namespace zep
