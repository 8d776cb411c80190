#include "index/exact/EntryTable.h"

#include <algorithm>
#include <utility>

#include "index/text/ByteScan.h"

namespace quorvel {

namespace {

constexpr std::string_view kListOpener = "<UL>";
constexpr std::string_view kListCloser = "</UL>";
constexpr std::string_view kObjectCloser = "</OBJECT>";
constexpr std::string_view kNameParam = R"(<param name="Name" value=")";
constexpr std::string_view kLocalParam = R"(<param name="Local" value=")";
constexpr std::string_view kValueCloser = R"(">)";

// The n characters of record starting at 1-based position p, cut short at the end of the record.
// Callers pass the positions just past the prefix and a count that drops the record's last two
// characters, counted from the start of the record wherever the prefix was found: a record with
// text before the prefix or after the closing quote and bracket yields a shifted value, and old
// pages depend on that.
std::string_view ParamValue(std::string_view record, std::ptrdiff_t p, std::ptrdiff_t n) {
    const auto size = static_cast<std::ptrdiff_t>(record.size());
    if (n <= 0 || p > size) return {};
    const std::ptrdiff_t start = p - 1;
    return record.substr(static_cast<std::size_t>(start),
                         static_cast<std::size_t>(std::min(n, size - start)));
}

// The value of a record found to hold prefix: from the position just past the prefix, as long as the
// record less the prefix and the closing quote and bracket. cLength is the record's length as a C
// string's: up to its first NUL byte.
std::string_view ValueAfter(std::string_view record, std::size_t cLength, std::string_view prefix) {
    const auto skipped = static_cast<std::ptrdiff_t>(prefix.size());
    return ParamValue(
        record, skipped + 1,
        static_cast<std::ptrdiff_t>(cLength) - skipped - static_cast<std::ptrdiff_t>(kValueCloser.size()));
}

// What the pass over a record stops at: a '<' that may begin a prefix, and NUL, which ends the record
// as a C string.
constexpr ByteSet kMarkupOrNul(std::string_view("<\0", 2));

class RowCollector final : public RowSink {
public:
    void OnRow(const EntryRow &row) override { rows.push_back(row); }
    EntryTable rows;
};

}  // namespace

std::string SpilledBytes(const ScratchSpace &space, SpilledText text) {
    std::string bytes(static_cast<std::size_t>(text.size), '\0');
    space.ReadAt(text.offset, bytes.data(), bytes.size());
    return bytes;
}

void RowSink::OnLongRow(const EntryRow &row, const RowSpills &spills) {
    EntryRow whole = row;
    if (spills.keyword.size != 0) whole.Keyword = SpilledBytes(*spills.space, spills.keyword);
    if (spills.title.size != 0) whole.Title = SpilledBytes(*spills.space, spills.title);
    if (spills.target.size != 0) whole.Target = SpilledBytes(*spills.space, spills.target);
    OnRow(whole);
}

void EntryClassifier::OnRecord(std::string_view record) {
    Examine(record, window_[received_ & (kWindow - 1)]);
    Received();
}

namespace {

// A long record's bytes from here on may be a value: the shorter prefix ends here.
constexpr std::uint64_t kValueFrom = kNameParam.size();
// Bytes after a '<' that settle which prefix, if any, it begins.
constexpr std::size_t kLongestPrefix = std::max({kListOpener.size(), kNameParam.size(), kLocalParam.size()});

// What the '<' at the start of rest begins, as Examine tells it.
void MatchPrefixes(std::string_view rest, bool &opensList, bool &namesSomething, bool &givesLocal) {
    opensList = opensList || rest.starts_with(kListOpener);
    namesSomething = namesSomething || rest.starts_with(kNameParam);
    givesLocal = givesLocal || rest.starts_with(kLocalParam);
}

}  // namespace

void EntryClassifier::OnLongRecordPart(std::string_view part) {
    ExaminePart(part, false);
}

void EntryClassifier::OnLongRecordEnd(std::string_view last) {
    ExaminePart(last, true);
    RecordFacts &facts = window_[received_ & (kWindow - 1)];
    // A record this long is never one of the short closing lines. Its value is cut as Examine cuts it.
    facts.closesObject = facts.closesList = false;
    const std::uint64_t cLength = longRecord_.sawNul ? longRecord_.nul : longRecord_.size;
    const std::uint64_t skipped = facts.namesSomething ? kNameParam.size() : kLocalParam.size();
    if ((facts.namesSomething || facts.givesLocal) && cLength > skipped + kValueCloser.size())
        facts.longValue = {longRecord_.valueStart + (skipped - kValueFrom),
                           cLength - skipped - kValueCloser.size()};
    longRecord_ = {};
    Received();
}

