#include "index/html5/Html5Page.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <thread>
#include <unordered_set>
#include <vector>

#include "index/files/BlockWriter.h"
#include "index/html5/BatchPipe.h"
#include "index/html5/Collation.h"
#include "index/html5/EncodingChoice.h"
#include "index/html5/EncodingGuess.h"
#include "index/html5/HeaderHints.h"
#include "index/html5/KeywordCollector.h"
#include "index/html5/KeywordIds.h"
#include "index/html5/KeywordRecords.h"
#include "index/html5/LongTexts.h"
#include "index/html5/PageAssets.h"
#include "index/html5/SortedRecords.h"
#include "index/html5/TextDecoding.h"
#include "index/html5/TopicLabels.h"
#include "index/html5/WebLink.h"
#include "index/page/ClassicPage.h"
#include "index/text/Ascii.h"

namespace quorvel::html5 {

namespace {

// How much of a target a warning shows: enough to recognise it, never a screenful.
constexpr std::size_t kShownTarget = 200;

// Escaping for HTML text: & < > as references; in an attribute '"' too.

// The reference for c, or c itself where it needs none.
std::string_view Reference(const char &c, bool attribute) {
    return c == '&'                  ? "&amp;"
           : c == '<'                ? "&lt;"
           : c == '>'                ? "&gt;"
           : (attribute && c == '"') ? "&quot;"
                                     : std::string_view(&c, 1);
}

// Where the next character to escape (or a long text's marker) is in text from from (text's size for
// none). Most texts have none: eight bytes are looked at together, as numbers.
std::size_t NextToEscape(std::string_view text, std::size_t from, bool attribute) {
    std::size_t i = from;
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kLow = 0x7F7F7F7F7F7F7F7Full;
        constexpr std::uint64_t kEach = 0x0101010101010101ull;
        // The top bit of each byte that is 0.
        const auto zeros = [](std::uint64_t x) { return ~(((x & kLow) + kLow) | x | kLow); };
        for (; i + 8 <= text.size(); i += 8) {
            std::uint64_t w = 0;
            std::memcpy(&w, text.data() + i, 8);
            std::uint64_t found =
                zeros(w ^ ('&' * kEach)) | zeros(w ^ ('<' * kEach)) | zeros(w ^ ('>' * kEach));
            found |= zeros(w ^ (static_cast<unsigned char>(LongTexts::kMarkerStart) * kEach));
            if (attribute) found |= zeros(w ^ ('"' * kEach));
            if (found != 0) return i + static_cast<std::size_t>(std::countr_zero(found)) / 8;
        }
    }
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '&' || c == '<' || c == '>' || c == LongTexts::kMarkerStart || (attribute && c == '"'))
            return i;
    }
    return text.size();
}

// Writes the page in large blocks. Most pieces are a few bytes, copied straight into the block.
class Output {
public:
    // longTexts: where the rest of a text too long to hold is kept.
    Output(ByteSink &sink, const LongTexts &longTexts) : block_(sink), longTexts_(longTexts) {}
    void operator()(std::string_view bytes) {
        if (bytes.size() > kBlockSize) return block_.Write(bytes);
        char *at = block_.Room(bytes.size());
        std::memcpy(at, bytes.data(), bytes.size());
        block_.Commit(at + bytes.size());
    }
    // Text with & < > as references; in an attribute '"' too; a long text's marker as the text.
    void Escaped(std::string_view text, bool attribute = false) {
        for (std::size_t start = 0;;) {
            const std::size_t at = NextToEscape(text, start, attribute);
            if (at != start) (*this)(text.substr(start, at - start));
            if (at == text.size()) return;
            if (text[at] == LongTexts::kMarkerStart) {
                start = at + longTexts_.ExpandMarker(
                                 text.substr(at), [&](std::string_view rest) { Escaped(rest, attribute); });
                continue;
            }
            (*this)(Reference(text[at], attribute));
            start = at + 1;
        }
    }
    void Flush() { block_.Flush(); }

private:
    BlockWriter block_;
    const LongTexts &longTexts_;
};

