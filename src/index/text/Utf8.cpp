/*
 * Measures, checks, writes and reads UTF-8, with ReadUtf8Lead giving both checkers their rules.
 * Utf8SequenceSize judges one sequence held whole, while Utf8Check carries its place in a sequence
 * from one Feed to the next. NextUtf8Code checks nothing and relies on well-formed text.
 */
#include "index/text/Utf8.h"

#include <cstdint>
#include <cstring>

namespace quorvel {

std::size_t Utf8SequenceSize(std::string_view bytes) {
    const Utf8Lead lead = ReadUtf8Lead(static_cast<unsigned char>(bytes[0]));
    // A sequence cut off by the end of bytes gives 0, just as a malformed one does. bytes must not
    // be empty, since its first byte is read unchecked.
    if (lead.size <= 1 || bytes.size() < lead.size) return lead.size == 1 ? 1 : 0;
    const auto b = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (b(1) < lead.low || b(1) > lead.high) return 0;
    for (std::size_t i = 2; i < lead.size; ++i) {
        if (b(i) < 0x80 || b(i) > 0xBF) return 0;
    }
    return lead.size;
}

void Utf8Check::Feed(std::string_view bytes) {
    for (std::size_t i = 0; i < bytes.size() && valid_; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (pending_ > 0) {
            if (b < lowest_ || b > highest_) {
                valid_ = false;
                break;
            }
            --pending_;
            // Only the second byte has narrowed bounds: after ED it must be 80..9F, so ED A0
            // fails, while a third byte may again be 80..BF.
            lowest_ = 0x80;
            highest_ = 0xBF;
            continue;
        }
        if (b < 0x80) {
            // Long runs of ASCII are the rule: skip them eight at a time.
            while (i + 8 <= bytes.size()) {
                std::uint64_t word;
                std::memcpy(&word, bytes.data() + i, sizeof word);
                if (word & 0x8080808080808080ULL) break;
                i += 8;
            }
            // The for loop still adds one, so step back to have the non-ASCII byte read next. i
            // has moved by at least eight here and cannot wrap.
            if (i < bytes.size() && static_cast<unsigned char>(bytes[i]) >= 0x80) --i;
            continue;
        }
        const Utf8Lead lead = ReadUtf8Lead(b);
        if (lead.size == 0) {
            valid_ = false;
            break;
        }
        pending_ = lead.size - 1;
        lowest_ = lead.low;
        highest_ = lead.high;
    }
}

bool IsValidUtf8(std::string_view bytes) {
    Utf8Check check;
    check.Feed(bytes);
    return check.Valid();
}

void AppendUtf8(char32_t code, std::string &out) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

char32_t NextUtf8Code(std::string_view text, std::size_t &at) {
    const auto byte = [&](std::size_t i) {
        return static_cast<char32_t>(static_cast<unsigned char>(text[i]));
    };
    const char32_t lead = byte(at);
    if (lead < 0x80) return ++at, lead;
    const std::size_t size = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    // The mask keeps the lead's payload bits: 1F, 0F or 07 for two, three or four bytes. E2 82 AC
    // gives 2, then 82, then 20AC.
    char32_t code = lead & (0x3Fu >> (size - 1));
    for (std::size_t i = 1; i < size && at + i < text.size(); ++i) code = (code << 6) | (byte(at + i) & 0x3F);
    at += size;
    return code;
}

}  // namespace quorvel