void EntryClassifier::ExaminePart(std::string_view part, bool last) {
    RecordFacts &facts = window_[received_ & (kWindow - 1)];
    LongRecordScan &scan = longRecord_;
    if (scan.size == 0) {
        facts.opensList = facts.namesSomething = facts.givesLocal = false;
        facts.value.clear();
        facts.longValue = {};
        scan.valueStart = space_.Size();
    }
    // A '<' in the tail, with the first bytes of this part after it; then those of the part itself. A
    // '<' near the end is settled with the next part, from the tail (looking twice changes nothing).
    std::string joined = scan.tail;
    joined.append(part.substr(0, kLongestPrefix));
    for (std::size_t at = joined.find('<'); at < scan.tail.size(); at = joined.find('<', at + 1)) {
        if (last || joined.size() - at >= kLongestPrefix)
            MatchPrefixes(std::string_view(joined).substr(at), facts.opensList, facts.namesSomething,
                          facts.givesLocal);
    }
    for (std::size_t at = part.find('<'); at != std::string_view::npos; at = part.find('<', at + 1)) {
        if (last || part.size() - at >= kLongestPrefix)
            MatchPrefixes(part.substr(at), facts.opensList, facts.namesSomething, facts.givesLocal);
    }
    joined = scan.tail;
    joined.append(part.substr(part.size() < kLongestPrefix ? 0 : part.size() - kLongestPrefix));
    scan.tail = joined.substr(joined.size() < kLongestPrefix ? 0 : joined.size() - kLongestPrefix);

    // The bytes from kValueFrom up to the first NUL go to the scratch space.
    const std::uint64_t from = scan.size;
    if (!scan.sawNul) {
        if (const std::size_t nul = part.find('\0'); nul != std::string_view::npos) {
            scan.sawNul = true;
            scan.nul = from + nul;
        }
    }
    const std::uint64_t keepEnd = scan.sawNul ? scan.nul : from + part.size();
    if (keepEnd > std::max(from, kValueFrom)) {
        const std::uint64_t keepFrom = std::max(from, kValueFrom);
        space_.Append(part.substr(static_cast<std::size_t>(keepFrom - from),
                                  static_cast<std::size_t>(keepEnd - keepFrom)));
    }
    scan.size += part.size();
}

void EntryClassifier::Received() {
    ++received_;
    if (received_ <= kLookAhead) return;

    // The record four places back now has every look-ahead it needs.
    const std::size_t index = received_ - 1 - kLookAhead;
    if (index >= kFirstClassified)
        Classify(window_[index & (kWindow - 1)], Pending(index + 1), Pending(index + kLookAhead));
    classified_ = index + 1;
}

void EntryClassifier::Finish() {
    for (std::size_t index = classified_; index < received_; ++index) {
        if (index >= kFirstClassified)
            Classify(window_[index & (kWindow - 1)], Pending(index + 1), Pending(index + kLookAhead));
    }
    classified_ = received_;
}

const EntryClassifier::RecordFacts &EntryClassifier::Pending(std::size_t index) const {
    static const RecordFacts kPastTheEnd;  // records past the last one read as empty
    return index < received_ ? window_[index & (kWindow - 1)] : kPastTheEnd;
}

void EntryClassifier::Examine(std::string_view record, RecordFacts &facts) {
    // One pass over the '<' of the record answers all three "contains" tests; the byte after it tells
    // which of them can match there. The same pass finds the first NUL.
    facts.opensList = facts.namesSomething = facts.givesLocal = false;
    std::size_t cLength = record.size();
    const char *at = record.data();
    const char *const end = at + record.size();
    while ((at = FindFirstOf(at, end, kMarkupOrNul)) != end) {
        if (*at == '\0') {
            cLength = std::min(cLength, static_cast<std::size_t>(at - record.data()));
            ++at;
            continue;
        }
        const std::string_view rest(at, static_cast<std::size_t>(end - at));
        if (rest.size() < 2) break;
        ++at;
        if (rest[1] == 'U') {
            facts.opensList = facts.opensList || rest.starts_with(kListOpener);
        } else if (rest[1] == 'p') {
            facts.namesSomething = facts.namesSomething || rest.starts_with(kNameParam);
            facts.givesLocal = facts.givesLocal || rest.starts_with(kLocalParam);
        }
    }
    facts.closesObject = record == kObjectCloser;
    facts.closesList = record == kListCloser;
    facts.longValue = {};

    if (facts.namesSomething) {
        facts.value.assign(ValueAfter(record, cLength, kNameParam));
    } else if (facts.givesLocal) {
        facts.value.assign(ValueAfter(record, cLength, kLocalParam));
    }
}

void EntryClassifier::Classify(RecordFacts &record, const RecordFacts &next, const RecordFacts &fourAhead) {
    // Checked first and on every record, parameter lines included.
    if (record.opensList) inSubList_ = true;

    if (record.namesSomething) {
        if (row_.Keyword.empty() && rowSpills_.keyword.size == 0) {
            row_.Keyword.swap(record.value);
            rowSpills_.keyword = std::exchange(record.longValue, {});
            if (!inSubList_) {
                row_.Kind = EntryKind::Keyword;
            } else {
                row_.Kind = EntryKind::SubKeyword;
                // The only way out of a nested list: a sub-keyword with a single topic that is the
                // last of its list (Name, Name, Local, </OBJECT>, </UL>).
                if (fourAhead.closesList) inSubList_ = false;
            }
        } else {
            CompleteRow();
            row_.Keyword.assign(1, 'X');  // marks a topic row
            row_.Title.swap(record.value);
            rowSpills_.title = std::exchange(record.longValue, {});
            row_.Kind = (previousKind_ == EntryKind::SubKeyword || inSubList_) ? EntryKind::SubTopic
                                                                               : EntryKind::Topic;
        }
    } else if (record.givesLocal) {
        row_.Target.swap(record.value);
        rowSpills_.target = std::exchange(record.longValue, {});
        if (next.closesObject) CompleteRow();
    }
}

void EntryClassifier::CompleteRow() {
    if (rowSpills_.Any()) {
        sink_.OnLongRow(row_, rowSpills_);
        rowSpills_ = RowSpills();
        rowSpills_.space = &space_;
    } else {
        sink_.OnRow(row_);
    }
    previousKind_ = row_.Kind;
    ++completedRows_;
    row_.Keyword.clear();
    row_.Title.clear();
    row_.Target.clear();
    row_.Kind = EntryKind::None;
}

EntryTable BuildEntryTable(const IndexRecordList &records) {
    RowCollector collector;
    EntryClassifier classifier(collector);
    for (const IndexRecord &record : records) classifier.OnRecord(record);
    classifier.Finish();
    return std::move(collector.rows);
}

}  // namespace quorvel
