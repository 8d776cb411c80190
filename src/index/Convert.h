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
#include "Warnings.h"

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

    void Line(std::initializer_list<PagePiece> pieces) override;
    void OnRow(const EntryRow &row) override {
        if (row.Kind != EntryKind::None) ++rowsShown_;
        EmitRowLines(*this, row);
    }
    void Flush();

    // Rows that gave the page a line.
    std::size_t RowsShown() const { return rowsShown_; }

private:
    static constexpr std::size_t kBlock = 256 * 1024;

    // A line that does not fit the block goes through it in slices.
    void WriteLongLine(std::initializer_list<PagePiece> pieces);
    char *Room(std::size_t size);

    ByteSink &out_;
    // A fixed block, reused: lines are copied in with no size checks beyond one per line.
    std::unique_ptr<char[]> block_;
    std::size_t used_ = 0;
    std::size_t rowsShown_ = 0;
};

class IndexConverter {
public:
    // An empty titleText gives the default title naming indexPath. warnings, when given, hears of an
    // index that gives no entries.
    IndexConverter(ByteSink &out, std::string_view titleText, std::string_view indexPath,
                   WarningSink *warnings = nullptr);

    // Returns false once the index has ended and further bytes would be ignored.
    bool Feed(std::string_view bytes) {
        sawInput_ = sawInput_ || !bytes.empty();
        return reader_.Feed(bytes);
    }
    // Ends the input and writes the rest of the page.
    void Finish();

    std::size_t CompletedRows() const { return classifier_.CompletedRows(); }

private:
    PageWriter writer_;
    EntryClassifier classifier_;
    RecordReader reader_;
    WarningSink *warnings_;
    bool sawInput_ = false;
};

std::string ConvertIndexBytes(std::string_view indexBytes, std::string_view titleText, std::string_view indexPath);

// Streams the regular file at path into out. Throws IndexReadError; nothing of the tail is written then.
void ConvertIndexFile(const std::string &path, std::string_view titleText, std::string_view indexPath, ByteSink &out,
                      WarningSink *warnings = nullptr);

}  // namespace quorvel
