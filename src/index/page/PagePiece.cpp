/*
 * Turns the pieces of a page line into bytes, escaping values on the way. AppendPiece makes room
 * in the line and calls WritePiece, which copies markup untouched and sends values through
 * WriteEscaped and then EndValue. These two can also be called directly, for a value written in
 * slices.
 */
#include "index/page/PagePiece.h"

#include <cstring>

#include "index/files/BlockWriter.h"
#include "index/text/ByteScan.h"
#include "index/text/ScriptScheme.h"

namespace quorvel {

namespace {

// The bytes the escaping pass stops at: those a value may not hold as they stand (in text '<' and
// '>'; in an attribute '"' too), and ESC, whose presence decides the switch back to ASCII, so that one
// scan answers both.
constexpr ByteSet kTextStops("<>\x1B"), kAttributeStops("<>\"\x1B");

char *Copy(std::string_view bytes, char *at) {
    return CopyBytes(bytes.data(), bytes.size(), at);
}

}  // namespace

char *WriteEscaped(std::string_view value, bool inAttribute, char *at, bool &holdsEscape) {
    const ByteSet &stops = inAttribute ? kAttributeStops : kTextStops;
    const char *p = value.data();
    const char *const end = p + value.size();
    for (;;) {
        const char *stop = FindFirstOf(p, end, stops);
        at = Copy(std::string_view(p, static_cast<std::size_t>(stop - p)), at);
        // Tested before stop is read, since end may not be dereferenced.
        if (stop == end) return at;
        const std::string_view written = *stop == '<'   ? "&lt;"
                                         : *stop == '>' ? "&gt;"
                                         : *stop == '"' ? "&quot;"
                                                        : "\x1B";
        // Only ever set, never cleared, so the flag carries over from slice to slice.
        holdsEscape = holdsEscape || *stop == '\x1B';
        at = Copy(written, at);
        p = stop + 1;
    }
}

char *EndValue(std::string_view value, bool holdsEscape, char *at) {
    return MayLeaveIso2022JpAscii(holdsEscape, value) ? Copy(kIso2022JpAscii, at) : at;
}

char *WritePiece(const PagePiece &piece, char *at) {
    if (piece.kind == PieceKind::Markup) return Copy(piece.bytes, at);
    // Writing nothing leaves the href empty while the link's markup around it stays whole.
    if (piece.kind == PieceKind::Target && IsScriptTarget(piece.bytes)) return at;
    bool holdsEscape = false;
    at = WriteEscaped(piece.bytes, piece.kind == PieceKind::Target, at, holdsEscape);
    return EndValue(piece.bytes, holdsEscape, at);
}

void AppendPiece(std::string &line, const PagePiece &piece) {
    if (piece.longValue) {
        std::string whole(static_cast<std::size_t>(piece.longValue->Size()), '\0');
        piece.longValue->Read(0, whole.data(), whole.size());
        // The new piece has no longValue, so this recurses only once.
        AppendPiece(line, PagePiece(whole, piece.kind));
        return;
    }
    const std::size_t size = line.size();
    // Grown to the worst case, then cut to what was written: the text "a<b" gets room for 12 bytes
    // plus the switch, and takes 6 when no switch is needed.
    line.resize(size + MaxPageSize(piece));
    line.resize(static_cast<std::size_t>(WritePiece(piece, line.data() + size) - line.data()));
}

}  // namespace quorvel
