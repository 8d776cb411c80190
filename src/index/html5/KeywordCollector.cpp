/*
 * Turns index entries into keyed records on two threads. OnEntry decodes each entry on the
 * caller's thread and encodes it into batch_; Send hands full batches through pipe_ to KeyBatches,
 * which gives each entry a key and a head and adds it to the sorted records. Each thread keeps to
 * its own fields, and error_ is read only after a join. Finish has to follow the last entry: it
 * sends the rest and reports a failure, while destruction without it gives up what is not keyed
 * yet.
 */
#include "index/html5/KeywordCollector.h"

#include <algorithm>
#include <cstring>

#include "index/html5/BatchPipe.h"
#include "index/html5/KeywordIds.h"

namespace quorvel::html5 {

namespace {

constexpr std::size_t kSequenceBytes = 8;

// Highest byte first, so that comparing keys byte by byte orders them by number: 258 ends in 01 02
// and comes after 255, which ends in 00 FF.
void PutSequence(std::string &key, std::uint64_t sequence) {
    for (int shift = 56; shift >= 0; shift -= 8) key += static_cast<char>((sequence >> shift) & 0xFF);
}

}  // namespace

// Undoes the layout KeyBatch gives a key, so indexOrder must be the one the key was made with. In
// sorted order the number and the 0 before it go: a key of 20 bytes leaves a path of 11.
std::string_view KeywordPath(std::string_view key, bool indexOrder) {
    return indexOrder ? key.substr(kSequenceBytes) : key.substr(0, key.size() - kSequenceBytes - 1);
}

KeywordCollector::KeywordCollector(ValueDecoder &decoder, const Collation &collation, bool indexOrder,
                                   SortedRecords &records, SeeAlsoTargets &seeAlso,
                                   std::vector<bool> &groupsUsed, LongTexts &longTexts)
    : decoder_(decoder),
      seeAlso_(seeAlso),
      longTexts_(longTexts),
      collation_(collation),
      indexOrder_(indexOrder),
      sorted_(records),
      groupsUsed_(groupsUsed) {
    batch_.reserve(kBatchBytes);
    // Started in the body, not in the initializer list: keyer_ is declared before paths_, key_ and
    // the other fields the thread uses, which must exist before it runs.
    keyer_ = std::thread([this] { KeyBatches(); });
}

KeywordCollector::~KeywordCollector() {
    Stop();
}

void KeywordCollector::Stop() {
    // Finish, or a Send that failed, has joined the thread already.
    if (!keyer_.joinable()) return;
    // The reading failed: the batches not keyed yet are not wanted any more.
    pipe_.Stop();
    pipe_.Close();
    // A std::thread destroyed while still joinable ends the process.
    keyer_.join();
}

// An entry in a batch: whether it continues the last keyword, its level, and its record without level
// and group, which the keying thread adds.
void KeywordCollector::OnEntry(const SitemapEntry &entry) {
    // A continued entry keeps depth_ and the text of the keyword before it; its target, topics and
    // See Also names are its own.
    if (!entry.continued) {
        // A keyword goes at most one level below the one before it, so KeyBatch finds its parent's
        // path up to date: after level 2, a given 5 becomes 3, and a given 0 becomes 1.
        const std::size_t level = std::clamp<std::size_t>(entry.level, 1, depth_ + 1);
        depth_ = level;
        record_.text.clear();
        if (entry.longKeyword)
            longTexts_.AppendCollapsed(*entry.longKeyword, decoder_, record_.text);
        else
            AppendCollapsedBlanks(decoder_.Decode(entry.keyword), record_.text);
        if (!seeAlso_.Empty()) seeAlso_.MarkFound(MatchKey(record_.text));
    }
    record_.target.reset();
    if (entry.target) record_.target.emplace(decoder_.Decode(Target(*entry.target, entry.longTarget)));
    // Resizing, rather than clearing, lets the strings kept from the last entry reuse their room.
    record_.topics.resize(entry.topics.size());
    for (std::size_t i = 0; i < entry.topics.size(); ++i) {
        const SitemapTopic &given = entry.topics[i];
        KeywordTopic &topic = record_.topics[i];
        topic.title.clear();
        if (given.longTitle)
            longTexts_.AppendCollapsed(*given.longTitle, decoder_, topic.title);
        else
            AppendCollapsedBlanks(decoder_.Decode(given.title), topic.title);
        if (given.target)
            topic.target.emplace(decoder_.Decode(Target(*given.target, given.longTarget)));
        else
            topic.target.reset();
    }
    record_.seeAlso.resize(entry.seeAlso.size());
    for (std::size_t i = 0; i < entry.seeAlso.size(); ++i) {
        const SitemapSeeAlso &name = entry.seeAlso[i];
        record_.seeAlso[i].clear();
        if (name.longName)
            longTexts_.AppendCollapsed(*name.longName, decoder_, record_.seeAlso[i]);
        else
            AppendCollapsedBlanks(decoder_.Decode(name.name), record_.seeAlso[i]);
    }

    batch_ += static_cast<char>(entry.continued ? 1 : 0);
    batch_ += static_cast<char>(depth_);
    // The body's size is known only after encoding, so four bytes are held for it and filled in
    // below. Their place is kept as an offset because batch_ may move as it grows.
    const std::size_t sizeAt = batch_.size();
    PutNumber32(batch_, 0);
    EncodeRecordBody(record_, batch_);
    const std::size_t bodySize = batch_.size() - sizeAt - 4;
    const auto n = static_cast<std::uint32_t>(bodySize);
    std::memcpy(batch_.data() + sizeAt, &n, 4);
    ++records_;
    // Checked only between entries, so no entry is split over two batches; a batch can pass
    // kBatchBytes by part of its last entry.
    if (batch_.size() >= kBatchBytes) Send();
}

// The view of a long target points into longTarget_ and holds only until the next long one, so
// callers decode it at once.
std::string_view KeywordCollector::Target(std::string_view target, const LongValue *longTarget) {
    if (!longTarget) return target;
    // A link is made of the whole target, so a long one is held after all.
    longTarget_.resize(static_cast<std::size_t>(longTarget->Size()));
    longTarget->Read(0, longTarget_.data(), longTarget_.size());
    return longTarget_;
}

void KeywordCollector::Send() {
    try {
        pipe_.Send(batch_);
    } catch (const BatchPipe::Stopped &) {
        // A stopped pipe here means the keying thread failed. Joining it first makes error_
        // readable, and leaves nothing for the destructor to join.
        keyer_.join();
        std::rethrow_exception(error_);
    }
}

void KeywordCollector::Finish() {
    if (!batch_.empty()) Send();
    pipe_.Close();
    keyer_.join();
    if (error_) std::rethrow_exception(error_);
}

void KeywordCollector::KeyBatches() {
    std::string batch;
    // An exception leaving the thread's function would end the process, so it is kept for Send or
    // Finish to rethrow on the reading thread.
    try {
        while (pipe_.Receive(batch)) KeyBatch(batch);
    } catch (...) {
        error_ = std::current_exception();
        pipe_.Stop();
    }
}

void KeywordCollector::KeyBatch(std::string_view batch) {
    while (!batch.empty()) {
        const bool continued = batch[0] != 0;
        const auto level = static_cast<std::uint32_t>(static_cast<unsigned char>(batch[1]));
        batch.remove_prefix(2);
        const std::string_view body = TakeSized(batch);
        const std::string_view text = RecordBodyText(body);
        // A continued entry reuses level_, group_ and the path, and differs only in its number, so
        // it sorts after the keyword's earlier records.
        if (!continued) {
            level_ = level;
            // Only top-level keywords have a letter group; those below carry 0.
            group_ = 0;
            if (level == 1) {
                group_ = collation_.GroupOf(text);
                groupsUsed_[group_] = true;
            }
            std::string &path = paths_[level];
            // paths_[0] stays empty, so level 1 starts from nothing. Deeper paths left from an
            // earlier keyword do no harm: each level is rewritten before a level below it is read.
            path = paths_[level - 1];
            if (indexOrder_) {
                path += text;
                path += '\0';
            } else if (level == 1) {
                collation_.AppendTopLevelKey(text, group_, path);
            } else {
                collation_.AppendSortKey(text, path);
            }
        }
        key_.clear();
        if (indexOrder_) {
            PutSequence(key_, sequence_++);
            key_ += paths_[level_];
        } else {
            key_ = paths_[level_];
            key_ += '\0';
            PutSequence(key_, sequence_++);
        }
        head_.clear();
        // Level and group go before the body, which passes unchanged from the batch, in the order
        // DecodeRecord reads them.
        EncodeRecordHead(level_, group_, head_);
        sorted_.Add(key_, head_, body);
    }
}

}  // namespace quorvel::html5
