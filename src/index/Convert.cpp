#include "Convert.h"

#include <algorithm>

#include "IndexFile.h"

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
    }
    char *at = Room(kLineEnd.size());
    used_ = static_cast<std::size_t>(std::copy(kLineEnd.begin(), kLineEnd.end(), at) - block_.get());
}

void PageWriter::Flush() {
    if (used_ == 0) return;
    out_.Write(std::string_view(block_.get(), used_));
    used_ = 0;
}

IndexConverter::IndexConverter(ByteSink &out, std::string_view titleText, std::string_view indexPath,
                               WarningSink *warnings)
    : writer_(out), classifier_(writer_), reader_(classifier_), warnings_(warnings) {
    EmitPageHead(writer_, titleText, indexPath);
}

void IndexConverter::Finish() {
    reader_.Finish();
    classifier_.Finish();
    EmitPageTail(writer_);
    writer_.Flush();
    if (warnings_ && sawInput_ && writer_.RowsShown() == 0) warnings_->Warn(0, kNoEntriesWarning);
}

std::string ConvertIndexBytes(std::string_view indexBytes, std::string_view titleText, std::string_view indexPath) {
    StringSink page;
    // Reserving only claims address space; memory is touched as the page is written. Growing instead
    // copies the page into fresh memory at every doubling, which costs more than converting it.
    page.text.reserve(indexBytes.size() + indexBytes.size() / 2 + 4096);
    IndexConverter converter(page, titleText, indexPath);
    converter.Feed(indexBytes);
    converter.Finish();
    return std::move(page.text);
}

void ConvertIndexFile(const std::string &path, std::string_view titleText, std::string_view indexPath, ByteSink &out,
                      WarningSink *warnings) {
    IndexConverter converter(out, titleText, indexPath, warnings);
    ReadIndexFileChunks(path, [&converter](std::string_view chunk) { return converter.Feed(chunk); });
    converter.Finish();
}

}  // namespace quorvel
