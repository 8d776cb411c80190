/*
 * Turns classified rows into the lines of the page, either gathered in memory or streamed to a
 * byte sink. In the streamed form, Feed hands bytes to the record reader, whose records reach the
 * classifier, which calls back OnRow or OnLongRow on the converter to write the row's lines. Both
 * forms choose a row's lines in EmitRows, so they agree on the layout. Finish must follow the last
 * Feed, as rows can still be waiting in the classifier until then.
 */
#include "index/exact/ExactPage.h"

#include <algorithm>

#include "index/page/ClassicPage.h"
#include "index/page/ScratchValue.h"

namespace quorvel {

namespace {

class LineList final : public PageLineSink {
public:
    void Line(std::initializer_list<PagePiece> pieces) override {
        std::string &line = lines.emplace_back();
        for (const PagePiece &piece : pieces) AppendPiece(line, piece);
    }
    std::vector<std::string> lines;
};

// The keyword of a topic row is left out here: it is only the classifier's "X" marker.
void EmitRows(PageLineSink &out, EntryKind kind, PageValue keyword, PageValue title, PageValue target) {
    switch (kind) {
        case EntryKind::Keyword:
            EmitKeywordLine(out, 1, keyword);
            break;
        case EntryKind::Topic:
            EmitTopicLine(out, 1, title, target);
            break;
        case EntryKind::SubKeyword:
            EmitKeywordLine(out, 2, keyword);
            break;
        case EntryKind::SubTopic:
            EmitTopicLine(out, 2, title, target);
            break;
        case EntryKind::None:
            break;
    }
}

}  // namespace

void EmitRowLines(PageLineSink &out, const EntryRow &row) {
    EmitRows(out, row.Kind, row.Keyword, row.Title, row.Target);
}

void EmitRowLines(PageLineSink &out, const EntryRow &row, const RowSpills &spills) {
    const auto inSpace = [&spills](SpilledText text) {
        return ScratchValue(spills.space, text.offset, text.size);
    };
    // Named locals, so that the spilled values live until EmitRows returns.
    const ScratchValue keyword = inSpace(spills.keyword), title = inSpace(spills.title),
                       target = inSpace(spills.target);
    const auto either = [](const std::string &held, const ScratchValue &spilled, SpilledText text) {
        // Size 0 means the row's own string holds the value, which may itself be empty.
        return text.size != 0 ? PageValue(spilled) : PageValue(held);
    };
    EmitRows(out, row.Kind, either(row.Keyword, keyword, spills.keyword),
             either(row.Title, title, spills.title), either(row.Target, target, spills.target));
}

std::vector<std::string> ComposeIndexPage(const EntryTable &table, std::size_t count,
                                          std::string_view titleText, std::string_view indexPath) {
    LineList page;
    EmitPageHead(page, titleText, indexPath);
    // A count beyond the table is cut to its size: 10 asked of 3 rows gives 3.
    for (std::size_t k = 0; k < std::min(count, table.size()); ++k) EmitRowLines(page, table[k]);
    EmitPageTail(page);
    return std::move(page.lines);
}

std::string JoinPageLines(const std::vector<std::string> &lines) {
    std::size_t size = 0;
    for (const std::string &line : lines) size += line.size() + kLineEnd.size();
    std::string bytes;
    bytes.reserve(size);
    for (const std::string &line : lines) {
        bytes.append(line);
        bytes.append(kLineEnd);
    }
    return bytes;
}

ExactConverter::ExactConverter(ByteSink &out, std::string_view titleText, std::string_view indexPath,
                               WarningSink *warnings)
    : writer_(out), classifier_(*this), reader_(classifier_), warnings_(warnings) {
    EmitPageHead(writer_, titleText, indexPath);
}

void ExactConverter::OnRow(const EntryRow &row) {
    // A Local closed by its object with no Name before it completes a row of kind None, which
    // CompletedRows counts but the page doesn't show.
    if (row.Kind != EntryKind::None) ++rowsShown_;
    EmitRowLines(writer_, row);
}

void ExactConverter::OnLongRow(const EntryRow &row, const RowSpills &spills) {
    if (row.Kind != EntryKind::None) ++rowsShown_;
    EmitRowLines(writer_, row, spills);
}

void ExactConverter::Finish() {
    // The order matters: the classifier may only treat the records after its last one as empty
    // once the reader has ended, and the rows this releases belong before the page's tail.
    reader_.Finish();
    classifier_.Finish();
    EmitPageTail(writer_);
    writer_.Flush();
    // Wholly empty input gives a page without this warning.
    if (warnings_ && sawInput_ && rowsShown_ == 0) warnings_->Warn(0, kNoEntriesWarning);
}

void ConvertExact(const IndexSource &source, std::string_view titleText, std::string_view indexPath,
                  ByteSink &out, WarningSink *warnings) {
    ExactConverter converter(out, titleText, indexPath, warnings);
    // One pass is all the exact reader needs, so a stream is not kept for another.
    source.ReadFinal([&converter](std::string_view chunk) { return converter.Feed(chunk); });
    converter.Finish();
}

}  // namespace quorvel
