#include "index/text/ScriptScheme.h"

#include <cstddef>
#include <optional>

#include "index/text/Ascii.h"
#include "index/text/CharacterReferences.h"
#include "index/text/Iso2022Jp.h"

namespace quorvel {

namespace {

constexpr std::size_t kLongestScriptScheme = std::string_view("javascript").size();

// A decoded character of a target as a browser reads it: -1 for one that can be no part of a scheme
// (nor of the blanks before it), kNothing for bytes read as nothing, else its code.
constexpr int kNothing = -2;
struct Decoded {
    int c;
    std::size_t size;  // bytes of the target it took
};

// Reads the character at the start of rest, decoding a character reference as the page's tokenizer
// would. NUL and anything past ASCII decode to characters no scheme holds.
Decoded DecodeOne(std::string_view rest) {
    // Read as ISO-2022-JP, a switch to ASCII between the letters of a scheme disappears.
    if (const std::size_t size = Iso2022JpAsciiSwitchAt(rest)) return {kNothing, size};
    if (rest[0] != '&') return {static_cast<unsigned char>(rest[0]), 1};
    const std::optional<CharacterReference> reference = ReadCharacterReference(rest);
    if (!reference) return {'&', 1};
    const char32_t code = reference->code;
    return {code >= 1 && code < 0x80 ? static_cast<int>(code) : -1, reference->size};
}

}  // namespace

bool IsScriptScheme(std::string_view scheme) {
    return EqualsIgnoringAsciiCase(scheme, "javascript") || EqualsIgnoringAsciiCase(scheme, "vbscript") ||
           EqualsIgnoringAsciiCase(scheme, "data");
}

bool IsScriptUrl(std::string_view url) {
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon > kLongestScriptScheme) return false;
    const std::string_view scheme = url.substr(0, colon);
    for (const char c : scheme) {
        if (!IsSchemeByte(static_cast<unsigned char>(c))) return false;
    }
    return IsScriptScheme(scheme);
}

namespace {

// Enough bytes past a decoded character for every look-ahead of the decoding to have been made.
constexpr std::size_t kDecodingMargin = 64;

// IsScriptTarget, on target whole (complete) or on its first bytes only; nullopt when the bytes past
// them could change the answer.
std::optional<bool> JudgeTarget(std::string_view target, bool complete) {
    char scheme[kLongestScriptScheme];
    // Nearly every target starts with plain scheme or path bytes that end in something other than a
    // reference, a blank or a control; those are settled here, byte by byte, with nothing to decode.
    std::size_t plain = 0;
    while (plain < target.size() && plain < kLongestScriptScheme &&
           IsSchemeByte(static_cast<unsigned char>(target[plain]))) {
        scheme[plain] = target[plain];
        ++plain;
    }
    if (plain == target.size()) return complete ? std::optional(false) : std::nullopt;
    const auto stop = static_cast<unsigned char>(target[plain]);
    if (stop == ':') return IsScriptScheme(std::string_view(scheme, plain));
    if (stop != '&' && stop > 0x20 && !IsSchemeByte(stop)) return false;

    std::size_t length = 0;
    bool leading = true;
    while (!target.empty()) {
        const Decoded decoded = DecodeOne(target);
        if (!complete && target.size() - decoded.size < kDecodingMargin) return std::nullopt;
        target.remove_prefix(decoded.size);
        const int c = decoded.c;
        if (c == kNothing) continue;
        if (c == '\t' || c == '\n' || c == '\r') continue;  // the URL parser drops these anywhere
        if (leading && c >= 0 && c <= 0x20) continue;       // and leading blanks and controls
        leading = false;
        if (c == ':') return IsScriptScheme(std::string_view(scheme, length));
        if (!IsSchemeByte(c) || length == kLongestScriptScheme) return false;
        scheme[length++] = static_cast<char>(c);  // a scheme byte is ASCII
    }
    return complete ? std::optional(false) : std::nullopt;
}

}  // namespace

bool IsScriptTarget(std::string_view target) {
    return *JudgeTarget(target, true);
}

std::optional<bool> IsScriptTargetStart(std::string_view start) {
    return JudgeTarget(start, false);
}

}  // namespace quorvel
