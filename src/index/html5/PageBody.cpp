#include "index/html5/PageBody.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_set>

#include "index/html5/BatchPipe.h"
#include "index/html5/KeywordCollector.h"
#include "index/html5/KeywordRecords.h"
#include "index/html5/TopicLabels.h"
#include "index/html5/WebLink.h"
#include "index/text/Ascii.h"

namespace quorvel::html5 {

namespace {

// The fingerprints of one keyword's topics: most keywords have a few, looked through in a row; a set
// only for the keyword with many.
class SmallFingerprintSet {
public:
    // Returns false when it was there already.
    bool Insert(std::uint64_t fingerprint) {
        if (many_.empty()) {
            if (std::find(few_.begin(), few_.end(), fingerprint) != few_.end()) return false;
            if (few_.size() < kMostFew) {
                few_.push_back(fingerprint);
                return true;
            }
            many_.insert(few_.begin(), few_.end());
        }
        return many_.insert(fingerprint).second;
    }
    void Clear() {
        few_.clear();
        if (!many_.empty()) many_.clear();
    }

private:
    static constexpr std::size_t kMostFew = 32;
    std::vector<std::uint64_t> few_;
    std::unordered_set<std::uint64_t> many_;
};

// KeywordMerger hands each keyword on to PageBody in batches of bytes. A keyword in a batch: its level,
// group, flags (kHasHref, kOwnShown, kHasMatchKey), text, then what the flags give: the text shown when it is
// not the keyword's own, the href, the match key; then the numbers of its topics and See Also names. Each
// topic follows as its flags (kHasHref), href and label, each See Also name as its text. A batch ends only
// between these pieces, so a keyword with many topics takes no more room in a batch than one piece.
constexpr std::uint32_t kHasHref = 1;
constexpr std::uint32_t kOwnShown = 2;
constexpr std::uint32_t kHasMatchKey = 4;
constexpr std::size_t kBodyBatchBytes = 128 * 1024;
constexpr std::size_t kBodyBatchesInFlight = 4;

// Merges the records of each keyword as they come back in order and sends what it shows on.
class KeywordMerger {
public:
    KeywordMerger(BatchPipe &pipe, const SeeAlsoTargets &seeAlso, const Html5Options &options,
                  std::string_view ownHelpFile)
        : pipe_(pipe), seeAlso_(seeAlso), options_(options), ownHelpFile_(ownHelpFile) {
        batch_.reserve(kBodyBatchBytes);
    }

    void Take(std::string_view key, std::string_view payload) {
        const std::string_view path = KeywordPath(key, options_.indexOrder);
        DecodeRecord(payload, incoming_);
        if (pending_ && path == pendingPath_) {
            Merge();
            return;
        }
        if (pending_) SendKeyword();
        pendingPath_.assign(path);
        // The record sent last lends its strings, room and all, to the next one decoded.
        std::swap(keyword_, incoming_);
        pending_ = true;
        seenTargets_.Clear();
        seenSeeAlso_.clear();
        KeepFirstTopics();
        std::vector<std::string> seeAlso;
        seeAlso.swap(keyword_.seeAlso);
        AddSeeAlso(seeAlso);
    }

    void Finish() {
        if (pending_) SendKeyword();
        pending_ = false;
        if (!batch_.empty()) pipe_.Send(batch_);
    }

    const std::vector<std::string> &LocalOnly() const { return localOnly_; }
    std::size_t LocalOnlyCount() const { return localOnlyCount_; }

private:
    static constexpr std::size_t kMostListed = 10000;

    void Merge() {
        AddOwnTarget();
        AddTopics(incoming_.topics);
        AddSeeAlso(incoming_.seeAlso);
    }

