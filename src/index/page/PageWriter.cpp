#include "index/page/PageWriter.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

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
            at = CopyBytes(piece.bytes.data(), piece.bytes.size(), at);
        } else {
            at = WritePiece(piece, at);
        }
    }
    static_assert(kLineEnd.size() == 2);
    at[0] = kLineEnd[0];
    at[1] = kLineEnd[1];
    block_.Commit(at + kLineEnd.size());
}

namespace {

constexpr std::size_t kSlice = PageWriter::kBlock / 8;  // a slice grows at most sixfold

// Whether a long target would run script: judged on its start, or (only when that is all blanks,
// controls and references) on the whole of it.
bool IsLongScriptTarget(const LongValue &value) {
    const auto startSize = static_cast<std::size_t>(std::min<std::uint64_t>(value.Size(), kSlice));
    std::string bytes(startSize, '\0');
    value.Read(0, bytes.data(), bytes.size());
    if (const std::optional<bool> verdict = IsScriptTargetStart(bytes)) return *verdict;
    bytes.resize(static_cast<std::size_t>(value.Size()));
    value.Read(startSize, bytes.data() + startSize, bytes.size() - startSize);
    return IsScriptTarget(bytes);
}

}  // namespace

void PageWriter::WriteLongValue(const LongValue &value, PieceKind kind) {
    if (kind == PieceKind::Target && IsLongScriptTarget(value)) return;
    const auto buffer = std::make_unique_for_overwrite<char[]>(kSlice);
    bool holdsEscape = false;
    std::string ending;  // the last bytes, for the switch back to ASCII
    for (std::uint64_t from = 0; from < value.Size(); from += kSlice) {
        const auto size = static_cast<std::size_t>(std::min<std::uint64_t>(kSlice, value.Size() - from));
        value.Read(from, buffer.get(), size);
        const std::string_view slice(buffer.get(), size);
        ending.append(slice.substr(size < 3 ? 0 : size - 3));
        if (ending.size() > 3) ending.erase(0, ending.size() - 3);
        char *at = block_.Room(6 * size);
        block_.Commit(kind == PieceKind::Markup
                          ? std::copy(slice.begin(), slice.end(), at)
                          : WriteEscaped(slice, kind == PieceKind::Target, at, holdsEscape));
    }
    if (kind != PieceKind::Markup)
        block_.Commit(EndValue(ending, holdsEscape, block_.Room(kIso2022JpAscii.size())));
}

void PageWriter::WriteLongLine(std::initializer_list<PagePiece> pieces) {
    for (const PagePiece &piece : pieces) {
        if (piece.longValue) {
            WriteLongValue(*piece.longValue, piece.kind);
            continue;
        }
        // The scheme is judged on the whole target, never on a slice of it.
        if (piece.kind == PieceKind::Target && IsScriptTarget(piece.bytes)) continue;
        bool holdsEscape = false;
        for (std::size_t from = 0; from < piece.bytes.size(); from += kSlice) {
            const std::string_view slice = piece.bytes.substr(from, kSlice);
            char *at = block_.Room(6 * slice.size());
            block_.Commit(piece.kind == PieceKind::Markup
                              ? std::copy(slice.begin(), slice.end(), at)
                              : WriteEscaped(slice, piece.kind == PieceKind::Target, at, holdsEscape));
        }
        if (piece.kind != PieceKind::Markup) {
            block_.Commit(EndValue(piece.bytes, holdsEscape, block_.Room(kIso2022JpAscii.size())));
        }
    }
    block_.Write(kLineEnd);
}

void PageWriter::Flush() {
    block_.Flush();
}

}  // namespace quorvel
