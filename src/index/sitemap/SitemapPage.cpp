#include "index/sitemap/SitemapPage.h"

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>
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

// In one reading: the names cross-references give, in the order first given, and the fingerprint of
// every keyword, written to a scratch file as it comes, since a name may lead to a keyword further
// up. Nothing is kept until a See Also parameter has been seen but those fingerprints.
class CrossReferences final : public SitemapEntrySink {
public:
    CrossReferences() = default;
    ~CrossReferences() override {
        if (scratch_ >= 0) ::close(scratch_);
    }
    CrossReferences(const CrossReferences &) = delete;
    CrossReferences &operator=(const CrossReferences &) = delete;

    void OnEntry(const SitemapEntry &entry) override {
        if (!entry.continued) {
            pending_.push_back(entry.longKeyword ? entry.longKeywordFingerprint
                                                 : FingerprintOf(entry.keyword));
            if (pending_.size() == kPending) Spill();
        }
        for (std::string_view keyword : entry.seeAlso) names_.Add(FingerprintOf(keyword), 0);
    }

    // Numbers the names that lead to a keyword 1, 2, ... in the order first given.
    SeeAlsoAnchors Anchors() {
        if (names_.Size() == 0) return {};
        std::vector<bool> leads(names_.Size());
        const auto mark = [&](const NameFingerprint *from, const NameFingerprint *to) {
            for (; from < to; ++from) {
                const std::uint32_t number = names_.Find(*from);
                if (number != 0) leads[number - 1] = true;
            }
        };
        // Numbered by place for now, to mark which lead somewhere.
        for (std::size_t i = 0; i < names_.Size(); ++i) names_.Renumber(i, static_cast<std::uint32_t>(i + 1));
        if (scratch_ >= 0) {
            Spill();
            std::string carried;  // a fingerprint cut by the end of a piece
            ReadDescriptorChunks(scratch_, "scratch file", [&](std::string_view chunk) {
                if (!carried.empty()) {
                    const std::size_t more = std::min(sizeof(NameFingerprint) - carried.size(), chunk.size());
                    carried.append(chunk.substr(0, more));
                    chunk.remove_prefix(more);
                    if (carried.size() < sizeof(NameFingerprint)) return true;
                    NameFingerprint one;
                    std::memcpy(&one, carried.data(), sizeof one);
                    mark(&one, &one + 1);
                    carried.clear();
                }
                std::vector<NameFingerprint> whole(chunk.size() / sizeof(NameFingerprint));
                std::memcpy(whole.data(), chunk.data(), whole.size() * sizeof(NameFingerprint));
                mark(whole.data(), whole.data() + whole.size());
                carried.assign(chunk.substr(whole.size() * sizeof(NameFingerprint)));
                return true;
            });
        }
        mark(pending_.data(), pending_.data() + pending_.size());
        std::uint32_t count = 0;
        for (std::size_t i = 0; i < names_.Size(); ++i) names_.Renumber(i, leads[i] ? ++count : 0);
        return SeeAlsoAnchors(std::move(names_), count);
    }

private:
    static constexpr std::size_t kPending = kBlockSize / sizeof(NameFingerprint);

    void Spill() {
        if (pending_.empty()) return;
        if (scratch_ < 0) scratch_ = OpenScratchFile();
        const std::string_view bytes(reinterpret_cast<const char *>(pending_.data()),
                                     pending_.size() * sizeof(NameFingerprint));
        if (const int error = WriteAll(scratch_, bytes))
            throw OutputFileError("scratch file", std::strerror(error));
        pending_.clear();
    }

    FingerprintTable names_;
    std::vector<NameFingerprint> pending_;
    int scratch_ = -1;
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

void SeeAlsoAnchors::AddFingerprint(const NameFingerprint &keyword) {
    if (ids_.Find(keyword) != 0) return;
    ids_.Add(keyword, ++count_);
}

std::uint32_t SeeAlsoAnchors::Find(std::string_view keyword) const {
    return count_ == 0 ? 0 : ids_.Find(FingerprintOf(keyword));
}

std::uint32_t SeeAlsoAnchors::FindFingerprint(const NameFingerprint &keyword) const {
    return count_ == 0 ? 0 : ids_.Find(keyword);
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
        std::uint32_t number = 0;
        if (!anchors_.Empty()) {
            number = entry.longKeyword ? anchors_.FindFingerprint(entry.longKeywordFingerprint)
                                       : anchors_.Find(entry.keyword);
            // Only the first heading of that name is given the id.
            if (number != 0 && placed_[number]) number = 0;
            if (number != 0) placed_[number] = true;
        }
        EmitKeywordLine(out_, entry.level, ValueOf(entry.keyword, entry.longKeyword),
                        TargetOf(entry.target, entry.longTarget), AnchorId(number).View());
        ++entriesShown_;
    }
    for (const SitemapTopic &topic : entry.topics) {
        EmitTopicLine(out_, entry.level, ValueOf(topic.title, topic.longTitle),
                      TargetOf(topic.target, topic.longTarget));
    }
    for (std::string_view keyword : entry.seeAlso)
        EmitSeeAlsoLine(out_, entry.level, keyword,
                        AnchorId(anchors_.Empty() ? 0 : anchors_.Find(keyword)).View());
}

CrossReferenceScan FindSeeAlsoAnchors(const IndexSource &source, std::size_t valueBudget) {
    CrossReferenceScan scan;
    if (!SourceHoldsSeeAlso(source)) return scan;

    CrossReferences references;
    SitemapReader reader(references);
    reader.StreamLongValues();
    reader.SetValueBudget(valueBudget);
    scan.recoveries = reader.Read(source);
    scan.anchors = references.Anchors();
    return scan;
}

void ConvertSitemap(const IndexSource &source, std::string_view titleText, std::string_view indexPath,
                    ByteSink &out, WarningSink *warnings, std::size_t valueBudget) {
    CrossReferenceScan scan = FindSeeAlsoAnchors(source, valueBudget);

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
