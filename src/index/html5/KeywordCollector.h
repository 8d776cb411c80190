// The second reading of the web page: each entry of the index becomes a record whose key puts it in
// its place. Sorted, a keyword's key is its parents' sort keys and its own (each ending in 0), then 0
// and its number in the index: records of one keyword come together in the index's order, each
// followed by its sub-keywords. In the index's order the key is the number, then the keyword's texts.
//
// The work is split in two, so that a second core shares it: the reading thread decodes each entry
// into a record, and a keying thread takes the records in batches, gives each its collation key and
// letter group, and adds it to the sorted records. Batches take about kBatchBytes each: at most
// kBatchesInFlight wait between the threads, and one is being keyed.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "index/html5/BatchPipe.h"
#include "index/html5/Collation.h"
#include "index/html5/KeywordIds.h"
#include "index/html5/KeywordRecords.h"
#include "index/html5/LongTexts.h"
#include "index/html5/SortedRecords.h"
#include "index/html5/TextDecoding.h"
#include "index/page/ClassicPage.h"
#include "index/sitemap/SitemapReader.h"

namespace quorvel::html5 {

// The part of a record's key that names its keyword (its texts' keys), without its number.
std::string_view KeywordPath(std::string_view key, bool indexOrder);

class KeywordCollector final : public SitemapEntrySink {
public:
    static constexpr std::size_t kBatchBytes = 256 * 1024;
    static constexpr std::size_t kBatchesInFlight = 4;

    // seeAlso hears of the names a keyword bears; groupsUsed (one for each of
    // collation's groups) for the groups of top-level keywords, once Finish has returned. Keywords and
    // titles the reader gives as long values go to longTexts.
    KeywordCollector(ValueDecoder &decoder, const Collation &collation, bool indexOrder,
                     SortedRecords &records, SeeAlsoTargets &seeAlso, std::vector<bool> &groupsUsed,
                     LongTexts &longTexts);
    ~KeywordCollector() override;
    KeywordCollector(const KeywordCollector &) = delete;
    KeywordCollector &operator=(const KeywordCollector &) = delete;

    void OnEntry(const SitemapEntry &entry) override;
    // Waits until every entry is a sorted record; rethrows what failed on the keying thread.
    void Finish();
    std::uint64_t Records() const { return records_; }

private:
    // The target's bytes, a long one read back.
    std::string_view Target(std::string_view target, const LongValue *longTarget);
    void Send();
    void Stop();
    void KeyBatches();
    void KeyBatch(std::string_view batch);

    // The reading thread's side.
    ValueDecoder &decoder_;
    SeeAlsoTargets &seeAlso_;
    LongTexts &longTexts_;
    std::string longTarget_;  // a long target, read whole
    std::size_t depth_ = 0;
    KeywordRecord record_;
    std::string batch_;
    std::uint64_t records_ = 0;

    // Between the two: the keying thread's failure is read once it has ended.
    BatchPipe pipe_{kBatchesInFlight, kBatchBytes};
    std::exception_ptr error_;
    std::thread keyer_;

    // The keying thread's side.
    const Collation &collation_;
    const bool indexOrder_;
    SortedRecords &sorted_;
    std::vector<bool> &groupsUsed_;
    std::array<std::string, kDeepestLevel + 2> paths_;
    std::uint32_t level_ = 1;
    std::uint32_t group_ = 0;
    std::uint64_t sequence_ = 0;
    std::string key_;
    std::string head_;  // of the record: level and group
};

}  // namespace quorvel::html5
