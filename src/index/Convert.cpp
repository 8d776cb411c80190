#include "Convert.h"

#include <algorithm>

#include "IndexFile.h"

namespace quorvel {

PageWriter::PageWriter(ByteSink &out) : out_(out), block_(std::make_unique_for_overwrite<char[]>(kBlock)) {}

void PageWriter::Line(std::initializer_list<std::string_view> pieces) {
    std::size_t size = kLineEnd.size();
    for (std::string_view piece : pieces) size += piece.size();
    if (used_ + size > kBlock) Flush();
    if (size > kBlock) {  // a huge line goes straight through
        for (std::string_view piece : pieces) out_.Write(piece);
        out_.Write(kLineEnd);
        return;
    }
    char *at = block_.get() + used_;
    for (std::string_view piece : pieces) at = std::copy(piece.begin(), piece.end(), at);
    std::copy(kLineEnd.begin(), kLineEnd.end(), at);
    used_ += size;
}

void PageWriter::Flush() {
    if (used_ == 0) return;
    out_.Write(std::string_view(block_.get(), used_));
    used_ = 0;
}

IndexConverter::IndexConverter(ByteSink &out, std::string_view titleText, std::string_view indexPath)
    : writer_(out), classifier_(writer_), reader_(classifier_) {
    EmitPageHead(writer_, titleText, indexPath);
}

void IndexConverter::Finish() {
    reader_.Finish();
    classifier_.Finish();
    EmitPageTail(writer_);
    writer_.Flush();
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

void ConvertIndexFile(const std::string &path, std::string_view titleText, std::string_view indexPath, ByteSink &out) {
    IndexConverter converter(out, titleText, indexPath);
    ReadIndexFileChunks(path, [&converter](std::string_view chunk) { return converter.Feed(chunk); });
    converter.Finish();
}

}  // namespace quorvel
