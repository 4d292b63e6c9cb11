#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/ProgramError.hpp"
#include "records/RecordFormat.hpp"

// Any bytes in the record file must give a record or a numbered error, never a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    try {
        const zep::RecordEntry entry = zep::parseRecord(bytes);
        if (entry.holderName.size() > size) __builtin_trap();
    } catch (const zep::ProgramError& e) {
        if (e.number() != zep::error::InputPastEnd && e.number() != zep::error::Overflow) {
            __builtin_trap();
        }
    }
    return 0;
}
