// Character references as a browser reads them in an attribute value: &#NNN;, &#xHH;, the named
// references of HTML 4, and the few of HTML5 that spell URL punctuation (&Tab; &NewLine; &colon; ...). Index
// values are attribute values, so a name without its ';' counts only where a browser would take it there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvel {

struct CharacterReference {
    char32_t code;     // as written: a numeric one may be out of range, a surrogate or a C1 code
    std::size_t size;  // bytes of the text it takes, '&' and ';' included
    bool numeric;
};

// The reference at the start of at (which starts with '&'), or nothing when the '&' is a plain one.
std::optional<CharacterReference> ReadCharacterReference(std::string_view at);

}  // namespace quorvel
