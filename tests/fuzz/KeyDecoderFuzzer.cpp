// Random bytes in two feeds, with and without quiet input between them: the decoder must never
// crash, every key must be a one-byte key or 0 and a scan code, and quiet input must leave no
// bytes pending. Without quiet input between the feeds, the keys must be those of the bytes fed
// at once: where a read splits the input never changes a key, nor lets a stray byte through.
// Every input encoding is tried.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "keydecoder/KeyDecoder.hpp"

namespace {

using Keys = std::vector<zep::Text>;

void checkKey(const zep::Text& key) {
    const bool character = key.size() == 1 && key[0] != '\0';
    const bool extended = key.size() == 2 && key[0] == '\0' && key[1] != '\0';
    if (!character && !extended) std::abort();
}

void drain(zep::KeyDecoder& decoder, bool inputQuiet, Keys& keys) {
    while (auto key = decoder.next(inputQuiet)) {
        checkKey(*key);
        keys.push_back(*key);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t split = data[0];
    const std::uint8_t flags = data[1];
    const std::string_view bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    const std::size_t cut = bytes.empty() ? 0 : split % (bytes.size() + 1);
    constexpr unsigned kEncodings = 4;
    const zep::KeyDecoder::Options options{
        .lineFeedIsEnter = (flags & 4U) != 0,
        .encoding = static_cast<zep::InputEncoding>((flags >> 3U) % kEncodings),
    };
    const bool quietBetween = (flags & 1U) != 0;

    zep::KeyDecoder decoder(options);
    Keys keys;
    decoder.feed(bytes.substr(0, cut));
    drain(decoder, quietBetween, keys);
    decoder.feed(bytes.substr(cut));
    drain(decoder, (flags & 2U) != 0, keys);
    drain(decoder, true, keys);
    if (decoder.hasPartial()) std::abort();

    if (!quietBetween) {
        zep::KeyDecoder whole(options);
        Keys wholeKeys;
        whole.feed(bytes);
        drain(whole, (flags & 2U) != 0, wholeKeys);
        drain(whole, true, wholeKeys);
        if (wholeKeys != keys) std::abort();
    }
    return 0;
}
