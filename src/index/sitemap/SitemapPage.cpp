#include "index/sitemap/SitemapPage.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
#include <queue>
#include <string>
#include <vector>

#include "index/files/OutputFile.h"
#include "index/files/ScratchFile.h"
#include "index/files/WriteAll.h"
#include "index/text/Ascii.h"

namespace quorvel {

namespace {

constexpr std::string_view kSeeAlso = "see also";

bool SeeAlsoAt(const char *p) {
    for (std::size_t i = 0; i < kSeeAlso.size(); ++i) {
        if (AsciiLower(p[i]) != kSeeAlso[i]) return false;
    }
    return true;
}

bool HoldsSeeAlsoSlowly(std::string_view bytes) {
    for (std::size_t i = 0; i + kSeeAlso.size() <= bytes.size(); ++i) {
        if (SeeAlsoAt(bytes.data() + i)) return true;
    }
    return false;
}

// Sixteen bytes handled as one value; GCC and Clang turn the operations on it into vector
// instructions where the machine has them.
typedef unsigned char Bytes16 __attribute__((vector_size(16)));

// Finds "see also" in any letter case. It runs over every byte of every index, so it looks at
// sixteen places at a time for the rare run " al" and only there compares the whole phrase.
bool HoldsSeeAlso(std::string_view bytes) {
    constexpr std::size_t kSpace = 3;  // where the space sits in the phrase
    const char *const p = bytes.data();
    const std::size_t n = bytes.size();
    const auto matchesAround = [&](std::size_t space) {
        return space >= kSpace && space - kSpace + kSeeAlso.size() <= n && SeeAlsoAt(p + space - kSpace);
    };
    const auto load = [p](std::size_t at) {
        Bytes16 sixteen;
        std::memcpy(&sixteen, p + at, sizeof sixteen);
        return sixteen;
    };
    // The three loads start at i, i + 1 and i + 2, sixteen bytes each.
    constexpr std::size_t kReach = 2 + sizeof(Bytes16);
    std::size_t i = 0;
    for (; i + kReach <= n; i += sizeof(Bytes16)) {
        const Bytes16 hits = (load(i) == ' ') & ((load(i + 1) | 0x20) == 'a') & ((load(i + 2) | 0x20) == 'l');
        std::uint64_t halves[2];
        std::memcpy(halves, &hits, sizeof halves);
        if ((halves[0] | halves[1]) == 0) continue;
        for (std::size_t k = 0; k < sizeof(Bytes16); ++k) {
            if (matchesAround(i + k)) return true;
        }
    }
    for (; i < n; ++i) {
        if (matchesAround(i)) return true;
    }
    return false;
}

bool SourceHoldsSeeAlso(const IndexSource &source) {
    bool found = false;
    std::string seam;  // the end of one piece and the start of the next, for a phrase cut in two
    source.Read([&](std::string_view chunk) {
        if (found) return false;  // a source may go on after being told to stop
        constexpr std::size_t kKeep = kSeeAlso.size() - 1;
        seam.append(chunk.substr(0, kKeep));
        found = HoldsSeeAlsoSlowly(seam) || HoldsSeeAlso(chunk);
        if (chunk.size() >= kKeep) seam.assign(chunk.substr(chunk.size() - kKeep));
        if (seam.size() > kKeep) seam.erase(0, seam.size() - kKeep);
        return !found;
    });
    return found;
}

// Fixed-size records sorted in bounded memory: batches of the budget's size are sorted and written to
// a scratch file as runs, which are merged as they are read back.
template <class Record>
class SortedRuns {
public:
    explicit SortedRuns(std::size_t budget) : perBatch_(std::max<std::size_t>(budget / sizeof(Record), 64)) {}

    void Add(const Record &record) {
        if (batch_.empty()) batch_.reserve(perBatch_);
        batch_.push_back(record);
        if (batch_.size() == perBatch_) WriteRun();
    }