    // Copies of a keyword that each carry a page of their own (how many tools write a keyword found on
    // several pages) keep every page: a second distinct page makes the keyword's pages its topics.
    void AddOwnTarget() {
        if (!incoming_.target) return;
        if (!keyword_.target) {
            keyword_.target = std::move(incoming_.target);
            return;
        }
        if (Fingerprint(*incoming_.target) == Fingerprint(*keyword_.target)) return;
        KeywordTopic topic{{}, std::move(incoming_.target)};
        if (!SeenBefore(topic)) keyword_.topics.push_back(std::move(topic));
        severalOwnPages_ = true;
    }

    // A keyword with several pages of its own is no link itself: its first page leads its topics, among
    // which the pages its copies brought came in the index's order.
    void ListOwnPages() {
        if (!severalOwnPages_) return;
        severalOwnPages_ = false;
        KeywordTopic first{{}, std::move(keyword_.target)};
        keyword_.target.reset();
        if (!SeenBefore(first)) keyword_.topics.insert(keyword_.topics.begin(), std::move(first));
    }

    // Whether a topic's target was met before under the keyword (a topic with none, by its name). By
    // fingerprint: two targets sharing one would only lose a topic once in 2^64.
    bool SeenBefore(const KeywordTopic &topic) {
        return !seenTargets_.Insert(topic.target ? Fingerprint(*topic.target) : ~Fingerprint(topic.title));
    }

    // The first record's topics in order, a target met before left out, in place.
    void KeepFirstTopics() {
        std::vector<KeywordTopic> &topics = keyword_.topics;
        std::size_t kept = 0;
        for (std::size_t i = 0; i < topics.size(); ++i) {
            if (SeenBefore(topics[i])) continue;
            if (kept != i) std::swap(topics[kept], topics[i]);
            ++kept;
        }
        topics.resize(kept);
    }

    // Topics in order after the keyword's, a target met before left out.
    void AddTopics(std::vector<KeywordTopic> &topics) {
        for (KeywordTopic &topic : topics) {
            if (!SeenBefore(topic)) keyword_.topics.push_back(std::move(topic));
        }
    }

    void AddSeeAlso(std::vector<std::string> &names) {
        for (std::string &name : names) {
            if (seenSeeAlso_.insert(MatchKey(name)).second) keyword_.seeAlso.push_back(std::move(name));
        }
    }

    // The href of a target into href, or null where it is no link.
    const std::string *Href(const std::optional<std::string> &target, std::string &href) {
        if (!target) return nullptr;
        if (OnlyWorksLocally(*target, ownHelpFile_)) {
            ++localOnlyCount_;
            if (localOnly_.size() < kMostListed) localOnly_.push_back(*target);
            return nullptr;
        }
        return AssignWebHref(*target, href) ? &href : nullptr;
    }

    // Ends the batch after a piece when it is full.
    void Piece() {
        if (batch_.size() >= kBodyBatchBytes) pipe_.Send(batch_);
    }

