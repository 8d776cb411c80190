#include "Convert.h"

#include "IndexFile.h"

namespace quorvel {

void PageWriter::Line(std::initializer_list<std::string_view> pieces) {
    for (std::string_view piece : pieces) buffer_.append(piece);
    buffer_.append(kLineEnd);
    if (buffer_.size() >= kBlock) Flush();
}

void PageWriter::Flush() {
    if (buffer_.empty()) return;
    out_.Write(buffer_);
    buffer_.clear();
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