    // Hands every record over in order, once.
    template <class Consume>
    void Drain(Consume consume) {
        if (runs_.empty()) {
            std::sort(batch_.begin(), batch_.end());
            for (const Record &record : batch_) consume(record);
            std::vector<Record>().swap(batch_);
            return;
        }
        if (!batch_.empty()) WriteRun();
        std::vector<Record>().swap(batch_);
        // Each run is read through its share of the budget.
        const std::size_t share =
            std::clamp<std::size_t>(perBatch_ / runs_.size(), 16, (64 * 1024) / sizeof(Record));
        struct Cursor {
            std::uint64_t at;
            std::uint64_t left;  // records not yet read
            std::vector<Record> buffer;
            std::size_t next = 0;
        };
        std::vector<Cursor> cursors;
        cursors.reserve(runs_.size());
        for (const Run &run : runs_) cursors.push_back({run.at, run.count, {}, 0});
        const auto fill = [&](Cursor &c) {
            c.buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(share, c.left)));
            c.next = 0;
            if (c.buffer.empty()) return false;
            space_.ReadAt(c.at, reinterpret_cast<char *>(c.buffer.data()), c.buffer.size() * sizeof(Record));
            c.at += c.buffer.size() * sizeof(Record);
            c.left -= c.buffer.size();
            return true;
        };
        const auto later = [&cursors](std::size_t a, std::size_t b) {
            return cursors[b].buffer[cursors[b].next] < cursors[a].buffer[cursors[a].next];
        };
        std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> next(later);
        for (std::size_t i = 0; i < cursors.size(); ++i) {
            if (fill(cursors[i])) next.push(i);
        }
        while (!next.empty()) {
            const std::size_t i = next.top();
            next.pop();
            Cursor &c = cursors[i];
            consume(c.buffer[c.next]);
            if (++c.next < c.buffer.size() || fill(c)) next.push(i);
        }
        runs_.clear();
        space_.Clear();
    }

private:
    struct Run {
        std::uint64_t at;
        std::uint64_t count;
    };

    void WriteRun() {
        std::sort(batch_.begin(), batch_.end());
        const std::uint64_t at = space_.Append(
            std::string_view(reinterpret_cast<const char *>(batch_.data()), batch_.size() * sizeof(Record)));
        runs_.push_back({at, batch_.size()});
        batch_.clear();
    }

    const std::size_t perBatch_;
    std::vector<Record> batch_;
    std::vector<Run> runs_;
    ScratchSpace space_;
};

// A keyword heading or a See Also name met in the first reading: its fingerprint, and its place among
// all met (in `order`, with the top bit set for a name, so that a keyword's headings sort before the
// names that lead to it).
struct Met {
    static constexpr std::uint64_t kName = std::uint64_t{1} << 63;
    NameFingerprint name;
    std::uint64_t order;
    friend bool operator<(const Met &a, const Met &b) {
        if (a.name.high != b.name.high) return a.name.high < b.name.high;
        if (a.name.low != b.name.low) return a.name.low < b.name.low;
        return a.order < b.order;
    }
};

// What the heading or name met at place `at` carries: the id of the name first met at `first`.
struct Answer {
    std::uint64_t at;
    std::uint64_t first;
    friend bool operator<(const Answer &a, const Answer &b) { return a.at < b.at; }
};

}  // namespace

// The answers in the order of reading, on disk; the N of an id is the number of names that lead
// somewhere first met up to its name's first place, counted in a bit for each place.
struct SeeAlsoAnchors::Answers {
    static constexpr std::size_t kBuffered = 4096;
    ScratchSpace space;
    std::uint64_t count = 0;  // answers in space
    std::uint64_t read = 0;
    std::vector<Answer> buffer;
    std::size_t next = 0;
    std::uint64_t met = 0;                    // headings and names met so far in the page's reading
    std::vector<std::uint64_t> firsts;        // a bit for each place: the first of a name that leads
    std::vector<std::uint32_t> firstsBefore;  // set bits in the words before each

    // The answer for the next heading or name met.
    std::uint32_t Next() {
        const std::uint64_t at = met++;
        if (next == buffer.size()) {
            if (read == count) return 0;
            buffer.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kBuffered, count - read)));
            space.ReadAt(read * sizeof(Answer), reinterpret_cast<char *>(buffer.data()),
                         buffer.size() * sizeof(Answer));
            read += buffer.size();
            next = 0;
        }
        if (buffer[next].at != at) return 0;
        const std::uint64_t first = buffer[next++].first;
        const std::uint64_t word = firsts[static_cast<std::size_t>(first / 64)];
        const std::uint64_t upTo = word & (~std::uint64_t{0} >> (63 - first % 64));
        return firstsBefore[static_cast<std::size_t>(first / 64)] +
               static_cast<std::uint32_t>(__builtin_popcountll(upTo));
    }
};