    void SendKeyword() {
        ListOwnPages();
        const KeywordRecord &k = keyword_;
        const std::string *href = Href(k.target, keywordHref_);
        std::size_t firstTopic = 0;
        if (!k.target && k.topics.size() == 1 && k.topics[0].target &&
            SameMatchKey(ReadableTitle(k.topics[0].title), k.text)) {
            // A keyword whose one topic bears its own name reads best as that link.
            href = Href(k.topics[0].target, keywordHref_);
            firstTopic = 1;
        }
        // A keyword with no text of its own is named by its first page, so that no link is empty.
        std::string_view shown = k.text;
        if (shown.empty()) {
            unnamed_.clear();
            for (const KeywordTopic &topic : k.topics) {
                if (topic.target && unnamed_.empty()) unnamed_ = PageName(*topic.target);
            }
            if (unnamed_.empty() && k.target) unnamed_ = PageName(*k.target);
            if (unnamed_.empty()) unnamed_ = "(no name)";
            shown = unnamed_;
        }
        // The keyword that See Also leads to carries its id; the writer finds it by the match key.
        const bool sendKey = !seeAlso_.Empty();
        PutNumber32(batch_, k.level);
        PutNumber32(batch_, k.group);
        PutNumber32(batch_,
                    (href ? kHasHref : 0) | (k.text.empty() ? kOwnShown : 0) | (sendKey ? kHasMatchKey : 0));
        PutSized(batch_, k.text);
        if (k.text.empty()) PutSized(batch_, shown);
        if (href) PutSized(batch_, *href);
        if (sendKey) PutSized(batch_, MatchKey(k.text));
        PutNumber32(batch_, static_cast<std::uint32_t>(k.topics.size() - firstTopic));
        PutNumber32(batch_, static_cast<std::uint32_t>(k.seeAlso.size()));
        Piece();

        if (firstTopic < k.topics.size()) {
            toLabel_.clear();
            for (std::size_t i = firstTopic; i < k.topics.size(); ++i)
                toLabel_.push_back(
                    {k.topics[i].title, k.topics[i].target ? *k.topics[i].target : std::string_view()});
            LabelTopics(shown, href != nullptr, toLabel_, options_.topicTitles, labels_);
            for (std::size_t i = firstTopic; i < k.topics.size(); ++i) {
                const std::string *topicHref = Href(k.topics[i].target, topicHref_);
                PutNumber32(batch_, topicHref ? kHasHref : 0);
                if (topicHref) PutSized(batch_, *topicHref);
                PutSized(batch_, labels_[i - firstTopic]);
                Piece();
            }
        }
        for (const std::string &name : k.seeAlso) {
            PutSized(batch_, name);
            Piece();
        }
    }

    BatchPipe &pipe_;
    const SeeAlsoTargets &seeAlso_;
    const Html5Options &options_;
    std::string_view ownHelpFile_;
    std::string batch_;

    bool pending_ = false;
    std::string pendingPath_;
    KeywordRecord keyword_;
    KeywordRecord incoming_;
    std::vector<std::string> localOnly_;
    std::size_t localOnlyCount_ = 0;
    SmallFingerprintSet seenTargets_;
    bool severalOwnPages_ = false;  // the keyword's copies brought pages of their own besides its first
    std::unordered_set<std::string> seenSeeAlso_;
    // The topics of the keyword being sent and their labels, their room kept for the next.
    std::vector<TopicToLabel> toLabel_;
    std::vector<std::string> labels_;
    std::string keywordHref_;
    std::string topicHref_;
    std::string unnamed_;  // the name shown for a keyword with no text
};

// The pieces of the batches a KeywordMerger sends, in order.
class ReceivedPieces {
public:
    explicit ReceivedPieces(BatchPipe &pipe) : pipe_(pipe) {}
    // The next piece and those after it in its batch, which stay valid until Next is called again;
    // false at the end.
    bool Next() {
        while (rest_.empty()) {
            if (!pipe_.Receive(batch_)) return false;
            rest_ = batch_;
        }
        return true;
    }
    std::string_view &Rest() { return rest_; }

private:
    BatchPipe &pipe_;
    std::string batch_;
    std::string_view rest_;
};

// Writes the keywords a KeywordMerger sends, each in its place.
class PageBody {
public:
    PageBody(PageOutput &out, IdAllocator &ids, SeeAlsoTargets &seeAlso, const Collation &collation,
             const std::vector<std::string> &groupIds, const PageWords &words)
        : out_(out),
          ids_(ids),
          seeAlso_(seeAlso),
          collation_(collation),
          groupIds_(groupIds),
          groupPlaced_(groupIds.size()),
          words_(words) {}

    void WriteAll(ReceivedPieces &in) {
        while (in.Next()) WriteKeyword(in);
        CloseGroup();
        if (keywords_ == 0) {
            out_("<p>");
            out_.Escaped(words_.noEntries);
            out_("</p>\n");
        }
    }

