#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/NumberText.hpp"
#include "core/RecordStore.hpp"

namespace zep {

// Where the reader takes the bytes of a record file from, piece by piece, as far as it needs them.
class RecordSource {
public:
    RecordSource() = default;
    RecordSource(const RecordSource&) = delete;
    RecordSource& operator=(const RecordSource&) = delete;
    virtual ~RecordSource() = default;

    // The bytes after those given so far; empty at the end of the file.
    virtual std::string_view more() = 0;
};

// The most of a file that the reader looks at: a name line a thousand times longer than any the
// game writes still reads, and a file whose first line goes on and on costs no more than this.
// Past it the file counts as ended.
inline constexpr std::size_t kLongestRecordRead = std::size_t{64} << 10U;

// Reads the holder's name (a text field) and the best score (a number field) from the bytes of
// a record file, and nothing after the score. A byte 26 ends the file. Raises 62 when the file
// ends before a field's first character and 6 for a score beyond the range of the game's numbers.
RecordEntry parseRecord(RecordSource& source);
RecordEntry parseRecord(std::string_view bytes);

// The bytes of a record file: the name and the score's text, each line ended by 13 10.
std::string recordBytes(std::string_view holderName, const NumberText& bestScore);

}  // namespace zep
