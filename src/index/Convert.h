// The whole conversion as one stream: index bytes in, page bytes out. Records and rows flow through
// small windows straight into the page, so memory stays flat however large the index is. The window,
// the converter, the benchmark and the fuzzer all go through here.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "EntryTable.h"
#include "IndexPage.h"
#include "IndexRecords.h"

namespace quorvel {

class ByteSink {
public:
    virtual ~ByteSink() = default;
    virtual void Write(std::string_view bytes) = 0;
};

class StringSink final : public ByteSink {
public:
    void Write(std::string_view bytes) override { text.append(bytes); }
    std::string text;
};

// Writes page lines and rows as bytes, handing them to the sink in large blocks.
class PageWriter final : public PageLineSink, public RowSink {
public:
    explicit PageWriter(ByteSink &out);

    void Line(std::initializer_list<std::string_view> pieces) override;
    void OnRow(const EntryRow &row) override { EmitRowLines(*this, row); }
    void Flush();

private:
    static constexpr std::size_t kBlock = 256 * 1024;

    ByteSink &out_;
    // A fixed block, reused: lines are copied in with no size checks beyond one per line.
    std::unique_ptr<char[]> block_;
    std::size_t used_ = 0;
};

class IndexConverter {
public:
    // An empty titleText gives the default title naming indexPath.
    IndexConverter(ByteSink &out, std::string_view titleText, std::string_view indexPath);

    // Returns false once the index has ended and further bytes would be ignored.
    bool Feed(std::string_view bytes) { return reader_.Feed(bytes); }
    // Ends the input and writes the rest of the page.
    void Finish();

    std::size_t CompletedRows() const { return classifier_.CompletedRows(); }

private:
    PageWriter writer_;
    EntryClassifier classifier_;
    RecordReader reader_;
};

std::string ConvertIndexBytes(std::string_view indexBytes, std::string_view titleText, std::string_view indexPath);

// Streams the regular file at path into out. Throws IndexReadError; nothing of the tail is written then.
void ConvertIndexFile(const std::string &path, std::string_view titleText, std::string_view indexPath, ByteSink &out);

}  // namespace quorvel
