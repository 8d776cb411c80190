#include "index/page/PageWriter.h"

#include <algorithm>

#include "index/text/ScriptScheme.h"

namespace quorvel {

PageWriter::PageWriter(ByteSink &out) : block_(out) {}

void PageWriter::Line(std::initializer_list<PagePiece> pieces) {
    // Room for the most the values can grow to; most lines need far less, and the block is large.
    std::size_t most = kLineEnd.size();
    for (const PagePiece &piece : pieces) most += MaxPageSize(piece);
    if (most > kBlock) {
        WriteLongLine(pieces);
        return;
    }
    char *at = block_.Room(most);
    for (const PagePiece &piece : pieces) {
        // Most pieces are markup: copied here, without a call.
        if (piece.kind == PieceKind::Markup) {
            at = std::copy(piece.bytes.begin(), piece.bytes.end(), at);
        } else {
            at = WritePiece(piece, at);
        }
    }
    block_.Commit(std::copy(kLineEnd.begin(), kLineEnd.end(), at));
}

void PageWriter::WriteLongLine(std::initializer_list<PagePiece> pieces) {
    constexpr std::size_t kSlice = kBlock / 8;  // a slice grows at most sixfold
    for (const PagePiece &piece : pieces) {
        // The scheme is judged on the whole target, never on a slice of it.
        if (piece.kind == PieceKind::Target && IsScriptTarget(piece.bytes)) continue;
        for (std::size_t from = 0; from < piece.bytes.size(); from += kSlice) {
            const std::string_view slice = piece.bytes.substr(from, kSlice);
            char *at = block_.Room(6 * slice.size());
            block_.Commit(piece.kind == PieceKind::Markup
                              ? std::copy(slice.begin(), slice.end(), at)
                              : WriteEscaped(slice, piece.kind == PieceKind::Target, at));
        }
        if (piece.kind != PieceKind::Markup) {
            block_.Commit(EndValue(piece.bytes, block_.Room(kIso2022JpAscii.size())));
        }
    }
    block_.Write(kLineEnd);
}

void PageWriter::Flush() {
    block_.Flush();
}

}  // namespace quorvel