namespace {

// In one reading: the names cross-references give, in the order first given, and the fingerprint of
// every keyword and name met, written to a scratch file as it comes, since a name may lead to a
// keyword further up. Nothing is kept until a See Also parameter has been seen but those
// fingerprints; past the budget, no name either.
class CrossReferences final : public SitemapEntrySink {
public:
    explicit CrossReferences(std::size_t budget)
        : budget_(budget), mostHeld_(std::max<std::size_t>(budget / kHeldNameBytes, 1)) {}

    void OnEntry(const SitemapEntry &entry) override {
        if (!entry.continued) {
            Meet(entry.KeywordFingerprint(), 0);
        }
        for (const SitemapSeeAlso &seeAlso : entry.seeAlso) {
            const NameFingerprint name = seeAlso.Fingerprint();
            Meet(name, Met::kName);
            if (overflow_) continue;
            names_.Add(name, 0);
            if (names_.Size() > mostHeld_) {
                overflow_ = true;
                names_ = FingerprintTable();
            }
        }
    }

    SeeAlsoAnchors Anchors() {
        if (overflow_) return Worked();
        if (names_.Size() == 0) return {};
        return Held();
    }

private:
    // What a name held takes: its fingerprint, number and slots, with the table's growth.
    static constexpr std::size_t kHeldNameBytes = 40;
    static constexpr std::size_t kPending = kBlockSize / sizeof(Met);

    void Meet(const NameFingerprint &name, std::uint64_t kind) {
        pending_.push_back({name, kind | met_++});
        if (pending_.size() == kPending) Spill();
    }

    void Spill() {
        if (pending_.empty()) return;
        space_.Append(
            std::string_view(reinterpret_cast<const char *>(pending_.data()), pending_.size() * sizeof(Met)));
        pending_.clear();
    }

    // Each heading and name met, in the order met.
    template <class Visit>
    void ForEachMet(Visit visit) {
        Spill();
        std::vector<Met> some;
        for (std::uint64_t at = 0; at < space_.Size(); at += some.size() * sizeof(Met)) {
            some.resize(static_cast<std::size_t>(
                std::min<std::uint64_t>(kPending, (space_.Size() - at) / sizeof(Met))));
            space_.ReadAt(at, reinterpret_cast<char *>(some.data()), some.size() * sizeof(Met));
            for (const Met &met : some) visit(met);
        }
    }

    // Numbers the names held that lead to a keyword 1, 2, ... in the order first given.
    SeeAlsoAnchors Held() {
        std::vector<bool> leads(names_.Size());
        // Numbered by place for now, to mark which lead somewhere.
        for (std::size_t i = 0; i < names_.Size(); ++i) names_.Renumber(i, static_cast<std::uint32_t>(i + 1));
        ForEachMet([&](const Met &met) {
            if ((met.order & Met::kName) != 0) return;
            const std::uint32_t number = names_.Find(met.name);
            if (number != 0) leads[number - 1] = true;
        });
        std::uint32_t count = 0;
        for (std::size_t i = 0; i < names_.Size(); ++i) names_.Renumber(i, leads[i] ? ++count : 0);
        return SeeAlsoAnchors(std::move(names_), count);
    }

