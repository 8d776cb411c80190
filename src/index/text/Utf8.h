// UTF-8 as the encoding standard defines it: the one table of lead bytes, with the bounds that keep
// out overlong forms, surrogates and code points past U+10FFFF. Everything that asks whether bytes
// are UTF-8 (the window choosing its character set, the web page choosing its decoding) asks here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quorvel {

// What a lead byte starts: size 0 when it starts no sequence (a continuation byte, C0, C1, F5..FF);
// the second byte must lie in [low, high], every later one in [80, BF].
struct Utf8Lead {
    unsigned char size;
    unsigned char low;
    unsigned char high;
};

constexpr Utf8Lead ReadUtf8Lead(unsigned char lead) {
    if (lead < 0x80) return {1, 0, 0};
    if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
    if (lead >= 0xE0 && lead <= 0xEF)
        return {3, static_cast<unsigned char>(lead == 0xE0 ? 0xA0 : 0x80),
                static_cast<unsigned char>(lead == 0xED ? 0x9F : 0xBF)};
    if (lead >= 0xF0 && lead <= 0xF4)
        return {4, static_cast<unsigned char>(lead == 0xF0 ? 0x90 : 0x80),
                static_cast<unsigned char>(lead == 0xF4 ? 0x8F : 0xBF)};
    return {0, 0, 0};
}

// How many bytes make the well-formed sequence at the start of bytes, or 0 when it is not one.
std::size_t Utf8SequenceSize(std::string_view bytes);

// Checks bytes given in pieces for being well-formed UTF-8; a sequence may be cut between pieces, as
// it is between two reads of a file.
class Utf8Check {
public:
    void Feed(std::string_view bytes);
    // True once all pieces are given when all of them were UTF-8.
    bool Valid() const { return valid_ && pending_ == 0; }

private:
    bool valid_ = true;
    int pending_ = 0;              // continuation bytes still expected
    unsigned char lowest_ = 0x80;  // bounds of the next continuation byte (overlongs, surrogates, range)
    unsigned char highest_ = 0xBF;
};

bool IsValidUtf8(std::string_view bytes);

// The code point at at in text, which must be well-formed UTF-8 (text this program decoded itself), and
// moves at past it.
char32_t NextUtf8Code(std::string_view text, std::size_t &at);

// Appends the UTF-8 for code.
void AppendUtf8(char32_t code, std::string &out);

}  // namespace quorvel