    std::size_t Keywords() const { return keywords_; }

private:
    void OpenGroup(std::uint32_t group) {
        CloseGroup();
        std::string id;
        if (!groupPlaced_[group]) {
            groupPlaced_[group] = true;
            id = groupIds_[group];
        } else {
            // The index's own order can come back to a letter.
            id = ids_.Allocate(groupIds_[group]);
        }
        const Collation::Group &g = collation_.Groups()[group];
        out_("<section aria-labelledby=\"");
        out_.Escaped(id, true);
        out_("\">\n<h2 id=\"");
        out_.Escaped(id, true);
        out_("\">");
        out_.Escaped(g.label);
        out_("</h2>\n<ul class=\"index\">\n");
        groupKeywords_ = 0;
        group_ = group;
        groupOpen_ = true;
    }

    void CloseGroup() {
        CloseTopics();
        while (depth_ > 0) CloseItem();
        if (groupOpen_) out_("</ul>\n</section>\n");
        groupOpen_ = false;
    }

    void WriteKeyword(ReceivedPieces &in) {
        ++keywords_;
        std::string_view &piece = in.Rest();
        const std::uint32_t recordLevel = TakeNumber32(piece);
        const std::uint32_t recordGroup = TakeNumber32(piece);
        const std::uint32_t flags = TakeNumber32(piece);
        const std::string_view text = TakeSized(piece);
        const std::string_view shown = flags & kOwnShown ? TakeSized(piece) : text;
        const std::string_view href = flags & kHasHref ? TakeSized(piece) : std::string_view();
        const std::string_view matchKey = flags & kHasMatchKey ? TakeSized(piece) : std::string_view();
        const std::uint32_t topics = TakeNumber32(piece);
        const std::uint32_t seeAlsoNames = TakeNumber32(piece);

        std::size_t level = std::clamp<std::size_t>(recordLevel, 1, depth_ + 1);
        if (level == 1 && (!groupOpen_ || recordGroup != group_)) OpenGroup(recordGroup);
        if (!groupOpen_) OpenGroup(0), level = 1;
        CloseTopics();
        while (depth_ >= level) CloseItem();
        if (level == 1 && groupKeywords_++ == kKeywordsPerList) {
            // A group's keywords come in lists of a few dozen, which the browser lays out only near the
            // screen and which the filter hides whole: on a large index a keystroke touches a few lists.
            out_("</ul>\n<ul class=\"index\">\n");
            groupKeywords_ = 1;
        }
        if (depth_ > 0 && !subList_[depth_ - 1]) {
            out_("<ul>\n");
            subList_[depth_ - 1] = true;
        }

        std::string id;
        if (std::optional<std::string> anchor =
                seeAlso_.Empty() ? std::nullopt : seeAlso_.TakeAnchor(matchKey)) {
            id = std::move(*anchor);
        } else {
            id = KeywordId(level, text);
        }
        idPath_[level] = id;
        siblingIds_[level].Clear();

        out_("<li id=\"");
        out_.Escaped(id, true);
        out_("\">");
        WriteLink(out_, flags & kHasHref ? std::optional<std::string_view>(href) : std::nullopt, shown, "k");
        out_("\n");
        if (depth_ < subList_.size()) subList_[depth_] = false;
        ++depth_;

        // The keyword's own pieces are done with: the next may be in another batch.
        if (topics != 0) {
            out_("<ul class=\"topics\">\n");
            topicsOpen_ = true;
            for (std::uint32_t i = 0; i < topics && in.Next(); ++i) {
                const bool hasHref = (TakeNumber32(piece) & kHasHref) != 0;
                const std::string_view topicHref = hasHref ? TakeSized(piece) : std::string_view();
                const std::string_view label = TakeSized(piece);
                out_("<li>");
                WriteLink(out_, hasHref ? std::optional<std::string_view>(topicHref) : std::nullopt, label,
                          {});
                out_("</li>\n");
            }
        }
        if (seeAlsoNames != 0) {
            CloseTopics();
            out_("<p class=\"see\">");
            out_.Escaped(words_.seeAlso);
            out_(" ");
            for (std::uint32_t i = 0; i < seeAlsoNames && in.Next(); ++i) {
                const std::string_view name = TakeSized(piece);
                if (i != 0) out_(", ");
                if (const std::optional<std::string> anchor = seeAlso_.IdOf(MatchKey(name))) {
                    out_("<a href=\"");
                    out_.Escaped(FragmentHref(*anchor), true);
                    out_("\">");
                    out_.Escaped(name);
                    out_("</a>");
                } else {
                    out_.Escaped(name);
                }
            }
            out_("</p>\n");
        }
    }