    // The same past the budget: all met sorted by fingerprint, headings of a name before the name, so
    // that each name is known to lead somewhere, and where it was first met, as its places come.
    SeeAlsoAnchors Worked() {
        auto answers = std::make_unique<SeeAlsoAnchors::Answers>();
        answers->firsts.assign(static_cast<std::size_t>(met_ / 64 + 1), 0);
        SortedRuns<Answer> byPlace(budget_);
        {
            SortedRuns<Met> byName(budget_);
            ForEachMet([&](const Met &met) { byName.Add(met); });
            space_.Clear();
            NameFingerprint name;
            bool any = false, heading = false, named = false;
            std::uint64_t firstHeading = 0, firstName = 0;
            byName.Drain([&](const Met &met) {
                if (!any || !(met.name == name)) {
                    any = true;
                    name = met.name;
                    heading = named = false;
                }
                const std::uint64_t at = met.order & ~Met::kName;
                if ((met.order & Met::kName) == 0) {
                    if (!heading) firstHeading = at;
                    heading = true;
                    return;
                }
                if (!heading) return;  // leads nowhere
                if (!named) {
                    named = true;
                    firstName = at;
                    answers->firsts[static_cast<std::size_t>(at / 64)] |= std::uint64_t{1} << (at % 64);
                    byPlace.Add({firstHeading, firstName});
                }
                byPlace.Add({at, firstName});
            });
        }
        std::uint32_t count = 0;
        answers->firstsBefore.resize(answers->firsts.size());
        for (std::size_t i = 0; i < answers->firsts.size(); ++i) {
            answers->firstsBefore[i] = count;
            count += static_cast<std::uint32_t>(__builtin_popcountll(answers->firsts[i]));
        }
        std::vector<Answer> block;
        const auto flush = [&] {
            answers->space.Append(std::string_view(reinterpret_cast<const char *>(block.data()),
                                                   block.size() * sizeof(Answer)));
            answers->count += block.size();
            block.clear();
        };
        byPlace.Drain([&](const Answer &answer) {
            block.push_back(answer);
            if (block.size() == kBlockSize / sizeof(Answer)) flush();
        });
        flush();
        if (count == 0) return {};
        return SeeAlsoAnchors(std::move(answers));
    }

    const std::size_t budget_;
    const std::size_t mostHeld_;
    FingerprintTable names_;
    bool overflow_ = false;
    std::vector<Met> pending_;
    std::uint64_t met_ = 0;
    ScratchSpace space_;  // what was met, in the order met
};

}  // namespace

std::size_t FingerprintTable::SlotOf(const NameFingerprint &name) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = name.low & mask;; slot = (slot + 1) & mask) {
        if (slots_[slot] == 0 || members_[slots_[slot] - 1].name == name) return slot;
    }
}

std::uint32_t FingerprintTable::Find(const NameFingerprint &name) const {
    if (slots_.empty()) return 0;
    const std::uint32_t at = slots_[SlotOf(name)];
    return at == 0 ? 0 : members_[at - 1].number;
}

std::size_t FingerprintTable::Add(const NameFingerprint &name, std::uint32_t number) {
    if (2 * (members_.size() + 1) > slots_.size()) Grow();
    const std::size_t slot = SlotOf(name);
    if (slots_[slot] != 0) return slots_[slot] - 1;
    members_.push_back({name, number});
    slots_[slot] = static_cast<std::uint32_t>(members_.size());
    return members_.size() - 1;
}

void FingerprintTable::Grow() {
    slots_.assign(slots_.empty() ? 64 : 2 * slots_.size(), 0);
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = 0; i < members_.size(); ++i) {
        std::size_t slot = members_[i].name.low & mask;
        while (slots_[slot] != 0) slot = (slot + 1) & mask;
        slots_[slot] = static_cast<std::uint32_t>(i + 1);
    }
}

SeeAlsoAnchors::SeeAlsoAnchors() = default;
SeeAlsoAnchors::SeeAlsoAnchors(FingerprintTable ids, std::uint32_t count)
    : ids_(std::move(ids)), count_(count) {}
SeeAlsoAnchors::SeeAlsoAnchors(std::unique_ptr<Answers> answers) : answers_(std::move(answers)) {
    count_ = answers_->firstsBefore.empty()
                 ? 0
                 : answers_->firstsBefore.back() +
                       static_cast<std::uint32_t>(__builtin_popcountll(answers_->firsts.back()));
}
SeeAlsoAnchors::~SeeAlsoAnchors() = default;
SeeAlsoAnchors::SeeAlsoAnchors(SeeAlsoAnchors &&) noexcept = default;
SeeAlsoAnchors &SeeAlsoAnchors::operator=(SeeAlsoAnchors &&) noexcept = default;

std::uint32_t SeeAlsoAnchors::ForHeading(const SitemapEntry &entry) {
    if (count_ == 0) return 0;
    // Worked out past the budget, only the first heading has the id.
    if (answers_) return answers_->Next();
    const std::uint32_t number = FindFingerprint(entry.KeywordFingerprint());
    if (number == 0) return 0;
    if (placed_.size() <= number) placed_.resize(count_ + 1);
    if (placed_[number]) return 0;
    placed_[number] = true;
    return number;
}

