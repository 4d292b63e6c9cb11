/*
 * Recognises the answer to device attributes, whole or still arriving, by its '?' and the digits
 * and semicolons after it.
 */
#include "keydecoder/DeviceAttributes.hpp"

#include <algorithm>

#include "keydecoder/ByteClasses.hpp"

namespace zep {
namespace {

constexpr std::string_view kIntro = "\x1b[";
constexpr char kPrivateMarker = '?';
constexpr char kFinal = 'c';

// True for empty text, so ESC [ ? c counts as an answer.
bool isAttributeList(std::string_view text) noexcept {
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return keybyte::isDigit(c) || c == ';'; });
}

}  // namespace

bool isDeviceAttributesAnswer(std::string_view parameters, char final) noexcept {
    // The marker test comes first because substr(1) throws on empty parameters.
    return final == kFinal && parameters.starts_with(kPrivateMarker) &&
           isAttributeList(parameters.substr(1));
}

bool mayBecomeDeviceAttributes(std::string_view bytes) noexcept {
    if (!bytes.starts_with(kIntro)) return false;
    bytes.remove_prefix(kIntro.size());
    if (bytes.empty()) return true;
    return bytes.front() == kPrivateMarker && isAttributeList(bytes.substr(1));
}

}  // namespace zep
