// Whether a link would run script: the one home of the rule both pages follow. A browser runs script
// for javascript: and vbscript: URLs, and data: URLs may hold a page of their own; the scheme is
// matched in any letter case.
#pragma once

#include <optional>
#include <string_view>

namespace quorvel {

// A byte a URL scheme may hold after its first letter.
constexpr bool IsSchemeByte(int c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '+' ||
           c == '-' || c == '.';
}

// scheme, in any letter case, is javascript, vbscript or data.
bool IsScriptScheme(std::string_view scheme);

// True when url, as the URL parser holds it (tabs and line breaks dropped, blanks around it trimmed),
// starts with a script scheme and its ':'.
bool IsScriptUrl(std::string_view url);

// True when a browser would read target, the raw text of an attribute value, as a javascript:,
// vbscript: or data: URL: after decoding its character references, passing over leading blanks and
// control characters, and dropping tabs and line breaks, as the attribute's tokenizer and the URL
// parser do, in any letter case, and after dropping the switches to ASCII that a page read as
// ISO-2022-JP does not show.
bool IsScriptTarget(std::string_view target);

// The same judged on the first bytes of a target too long to hold: nullopt when the bytes after start
// could change the answer (start is then all blanks, controls and references, or nearly so).
std::optional<bool> IsScriptTargetStart(std::string_view start);

}  // namespace quorvel
