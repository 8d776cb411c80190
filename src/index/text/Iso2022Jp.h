// The escape sequences of ISO-2022-JP, a charset every browser knows and a server may name for a page
// that names none. In it, ESC $ B (and ESC $ @, ESC ( I) make the bytes after it stand for Japanese
// characters, so that ASCII quotes and brackets would no longer be read as such, and ESC ( B (or
// ESC ( J) returns to ASCII and is itself read as nothing at all. Index text holding ESC must
// therefore end in ASCII before the page's own markup goes on.
#pragma once

#include <cstddef>
#include <string_view>

namespace quorvel {

// Returns to ASCII.
inline constexpr std::string_view kIso2022JpAscii = "\x1B(B";

// The bytes at the start of text that switch to ASCII (ESC ( B) or to its JIS-Roman twin (ESC ( J),
// in which quotes and brackets are the same bytes, or 0.
constexpr std::size_t Iso2022JpAsciiSwitchAt(std::string_view text) {
    return text.size() >= 3 && text[0] == '\x1B' && text[1] == '(' && (text[2] == 'B' || text[2] == 'J') ? 3
                                                                                                         : 0;
}

// Whether text may leave an ISO-2022-JP reader in a mode other than ASCII: it holds ESC and does not end
// in a switch back. Real ISO-2022-JP text always ends in one, so it is never changed.
// The same for text read in slices: whether it holds ESC, and its last three bytes (or all of it).
constexpr bool MayLeaveIso2022JpAscii(bool holdsEscape, std::string_view ending) {
    return holdsEscape &&
           Iso2022JpAsciiSwitchAt(ending.substr(ending.size() < 3 ? 0 : ending.size() - 3)) == 0;
}
constexpr bool MayLeaveIso2022JpAscii(std::string_view text) {
    return MayLeaveIso2022JpAscii(text.find('\x1B') != std::string_view::npos, text);
}

}  // namespace quorvel
