// How values reach the page. Keywords, titles, targets, the page title and the index path are HTML text
// already, so their character references (&amp;, &lt;, ...) are kept as they stand; only what would
// turn them into markup is changed: '<' and '>' are written as &lt; and &gt;, inside an href '"' as
// &quot;, a target whose scheme would run script is written empty, and a value that could leave an
// ISO-2022-JP reader out of ASCII gets the switch back to ASCII after it (text/Iso2022Jp.h). Both readers'
// line forms write through here, so no page can carry markup or script from its index.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "index/text/Iso2022Jp.h"

namespace quorvel {

enum class PieceKind : unsigned char {
    Markup,  // the page's own markup, written as it stands
    Text,    // a value shown as text
    Target,  // a value inside href="..."
};

// A value too long to hold in memory, kept elsewhere (a scratch file) and read back in slices.
class LongValue {
public:
    virtual ~LongValue() = default;
    virtual std::uint64_t Size() const = 0;
    // Copies size bytes from offset on into to.
    virtual void Read(std::uint64_t offset, char *to, std::size_t size) const = 0;
};

// A value as the line forms take it: bytes in memory, or a long value.
struct PageValue {
    constexpr PageValue(std::string_view value) : bytes(value) {}
    constexpr PageValue(const char *value) : bytes(value) {}
    PageValue(const std::string &value) : bytes(value) {}
    constexpr PageValue(const LongValue &value) : longValue(&value) {}

    std::string_view bytes;
    const LongValue *longValue = nullptr;
};

// One piece of a page line. Literals are markup; values say what they are with AsText or AsTarget.
struct PagePiece {
    constexpr PagePiece(const char *markup) : bytes(markup) {}
    constexpr PagePiece(std::string_view markup) : bytes(markup) {}
    constexpr PagePiece(const PageValue &value, PieceKind valueKind)
        : bytes(value.bytes), longValue(value.longValue), kind(valueKind) {}

    std::string_view bytes;
    const LongValue *longValue = nullptr;  // in place of bytes
    PieceKind kind = PieceKind::Markup;
};

constexpr PagePiece AsText(const PageValue &value) {
    return {value, PieceKind::Text};
}
constexpr PagePiece AsTarget(const PageValue &value) {
    return {value, PieceKind::Target};
}

// The most bytes piece can take on the page: every byte of a value may become a reference, and a
// value may need the switch back to ASCII. A long value counts as more than any block.
constexpr std::size_t MaxPageSize(const PagePiece &piece) {
    return piece.longValue                   ? std::size_t{1} << 48
           : piece.kind == PieceKind::Markup ? piece.bytes.size()
           : piece.kind == PieceKind::Text   ? 4 * piece.bytes.size() + kIso2022JpAscii.size()
                                             : 6 * piece.bytes.size() + kIso2022JpAscii.size();
}

// Writes piece (never a long value) at at, which has room for MaxPageSize(piece) bytes, and returns the
// end of what it wrote.
char *WritePiece(const PagePiece &piece, char *at);

// Appends piece; a long value is read whole for it.
void AppendPiece(std::string &line, const PagePiece &piece);

// Writes value as text (inAttribute false) or as the inside of an attribute, with no scheme check and
// no switch back to ASCII; at has room for 6 * value.size() bytes. Sets holdsEscape when value holds
// ESC. For writing a value in slices.
char *WriteEscaped(std::string_view value, bool inAttribute, char *at, bool &holdsEscape);

// Ends a value written at at: the switch back to ASCII when the value needs it, given whether it held
// ESC and its last bytes (ending). Returns the end.
char *EndValue(std::string_view ending, bool holdsEscape, char *at);

}  // namespace quorvel
