// Classifying index records into the rows of the page: keywords, their topic links, and one level
// of sub-keywords with theirs.
//
// The classifier recognises a small fixed subset of the sitemap syntax as fixed text at fixed
// positions, and its quirks are part of what it does: pages made from existing indexes must stay
// byte-identical. Do not "fix" them here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "index/exact/IndexRecords.h"
#include "index/files/ScratchFile.h"

namespace quorvel {

enum class EntryKind : char {
    None = 0,          // never classified; gives no line on the page
    Keyword = '0',     // a keyword at the top level
    Topic = '1',       // a topic link under a top-level keyword
    SubKeyword = '2',  // a keyword inside a nested list
    SubTopic = '3',    // a topic link under a sub-keyword (or met while inside a nested list)
};

struct EntryRow {
    std::string Keyword;  // "X" on topic rows, only so that the next Name starts another topic
    std::string Title;
    std::string Target;
    EntryKind Kind = EntryKind::None;

    bool operator==(const EntryRow &) const = default;
};

// The completed rows, in order. A row still open when the records run out is not part of it.
using EntryTable = std::vector<EntryRow>;

// A value too long to hold, put aside in a scratch space by the classifier; size 0 when the row's
// string holds the value.
struct SpilledText {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

// The values of a row that stand in the scratch space instead of in its strings.
struct RowSpills {
    SpilledText keyword, title, target;
    const ScratchSpace *space = nullptr;

    bool Any() const { return keyword.size != 0 || title.size != 0 || target.size != 0; }
};

class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void OnRow(const EntryRow &row) = 0;
    // A row with a value too long to hold; by default read back whole and given to OnRow.
    virtual void OnLongRow(const EntryRow &row, const RowSpills &spills);
};

// The text of a spilled value.
std::string SpilledBytes(const ScratchSpace &space, SpilledText text);

// Push classifier: takes records one at a time and hands each row to the sink as soon as it is
// complete. It looks at most four records ahead, so it keeps only a window of five.
class EntryClassifier final : public RecordSink {
public:
    explicit EntryClassifier(RowSink &sink) : sink_(sink) { rowSpills_.space = &space_; }
    EntryClassifier(const EntryClassifier &) = delete;
    EntryClassifier &operator=(const EntryClassifier &) = delete;

    void OnRecord(std::string_view record) override;
    // A record too long to hold is examined as it streams past, and the bytes that may be its value
    // are put aside in the scratch space.
    void OnLongRecordPart(std::string_view part) override;
    void OnLongRecordEnd(std::string_view last) override;
    // Classifies the records still waiting for their look-ahead; past the end records read as empty.
    void Finish();

    std::size_t CompletedRows() const { return completedRows_; }

private:
    static constexpr std::size_t kFirstClassified = 6;
    static constexpr std::size_t kLookAhead = 4;
    // Room for a record and its look-aheads, rounded up to a power of two so that a slot is a mask away.
    static constexpr std::size_t kWindow = 8;
    static_assert(kWindow > kLookAhead && (kWindow & (kWindow - 1)) == 0);

    // What classifying needs of one record, worked out once as it arrives.
    struct RecordFacts {
        bool opensList = false;
        bool namesSomething = false;
        bool givesLocal = false;
        bool closesObject = false;
        bool closesList = false;
        std::string value;      // of the Name parameter if there is one, else of the Local parameter
        SpilledText longValue;  // the value instead, when it was too long to hold
    };

    // Where a long record stands as it streams past.
    struct LongRecordScan {
        std::uint64_t size = 0;  // bytes seen so far
        std::uint64_t nul = 0;   // where its first NUL byte is, once seen
        bool sawNul = false;
        std::uint64_t valueStart = 0;  // where its bytes from kValueFrom on begin in the scratch space
        std::string tail;              // its last bytes, where a '<' may still begin a prefix
    };

    static void Examine(std::string_view record, RecordFacts &facts);
    void ExaminePart(std::string_view part, bool last);
    // Counts the record in the window and classifies the one whose look-ahead is now complete.
    void Received();
    // Takes the record's value: nothing reads it once the record is classified.
    void Classify(RecordFacts &record, const RecordFacts &next, const RecordFacts &fourAhead);
    void CompleteRow();
    const RecordFacts &Pending(std::size_t index) const;

    RowSink &sink_;
    std::array<RecordFacts, kWindow> window_;
    std::size_t received_ = 0;    // records seen so far
    std::size_t classified_ = 0;  // records handled so far (the first six only counted)
    std::size_t completedRows_ = 0;
    EntryRow row_;
    RowSpills rowSpills_;
    ScratchSpace space_;
    LongRecordScan longRecord_;
    EntryKind previousKind_ = EntryKind::None;
    bool inSubList_ = false;
};

// Classifies a whole record list. The count of completed rows is the table's size.
EntryTable BuildEntryTable(const IndexRecordList &records);

}  // namespace quorvel
