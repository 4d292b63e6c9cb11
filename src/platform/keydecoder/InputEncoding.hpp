#pragma once

#include <cstdint>

namespace zep {

// How the terminal encodes typed text beyond ASCII, as the locale's character set says.
enum class InputEncoding : std::uint8_t {
    Utf8,
    Latin1,  // ISO-8859-1: a byte is the character of the same number
    Latin9,  // ISO-8859-15: Latin-1 with eight of its characters replaced, the euro sign among them
    Ascii,   // no byte above 0x7f is a character
};

}  // namespace zep
