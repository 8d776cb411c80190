// How values reach the page. Keywords, titles, targets, the page title and the index path are HTML text
// already, so their character references (&amp;, &lt;, ...) are kept as they stand; only what would
// turn them into markup is changed: '<' and '>' are written as &lt; and &gt;, inside an href '"' as
// &quot;, a target whose scheme would run script is written empty, and a value that could leave an
// ISO-2022-JP reader out of ASCII gets the switch back to ASCII after it (text/Iso2022Jp.h). Both readers'
// line forms write through here, so no page can carry markup or script from its index.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "index/text/Iso2022Jp.h"

namespace quorvel {

enum class PieceKind : unsigned char {
    Markup,  // the page's own markup, written as it stands
    Text,    // a value shown as text
    Target,  // a value inside href="..."
};

// One piece of a page line. Literals are markup; values say what they are with AsText or AsTarget.
struct PagePiece {
    constexpr PagePiece(const char *markup) : bytes(markup) {}
    constexpr PagePiece(std::string_view markup) : bytes(markup) {}
    constexpr PagePiece(std::string_view value, PieceKind valueKind) : bytes(value), kind(valueKind) {}

    std::string_view bytes;
    PieceKind kind = PieceKind::Markup;
};

constexpr PagePiece AsText(std::string_view value) {
    return {value, PieceKind::Text};
}
constexpr PagePiece AsTarget(std::string_view value) {
    return {value, PieceKind::Target};
}

// The most bytes piece can take on the page: every byte of a value may become a reference, and a
// value may need the switch back to ASCII.
constexpr std::size_t MaxPageSize(const PagePiece &piece) {
    return piece.kind == PieceKind::Markup ? piece.bytes.size()
           : piece.kind == PieceKind::Text ? 4 * piece.bytes.size() + kIso2022JpAscii.size()
                                           : 6 * piece.bytes.size() + kIso2022JpAscii.size();
}

// Writes piece at at, which has room for MaxPageSize(piece) bytes, and returns the end of what it wrote.
char *WritePiece(const PagePiece &piece, char *at);

void AppendPiece(std::string &line, const PagePiece &piece);

// Ends a value written at at: the switch back to ASCII when value needs it. Returns the end.
char *EndValue(std::string_view value, char *at);

// Writes value as text (inAttribute false) or as the inside of an attribute, with no scheme check and
// no switch back to ASCII; at has room for 6 * value.size() bytes. For writing a value in slices.
char *WriteEscaped(std::string_view value, bool inAttribute, char *at);

}  // namespace quorvel
