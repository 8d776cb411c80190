// Letter case in the ASCII range only: tag names, attribute names, URL schemes and "see also" are
// matched as HTML matches them, whatever the bytes around them mean in the index's character set.
#pragma once

#include <algorithm>
#include <string_view>

namespace quorvel {

constexpr char AsciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + ('a' - 'A')) : c;
}
constexpr char AsciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

constexpr bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
constexpr bool IsAsciiAlnum(char c) {
    return IsAsciiDigit(c) || (AsciiLower(c) >= 'a' && AsciiLower(c) <= 'z');
}

// lower must be in lower case already.
constexpr bool EqualsIgnoringAsciiCase(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() && std::equal(text.begin(), text.end(), lower.begin(), lower.end(),
                                                     [](char a, char b) { return AsciiLower(a) == b; });
}

}  // namespace quorvel
