#include "index/html5/PageOutput.h"

#include <bit>
#include <cstdint>

#include "index/html5/WebLink.h"

namespace quorvel::html5 {

namespace {

// The reference for c, or c itself where it needs none.
std::string_view Reference(const char &c, bool attribute) {
    return c == '&'                  ? "&amp;"
           : c == '<'                ? "&lt;"
           : c == '>'                ? "&gt;"
           : (attribute && c == '"') ? "&quot;"
                                     : std::string_view(&c, 1);
}

// Where the next character to escape (or a long text's marker) is in text from from (text's size for
// none). Most texts have none: eight bytes are looked at together, as numbers.
std::size_t NextToEscape(std::string_view text, std::size_t from, bool attribute) {
    std::size_t i = from;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kLow = 0x7F7F7F7F7F7F7F7Full;
        constexpr std::uint64_t kEach = 0x0101010101010101ull;
        // The top bit of each byte that is 0.
        const auto zeros = [](std::uint64_t x) { return ~(((x & kLow) + kLow) | x | kLow); };
        for (; i + 8 <= text.size(); i += 8) {
            std::uint64_t w = 0;
            std::memcpy(&w, text.data() + i, 8);
            std::uint64_t found =
                zeros(w ^ ('&' * kEach)) | zeros(w ^ ('<' * kEach)) | zeros(w ^ ('>' * kEach));
            found |= zeros(w ^ (static_cast<unsigned char>(LongTexts::kMarkerStart) * kEach));
            if (attribute) found |= zeros(w ^ ('"' * kEach));
            if (found != 0) return i + static_cast<std::size_t>(std::countr_zero(found)) / 8;
        }
    }
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '&' || c == '<' || c == '>' || c == LongTexts::kMarkerStart || (attribute && c == '"'))
            return i;
    }
    return text.size();
}

}  // namespace

void PageOutput::Escaped(std::string_view text, bool attribute) {
    for (std::size_t start = 0;;) {
        const std::size_t at = NextToEscape(text, start, attribute);
        if (at != start) (*this)(text.substr(start, at - start));
        if (at == text.size()) return;
        if (text[at] == LongTexts::kMarkerStart) {
            start = at + longTexts_.ExpandMarker(text.substr(at),
                                                 [&](std::string_view rest) { Escaped(rest, attribute); });
            continue;
        }
        (*this)(Reference(text[at], attribute));
        start = at + 1;
    }
}

std::string FragmentHref(std::string_view id) {
    std::string fragment(1, '#');
    fragment.append(id);
    std::optional<std::string> href = WebHref(fragment);
    return href ? std::move(*href) : fragment;
}

}  // namespace quorvel::html5