    // A keyword's id: its slug at the top (unique among all), else its parent's id, '.', its own slug
    // (unique among its siblings). No slug holds a '.', so ids of different parents never meet, and
    // only the top level needs remembering, whatever the size of the index.
    std::string KeywordId(std::size_t level, std::string_view text) {
        if (level == 1) return ids_.Allocate(Slug(text));
        return idPath_[level - 1] + "." + siblingIds_[level - 1].Allocate(Slug(text));
    }

    void CloseTopics() {
        if (topicsOpen_) out_("</ul>\n");
        topicsOpen_ = false;
    }

    void CloseItem() {
        --depth_;
        if (depth_ < subList_.size() && subList_[depth_]) out_("</ul>\n");
        out_("</li>\n");
    }

    static constexpr std::size_t kKeywordsPerList = 64;
    PageOutput &out_;
    IdAllocator &ids_;
    SeeAlsoTargets &seeAlso_;
    const Collation &collation_;
    const std::vector<std::string> &groupIds_;
    std::vector<bool> groupPlaced_;
    const PageWords &words_;

    std::uint32_t group_ = 0;
    bool groupOpen_ = false;
    std::size_t groupKeywords_ = 0;  // top-level keywords in the group's open list
    bool topicsOpen_ = false;
    std::size_t depth_ = 0;
    std::array<bool, kDeepestLevel + 2> subList_{};
    std::array<std::string, kDeepestLevel + 2> idPath_;  // the ids of the keywords open at each level
    // Ids given under the keyword open at each level, cleared when the next one opens: by their
    // fingerprints, as a keyword may have millions of sub-keywords and their ids hold their parents'.
    std::array<IdAllocator, kDeepestLevel + 2> siblingIds_;
    std::size_t keywords_ = 0;
};

bool EndsWithChm(std::string_view path) {
    constexpr std::string_view kExtension = ".chm";
    return path.size() >= kExtension.size() &&
           EqualsIgnoringAsciiCase(path.substr(path.size() - kExtension.size()), kExtension);
}

}  // namespace

BodyReport WriteBody(SortedRecords &records, PageOutput &out, IdAllocator &ids, SeeAlsoTargets &seeAlso,
                     const Collation &collation, const std::vector<std::string> &groupIds,
                     const PageWords &words, const Html5Options &options) {
    const std::string_view ownHelpFile =
        EndsWithChm(options.indexPath) ? options.indexPath : std::string_view();
    BatchPipe pipe(kBodyBatchesInFlight, kBodyBatchBytes);
    KeywordMerger merger(pipe, seeAlso, options, ownHelpFile);
    std::thread merging([&] {
        try {
            records.Drain(
                [&merger](std::string_view key, std::string_view payload) { merger.Take(key, payload); });
            merger.Finish();
            pipe.Close();
            // While the last keywords are written.
            records.ReleaseScratch();
        } catch (const BatchPipe::Stopped &) {
            pipe.Close();
        } catch (...) {
            pipe.Close(std::current_exception());
        }
    });
    PageBody body(out, ids, seeAlso, collation, groupIds, words);
    {
        // When writing fails, the merging stops before the error goes on.
        struct Joined {
            BatchPipe &pipe;
            std::thread &thread;
            ~Joined() {
                pipe.Stop();
                thread.join();
            }
        } joined{pipe, merging};
        ReceivedPieces pieces(pipe);
        body.WriteAll(pieces);
    }
    return {body.Keywords(), merger.LocalOnlyCount(), merger.LocalOnly()};
}

}  // namespace quorvel::html5
