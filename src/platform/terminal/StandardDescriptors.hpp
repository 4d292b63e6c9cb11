#pragma once

namespace zep {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed, so that no file the
// program opens later (a pipe, the record file) takes the place of its input or output: a
// closed input then ends as an ended input does. Call it before anything else.
void openNullOnClosedStandardDescriptors() noexcept;

}  // namespace zep
