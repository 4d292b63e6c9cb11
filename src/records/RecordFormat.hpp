#pragma once

#include <string>
#include <string_view>

#include "core/NumberText.hpp"
#include "records/RecordStore.hpp"

namespace zep {

// Reads the holder's name (a text field) and the best score (a number field) from the bytes of
// a record file. A byte 26 ends the file. Raises 62 when the file ends before a field's first
// character and 6 for a score beyond the range of the game's numbers.
RecordEntry parseRecord(std::string_view bytes);

// The bytes of a record file: the name and the score's text, each line ended by 13 10.
std::string recordBytes(std::string_view holderName, const NumberText& bestScore);

}  // namespace zep
