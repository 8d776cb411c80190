// Plain text made HTML text: & < > as character references, and '"' too where the text stands in an
// attribute value. (The classic page keeps an index's own references; see page/PagePiece.h.)
#pragma once

#include <string>
#include <string_view>

namespace quorvel {

inline std::string HtmlEscaped(std::string_view text, bool attribute) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += attribute ? "&quot;" : "\"";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace quorvel
