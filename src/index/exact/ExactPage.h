// The exact reader's page: the entry table's rows as classic page lines, and the whole conversion as
// one stream. Records and rows flow through small windows straight into the page, so memory stays flat
// however large the index is.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "index/exact/EntryTable.h"
#include "index/exact/IndexRecords.h"
#include "index/page/PageWriter.h"
#include "index/page/Warnings.h"
#include "index/source/IndexSource.h"

namespace quorvel {

// The lines of one row: keyword and sub-keyword headings, topic and sub-topic links; none for a row
// that never received a kind.
void EmitRowLines(PageLineSink &out, const EntryRow &row);
// The same for a row some of whose values stand in the scratch space.
void EmitRowLines(PageLineSink &out, const EntryRow &row, const RowSpills &spills);

// The page as lines. An empty titleText gives the default title naming indexPath.
std::vector<std::string> ComposeIndexPage(const EntryTable &table, std::size_t count,
                                          std::string_view titleText, std::string_view indexPath);

// The page bytes: each line followed by CR LF.
std::string JoinPageLines(const std::vector<std::string> &lines);

// Push conversion: feed the index's bytes in pieces of any size, then call Finish once.
class ExactConverter final : private RowSink {
public:
    // warnings, when given, hears of an index that gives no entries.
    ExactConverter(ByteSink &out, std::string_view titleText, std::string_view indexPath,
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
    void OnRow(const EntryRow &row) override;
    void OnLongRow(const EntryRow &row, const RowSpills &spills) override;

    PageWriter writer_;
    EntryClassifier classifier_;
    RecordReader reader_;
    WarningSink *warnings_;
    std::size_t rowsShown_ = 0;
    bool sawInput_ = false;
};

void ConvertExact(const IndexSource &source, std::string_view titleText, std::string_view indexPath,
                  ByteSink &out, WarningSink *warnings = nullptr);

}  // namespace quorvel