std::uint32_t SeeAlsoAnchors::ForName(const SitemapSeeAlso &name) {
    if (count_ == 0) return 0;
    if (answers_) return answers_->Next();
    return FindFingerprint(name.Fingerprint());
}

void SeeAlsoAnchors::AddFingerprint(const NameFingerprint &keyword) {
    if (ids_.Find(keyword) != 0) return;
    ids_.Add(keyword, ++count_);
}

std::uint32_t SeeAlsoAnchors::Find(std::string_view keyword) const {
    return count_ == 0 || answers_ ? 0 : ids_.Find(FingerprintOf(keyword));
}

std::uint32_t SeeAlsoAnchors::FindFingerprint(const NameFingerprint &keyword) const {
    return count_ == 0 || answers_ ? 0 : ids_.Find(keyword);
}

namespace {

// "k" and the number: the id of a heading that cross-references lead to.
struct AnchorId {
    explicit AnchorId(std::uint32_t number) {
        if (number == 0) return;
        text[0] = 'k';
        size =
            1 + static_cast<std::size_t>(std::to_chars(text + 1, text + sizeof text, number).ptr - text - 1);
    }
    std::string_view View() const { return {text, size}; }
    char text[16];
    std::size_t size = 0;
};

PageValue ValueOf(std::string_view bytes, const LongValue *longValue) {
    return longValue ? PageValue(*longValue) : PageValue(bytes);
}

std::optional<PageValue> TargetOf(std::optional<std::string_view> bytes, const LongValue *longValue) {
    if (!bytes) return std::nullopt;
    return ValueOf(*bytes, longValue);
}

}  // namespace

void SitemapPageWriter::OnEntry(const SitemapEntry &entry) {
    if (!entry.continued) {
        // Only the first heading of a name that cross-references lead to is given the id.
        EmitKeywordLine(out_, entry.level, ValueOf(entry.keyword, entry.longKeyword),
                        TargetOf(entry.target, entry.longTarget),
                        AnchorId(anchors_.ForHeading(entry)).View());
        ++entriesShown_;
    }
    for (const SitemapTopic &topic : entry.topics) {
        EmitTopicLine(out_, entry.level, ValueOf(topic.title, topic.longTitle),
                      TargetOf(topic.target, topic.longTarget));
    }
    for (const SitemapSeeAlso &name : entry.seeAlso) {
        EmitSeeAlsoLine(out_, entry.level, ValueOf(name.name, name.longName),
                        AnchorId(anchors_.ForName(name)).View());
    }
}

CrossReferenceScan FindSeeAlsoAnchors(const IndexSource &source, std::size_t valueBudget,
                                      std::size_t namesBudget) {
    CrossReferenceScan scan;
    if (!SourceHoldsSeeAlso(source)) return scan;

    CrossReferences references(namesBudget);
    SitemapReader reader(references);
    reader.StreamLongValues();
    reader.SetValueBudget(valueBudget);
    scan.recoveries = reader.Read(source);
    scan.anchors = references.Anchors();
    return scan;
}

void ConvertSitemap(const IndexSource &source, std::string_view titleText, std::string_view indexPath,
                    ByteSink &out, WarningSink *warnings, std::size_t valueBudget, std::size_t namesBudget) {
    CrossReferenceScan scan = FindSeeAlsoAnchors(source, valueBudget, namesBudget);

    PageWriter writer(out);
    EmitPageHead(writer, titleText, indexPath);
    SitemapPageWriter page(writer, scan.anchors);
    SitemapReader reader(page, warnings);
    reader.StreamLongValues();
    reader.SetValueBudget(valueBudget);
    bool sawInput = false;
    TappedSource tapped(source,
                        [&sawInput](std::string_view chunk) { sawInput = sawInput || !chunk.empty(); });
    // What the first reading recovered is acted on as it is reached, so the page is made in one.
    reader.Read(tapped, std::move(scan.recoveries));
    EmitPageTail(writer);
    writer.Flush();
    if (warnings && sawInput && page.EntriesShown() == 0) warnings->Warn(0, kNoEntriesWarning);
}

}  // namespace quorvel
