#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/ProgramError.hpp"
#include "recordfile/RecordFormat.hpp"

namespace {

// The bytes in pieces of a few bytes each, as reading a file gives them.
class Pieces final : public zep::RecordSource {
public:
    Pieces(std::string_view bytes, std::size_t piece) : bytes_(bytes), piece_(piece) {}
    std::string_view more() override {
        const std::string_view next = bytes_.substr(0, piece_);
        bytes_.remove_prefix(next.size());
        return next;
    }

private:
    std::string_view bytes_;
    std::size_t piece_;
};

// The record, or the number of the error raised (0 for none).
struct Outcome {
    zep::RecordEntry entry;
    int number = 0;
};

template <typename Source>
Outcome parse(Source&& source) {
    Outcome outcome;
    try {
        outcome.entry = zep::parseRecord(source);
    } catch (const zep::ProgramError& e) {
        outcome.number = e.number();
    }
    return outcome;
}

}  // namespace

// Any bytes in the record file must give a record or a numbered error, never a crash, and the
// same however the file's bytes come in.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const Outcome whole = parse(bytes);
    if (whole.number != 0 && whole.number != zep::error::InputPastEnd &&
        whole.number != zep::error::Overflow) {
        __builtin_trap();
    }
    if (whole.number == 0 && whole.entry.holderName.size() > size) __builtin_trap();
    const std::size_t piece = size == 0 ? 1 : data[0] % 7U + 1U;
    Pieces pieces(bytes, piece);
    const Outcome pieced = parse(pieces);
    if (pieced.number != whole.number || pieced.entry.holderName != whole.entry.holderName ||
        pieced.entry.bestScore.value() != whole.entry.bestScore.value()) {
        __builtin_trap();
    }
    return 0;
}
