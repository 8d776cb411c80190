#include "index/page/PageWriter.h"

#include <algorithm>

#include "index/text/ScriptScheme.h"

namespace quorvel {

PageWriter::PageWriter(ByteSink &out) : out_(out), block_(std::make_unique_for_overwrite<char[]>(kBlock)) {}

void PageWriter::Line(std::initializer_list<PagePiece> pieces) {
    // Room for the most the values can grow to; most lines need far less, and the block is large.
    std::size_t most = kLineEnd.size();
    for (const PagePiece &piece : pieces) most += MaxPageSize(piece);
    if (most > kBlock) {
        WriteLongLine(pieces);
        return;
    }
    char *at = Room(most);
    for (const PagePiece &piece : pieces) {
        // Most pieces are markup: copied here, without a call.
        if (piece.kind == PieceKind::Markup) {
            at = std::copy(piece.bytes.begin(), piece.bytes.end(), at);
        } else {
            at = WritePiece(piece, at);
        }
    }
    at = std::copy(kLineEnd.begin(), kLineEnd.end(), at);
    used_ = static_cast<std::size_t>(at - block_.get());
}

char *PageWriter::Room(std::size_t size) {
    if (used_ + size > kBlock) Flush();
    return block_.get() + used_;
}

void PageWriter::WriteLongLine(std::initializer_list<PagePiece> pieces) {
    constexpr std::size_t kSlice = kBlock / 8;  // a slice grows at most sixfold
    for (const PagePiece &piece : pieces) {
        // The scheme is judged on the whole target, never on a slice of it.
        if (piece.kind == PieceKind::Target && IsScriptTarget(piece.bytes)) continue;
        for (std::size_t from = 0; from < piece.bytes.size(); from += kSlice) {
            const std::string_view slice = piece.bytes.substr(from, kSlice);
            char *at = Room(6 * slice.size());
            at = piece.kind == PieceKind::Markup ? std::copy(slice.begin(), slice.end(), at)
                                                 : WriteEscaped(slice, piece.kind == PieceKind::Target, at);
            used_ = static_cast<std::size_t>(at - block_.get());
        }
        if (piece.kind != PieceKind::Markup) {
            char *at = Room(kIso2022JpAscii.size());
            used_ = static_cast<std::size_t>(EndValue(piece.bytes, at) - block_.get());
        }
    }
    char *at = Room(kLineEnd.size());
    used_ = static_cast<std::size_t>(std::copy(kLineEnd.begin(), kLineEnd.end(), at) - block_.get());
}

void PageWriter::Flush() {
    if (used_ == 0) return;
    out_.Write(std::string_view(block_.get(), used_));
    used_ = 0;
}

}  // namespace quorvel
