// Letter case in the ASCII range only: tag names, attribute names, URL schemes and "see also" are
// matched as HTML matches them, whatever the bytes around them mean in the index's character set.
#pragma once

#include <algorithm>
#include <string>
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
constexpr bool IsAsciiAlpha(char c) {
    return AsciiLower(c) >= 'a' && AsciiLower(c) <= 'z';
}
constexpr bool IsAsciiAlnum(char c) {
    return IsAsciiDigit(c) || IsAsciiAlpha(c);
}
constexpr bool IsAsciiHexDigit(char c) {
    return IsAsciiDigit(c) || (AsciiLower(c) >= 'a' && AsciiLower(c) <= 'f');
}

// lower must be in lower case already.
constexpr bool EqualsIgnoringAsciiCase(std::string_view text, std::string_view lower) {
    return text.size() == lower.size() && std::equal(text.begin(), text.end(), lower.begin(), lower.end(),
                                                     [](char a, char b) { return AsciiLower(a) == b; });
}

// a and b are the same but for the letter case of ASCII letters.
constexpr bool EqualsAsciiFolded(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), b.end(),
                                              [](char x, char y) { return AsciiLower(x) == AsciiLower(y); });
}

inline std::string AsciiLowered(std::string_view text) {
    std::string lowered(text);
    for (char &c : lowered) c = AsciiLower(c);
    return lowered;
}

}  // namespace quorvel