// A link, or the text alone where there is no href (in a span when it has a class).
template <class Out>
void WriteLink(Out &out, std::optional<std::string_view> href, std::string_view text, std::string_view cls) {
    if (href) {
        out("<a");
        if (!cls.empty()) {
            out(" class=\"");
            out(cls);
            out("\"");
        }
        out(" href=\"");
        out.Escaped(*href, true);
        out("\">");
        out.Escaped(text);
        out("</a>");
    } else if (!cls.empty()) {
        out("<span class=\"");
        out(cls);
        out("\">");
        out.Escaped(text);
        out("</span>");
    } else {
        out.Escaped(text);
    }
}

bool IsAscii(std::string_view bytes) {
    return std::all_of(bytes.begin(), bytes.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// A link to the element with id; non-ASCII percent-encoded, which browsers decode to find it.
std::string FragmentHref(std::string_view id) {
    std::string fragment(1, '#');
    fragment.append(id);
    std::optional<std::string> href = WebHref(fragment);
    return href ? std::move(*href) : fragment;
}

// Whether the bytes hold "also" in any case, as every See Also parameter does; across the pieces given.
// The first reading of most indexes is this scan and little else, so it looks at a block of places at
// once with plain byte compares the compiler turns into vector ones.
class AlsoScan {
public:
    void Feed(std::string_view bytes) {
        if (found_) return;
        // Where the last piece's end and this one's start meet, byte by byte.
        const std::size_t head = std::min<std::size_t>(bytes.size(), kAlso.size() - 1);
        for (std::size_t i = 0; i < head && !found_; ++i) Shift(bytes[i]);
        std::size_t at = 0;
        while (!found_ && at + kBlock + kAlso.size() - 1 <= bytes.size()) {
            found_ = BlockHolds(bytes.data() + at);
            at += kBlock;
        }
        // The rest byte by byte, the window first holding the bytes before it; it ends holding the
        // piece's end.
        const std::size_t rest = std::max(at, head);
        if (rest >= kAlso.size() - 1) {
            for (std::size_t i = rest - (kAlso.size() - 1); i < rest; ++i)
                window_ = (window_ << 8) | Folded(bytes[i]);
        }
        for (std::size_t i = rest; i < bytes.size() && !found_; ++i) Shift(bytes[i]);
    }
    bool Found() const { return found_; }

private:
    static constexpr std::string_view kAlso = "also";
    static constexpr std::size_t kBlock = 64;

    static std::uint32_t Folded(char c) { return static_cast<unsigned char>(c) | 0x20u; }

    // 1 where c is the letter in either case, else 0: without branches, so that a block compares at once.
    static unsigned Is(char c, char letter) {
        return Folded(c) == static_cast<unsigned char>(letter) ? 1u : 0u;
    }

    void Shift(char c) {
        window_ = (window_ << 8) | Folded(c);
        found_ = found_ || window_ == 0x616C736Fu;  // "also"
    }

    // Whether "also" starts at one of the block's places (reading up to three bytes past it).
    static bool BlockHolds(const char *p) {
        unsigned hit = 0;
        for (std::size_t i = 0; i < kBlock; ++i) {
            hit |= Is(p[i], 'a') & Is(p[i + 1], 'l') & Is(p[i + 2], 's') & Is(p[i + 3], 'o');
        }
        return hit != 0;
    }

    std::uint32_t window_ = 0;
    bool found_ = false;
};

// The first reading: the bytes as they are, before any encoding is chosen.
class FirstReading final : public SitemapEntrySink {
public:
    explicit FirstReading(std::size_t seeAlsoBudget) : seeAlso(seeAlsoBudget) {}

    // Reads the bytes alone, which is all most indexes need (UTF-8, or an encoding declared or given,
    // and no See Also); false when the entries must be read too (the See Also names, or the text to
    // guess an encoding from), with a fresh FirstReading.
    bool ReadBytesOnly(const IndexSource &source, bool encodingGiven) {
        AlsoScan also;
        source.Read([&](std::string_view chunk) {
            FeedRaw(chunk);
            also.Feed(chunk);
            return !also.Found();
        });
        return !also.Found() && (encodingGiven || utf8Check.Valid() || hints.Charset());
    }

    void FeedRaw(std::string_view bytes) {
        if (!hints.Done()) hints.Feed(bytes);
        utf8Check.Feed(bytes);
    }

    void OnEntry(const SitemapEntry &entry) override {
        Guess(entry.keyword, entry.longKeyword);
        for (const SitemapTopic &topic : entry.topics) Guess(topic.title, topic.longTitle);
        for (const std::string_view name : entry.seeAlso) seeAlso.Add(name, {});
    }

    HeaderHints hints;
    Utf8Check utf8Check;
    EncodingGuess guess;
    // The names See Also gives, as written, so that they can be decoded once the encoding is chosen;
    // sorted in bounded memory, so that each is decoded once.
    SortedRecords seeAlso;

private:
    void Guess(std::string_view text, const LongValue *longText) {
        if (!longText) {
            if (IsAscii(text)) return;
            guess.Feed(text);
            guess.Feed("\n");
            return;
        }
        // A long text in slices: the guess takes only so much of any text.
        constexpr std::size_t kSlice = 64 * 1024;
        std::string slice;
        bool ascii = true;
        for (int pass = 0; pass < 2 && !(pass == 1 && ascii); ++pass) {
            for (std::uint64_t at = 0; at < longText->Size() && (pass == 1 || ascii);) {
                slice.resize(
                    static_cast<std::size_t>(std::min<std::uint64_t>(kSlice, longText->Size() - at)));
                longText->Read(at, slice.data(), slice.size());
                at += slice.size();
                if (pass == 0)
                    ascii = IsAscii(slice);
                else
                    guess.Feed(slice);
            }
        }
        if (!ascii) guess.Feed("\n");
    }
};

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

// The page's body is made in two stages on two threads, handing each keyword on in batches of bytes:
// KeywordMerger takes the sorted records, merges those of one keyword and works out what the keyword
// shows (its link, its topics' labels and links); PageBody writes it in place among its letter group
// and parents, with its id, which hangs on every id given before it.
//
// A keyword in a batch: its level, group, flags (kHasHref, kOwnShown, kHasMatchKey), text, then what
// the flags give: the text shown when it is not the keyword's own, the href, the match key; then the
// numbers of its topics and See Also names. Each topic follows as its flags (kHasHref), href and label,
// each See Also name as its text. A batch ends
// only between these pieces, so a keyword with many topics takes no more room in a batch than one piece.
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
        if (!keyword_.target && incoming_.target) keyword_.target = std::move(incoming_.target);
        AddTopics(incoming_.topics);
        AddSeeAlso(incoming_.seeAlso);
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
    PageBody(Output &out, IdAllocator &ids, SeeAlsoTargets &seeAlso, const Collation &collation,
             const std::vector<std::string> &groupIds)
        : out_(out),
          ids_(ids),
          seeAlso_(seeAlso),
          collation_(collation),
          groupIds_(groupIds),
          groupPlaced_(groupIds.size()) {}

    void WriteAll(ReceivedPieces &in) {
        while (in.Next()) WriteKeyword(in);
        CloseGroup();
        if (keywords_ == 0) out_("<p>This index has no entries.</p>\n");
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
        siblingIds_[level].clear();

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
            out_("<p class=\"see\">See also: ");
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
        std::unordered_set<std::string> &siblings = siblingIds_[level - 1];
        const std::string stem = idPath_[level - 1] + "." + Slug(text);
        std::string id = stem;
        for (int n = 2; !siblings.insert(id).second; ++n) id = stem + "-" + std::to_string(n);
        return id;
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
    Output &out_;
    IdAllocator &ids_;
    SeeAlsoTargets &seeAlso_;
    const Collation &collation_;
    const std::vector<std::string> &groupIds_;
    std::vector<bool> groupPlaced_;

    std::uint32_t group_ = 0;
    bool groupOpen_ = false;
    std::size_t groupKeywords_ = 0;  // top-level keywords in the group's open list
    bool topicsOpen_ = false;
    std::size_t depth_ = 0;
    std::array<bool, kDeepestLevel + 2> subList_{};
    std::array<std::string, kDeepestLevel + 2> idPath_;  // the ids of the keywords open at each level
    // Ids given under the keyword open at each level, cleared when the next one opens.
    std::array<std::unordered_set<std::string>, kDeepestLevel + 2> siblingIds_;
    std::size_t keywords_ = 0;
};

std::string_view BaseName(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

bool EndsWithChm(std::string_view path) {
    constexpr std::string_view kExtension = ".chm";
    return path.size() >= kExtension.size() &&
           EqualsIgnoringAsciiCase(path.substr(path.size() - kExtension.size()), kExtension);
}

std::string PageTitle(const Html5Options &options) {
    const Codec utf8("utf-8");
    if (!options.title.empty()) {
        ValueDecoder decoder(utf8, nullptr);
        return std::string(decoder.Decode(options.title));
    }
    // The file's name says which index this is; its folder is only where it lay on one computer.
    std::string title = "Generated HTML Index";
    const std::string_view name = BaseName(options.indexPath);
    if (!name.empty() && options.indexPath != "-") {
        title += " from ";
        utf8.Append(name, title);
        ReplaceUnshowable(title);
    }
    return title;
}

struct BarLink {
    std::string label;
    std::string id;
    Collation::Group::Kind kind;
};

void WriteHead(Output &out, const std::string &title, const std::optional<std::string> &language,
               const std::vector<BarLink> &bar, bool filter) {
    out("<!DOCTYPE html>\n");
    if (language) {
        out("<html lang=\"");
        out.Escaped(*language, true);
        out("\">\n");
    } else {
        out("<html>\n");
    }
    out("<head>\n<meta charset=\"utf-8\">\n<meta http-equiv=\"Content-Security-Policy\" content=\"");
    out(ContentSecurityPolicy());
    out("\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n");
    out("<title>");
    out.Escaped(title);
    out("</title>\n<style>");
    out(kPageStyle);
    out("</style>\n</head>\n<body>\n<header>\n<h1>");
    out.Escaped(title);
    out("</h1>\n</header>\n");
    if (filter || !bar.empty()) {
        out("<div class=\"bar\">\n");
        if (filter) {
            out("<input type=\"search\" id=\"filter\" placeholder=\"Filter keywords\" "
                "aria-label=\"Filter keywords\" autocomplete=\"off\" hidden>\n");
        }
        if (!bar.empty()) {
            out("<nav aria-label=\"Letters\">\n<ul>\n");
            for (const BarLink &letter : bar) {
                out("<li><a href=\"");
                out.Escaped(FragmentHref(letter.id), true);
                out(letter.kind == Collation::Group::Kind::Symbols ? "\" aria-label=\"Symbols\">"
                    : letter.kind == Collation::Group::Kind::Other ? "\" aria-label=\"Other scripts\">"
                                                                   : "\">");
                out.Escaped(letter.label);
                out("</a></li>\n");
            }
            out("</ul>\n</nav>\n");
        }
        out("</div>\n");
    }
    out("<main>\n");
    if (filter) out("<p id=\"none\" hidden>No keyword holds these words.</p>\n");
}

// Opening a collation and its letter groups costs milliseconds; a process converting many indexes
// (a fuzzer, a batch) opens each language's once, per thread as a collation is not shared across them.
const Collation &CollationFor(const std::string &language) {
    thread_local std::map<std::string, std::unique_ptr<Collation>, std::less<>> opened;
    if (opened.size() >= 8 && !opened.contains(language)) opened.clear();  // a few languages are kept
    std::unique_ptr<Collation> &collation = opened[language];
    if (!collation) collation = std::make_unique<Collation>(language);
    return *collation;
}

std::string GroupIdStem(const Collation::Group &group, std::size_t index) {
    switch (group.kind) {
        case Collation::Group::Kind::Symbols:
            return "letter-symbols";
        case Collation::Group::Kind::Digits:
            return "letter-digits";
        case Collation::Group::Kind::Other:
            return "letter-other-" + std::to_string(index);
        case Collation::Group::Kind::Letter:
            break;
    }
    return "letter-" + Slug(group.label);
}

}  // namespace

void ConvertSitemapHtml5(const IndexSource &source, const Html5Options &options, ByteSink &sink,
                         WarningSink *warnings) {
    // First reading: encoding, language, cross-references.
    // The See Also names sort in a quarter of the records' budget, before the records and beside them.
    const std::size_t seeAlsoBudget = options.recordsBudget / 4;
    auto reading = std::make_unique<FirstReading>(seeAlsoBudget);
    // What reading the entries recovered, acted on by the second reading as it is reached.
    std::vector<UnclosedAt> recoveries;
    if (!reading->ReadBytesOnly(source, options.encoding.has_value())) {
        reading = std::make_unique<FirstReading>(seeAlsoBudget);
        FirstReading &entries = *reading;
        TappedSource tapped(source, [&entries](std::string_view chunk) { entries.FeedRaw(chunk); });
        SitemapReader reader(entries);
        reader.StreamLongValues();
        reader.SetValueBudget(options.valueBudget);
        recoveries = reader.Read(tapped);
    }
    FirstReading &first = *reading;
    // The reader may read again from a point of recovery; the check must have seen each byte once. A
    // second reading of the same bytes can only make the check stricter, never let invalid bytes pass.
    const EncodingChoice choice = ChooseEncoding({options.encoding, first.utf8Check.Valid(),
                                                  first.hints.Charset(), options.helpEncoding, &first.guess},
                                                 warnings);
    std::unique_ptr<Codec> entityCodec;
    const Codec *entityBytes = options.encoding && !choice.codec->IsUtf8() ? choice.codec.get() : nullptr;
    if (warnings) {
        if (!choice.warning.empty()) warnings->Warn(0, choice.warning);
        if (warnings->WantsPassedOver()) {
            warnings->Warn(0, choice.codec->IsUtf8() && choice.said.empty()
                                  ? std::string("text read as UTF-8")
                                  : "text read as " + choice.codec->Name() + " (" + choice.said + ")");
        }
    }
    std::optional<std::string> language = options.language;
    if (!language) language = first.hints.Language();
    if (!language && choice.declaredOrGuessed) language = LanguageOfEncoding(choice.codec->Name());

    ValueDecoder decoder(*choice.codec, entityBytes);
    SeeAlsoTargets seeAlso(seeAlsoBudget);
    {
        std::string last;
        bool any = false;
        first.seeAlso.Drain([&](std::string_view raw, std::string_view) {
            if (any && raw == last) return;
            any = true;
            last.assign(raw);
            seeAlso.AddName(MatchKey(CollapseBlanks(decoder.Decode(raw))));
        });
        first.seeAlso.ReleaseScratch();
    }

    // Second reading: every keyword a record, in the order of the page.
    const Collation &collation = CollationFor(language ? *language : std::string());
    std::vector<bool> groupsUsed(collation.Groups().size());
    SortedRecords records(options.recordsBudget);
    std::uint64_t recordCount = 0;
    LongTexts longTexts;
    {
        KeywordCollector collector(decoder, collation, options.indexOrder, records, seeAlso, groupsUsed,
                                   longTexts);
        SitemapReader reader(collector, warnings);
        reader.StreamLongValues();
        reader.SetValueBudget(options.valueBudget);
        reader.Read(source, std::move(recoveries));
        collector.Finish();
        recordCount = collector.Records();
    }

    // Ids: the letters first, then the keywords See Also leads to, then each keyword as it is written.
    IdAllocator ids;
    std::vector<std::string> groupIds(collation.Groups().size());
    std::vector<BarLink> bar;
    for (std::size_t g = 0; g < groupIds.size(); ++g) {
        if (!groupsUsed[g]) continue;
        const Collation::Group &group = collation.Groups()[g];
        groupIds[g] = ids.Allocate(GroupIdStem(group, g));
        bar.push_back({group.label, groupIds[g], group.kind});
    }
    seeAlso.AllocateIds(ids);

    Output out(sink, longTexts);
    WriteHead(out, PageTitle(options), language, bar, recordCount > 0);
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
    PageBody body(out, ids, seeAlso, collation, groupIds);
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
    out("</main>\n");
    if (recordCount > 0) {
        out("<script>");
        out(kFilterScript);
        out("</script>\n");
    }
    out("</body>\n</html>\n");
    out.Flush();

    if (!warnings) return;
    if (decoder.Replaced() != 0) {
        warnings->Warn(0, std::to_string(decoder.Replaced()) + " bytes or characters could not be shown as " +
                              choice.codec->Name() + " text; they appear as U+FFFD" +
                              (options.encoding ? std::string() : " (--encoding=NAME reads them otherwise)"));
    }
    if (merger.LocalOnlyCount() != 0) {
        const std::size_t count = merger.LocalOnlyCount();
        warnings->Warn(0, std::to_string(count) + (count == 1 ? " link leads" : " links lead") +
                              " to files only the index's own computer has (a drive or network path, "
                              "file:, another compiled help file), shown without a link" +
                              (warnings->WantsPassedOver() ? "" : " (--verbose lists them)"));
        if (warnings->WantsPassedOver()) {
            for (const std::string &target : merger.LocalOnly())
                warnings->Warn(0, "not a link: " + Printable(target, kShownTarget));
        }
    }
    if (body.Keywords() == 0) warnings->Warn(0, kNoEntriesWarning);
}

}  // namespace quorvel::html5
