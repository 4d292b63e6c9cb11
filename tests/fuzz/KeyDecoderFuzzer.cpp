// Random bytes in two feeds, with and without quiet input between them: the decoder must never
// crash, every key must be a one-byte key or 0 and a scan code, and quiet input must leave no
// bytes pending.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "keys/KeyDecoder.hpp"

namespace {

void checkKey(const zep::Text& key) {
    const bool character = key.size() == 1 && key[0] != '\0';
    const bool extended = key.size() == 2 && key[0] == '\0' && key[1] != '\0';
    if (!character && !extended) std::abort();
}

void drain(zep::KeyDecoder& decoder, bool inputQuiet) {
    while (auto key = decoder.next(inputQuiet))
        checkKey(*key);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t split = data[0];
    const std::uint8_t flags = data[1];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::size_t cut = bytes.empty() ? 0 : split % (bytes.size() + 1);

    zep::KeyDecoder decoder({.lineFeedIsEnter = (flags & 4U) != 0});
    decoder.feed(bytes.substr(0, cut));
    drain(decoder, (flags & 1U) != 0);
    decoder.feed(bytes.substr(cut));
    drain(decoder, (flags & 2U) != 0);
    drain(decoder, true);
    if (decoder.hasPartial()) std::abort();
    return 0;
}
