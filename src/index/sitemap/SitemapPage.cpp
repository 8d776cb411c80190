#include "index/sitemap/SitemapPage.h"

#include <cstdint>
#include <cstring>
#include <unordered_set>
#include <vector>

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

// In one reading: the keywords that cross-references name, in the order first named, and a fingerprint
// of every keyword, so that a reference to a keyword further up is known to lead somewhere without
// keeping the keywords themselves.
class CrossReferences final : public SitemapEntrySink {
public:
    void OnEntry(const SitemapEntry &entry) override {
        if (!entry.continued) keywords.insert(std::hash<std::string_view>{}(entry.keyword));
        for (std::string_view keyword : entry.seeAlso) {
            if (names.emplace(keyword).second) order.emplace_back(keyword);
        }
    }
    bool HasKeyword(std::string_view keyword) const {
        return keywords.contains(std::hash<std::string_view>{}(keyword));
    }

    std::set<std::string, std::less<>> names;
    std::vector<std::string> order;
    std::unordered_set<std::size_t> keywords;
};

}  // namespace

void SeeAlsoAnchors::Add(std::string_view keyword) {
    if (ids_.find(keyword) != ids_.end()) return;
    std::string id("k");
    id.append(std::to_string(ids_.size() + 1));
    ids_.emplace(keyword, std::move(id));
}

std::string_view SeeAlsoAnchors::Find(std::string_view keyword) const {
    const auto it = ids_.find(keyword);
    return it == ids_.end() ? std::string_view() : std::string_view(it->second);
}

void SitemapPageWriter::OnEntry(const SitemapEntry &entry) {
    if (!entry.continued) {
        std::string_view id;
        if (!anchors_.Empty()) {
            id = anchors_.Find(entry.keyword);
            if (!id.empty() && !placed_.insert(id).second) id = {};  // only the first heading of that name
        }
        EmitKeywordLine(out_, entry.level, entry.keyword, entry.target, id);
        ++entriesShown_;
    }
    for (const SitemapTopic &topic : entry.topics)
        EmitTopicLine(out_, entry.level, topic.title, topic.target);
    for (std::string_view keyword : entry.seeAlso)
        EmitSeeAlsoLine(out_, entry.level, keyword, anchors_.Find(keyword));
}

SeeAlsoAnchors FindSeeAlsoAnchors(const IndexSource &source) {
    SeeAlsoAnchors anchors;
    if (!SourceHoldsSeeAlso(source)) return anchors;

    CrossReferences references;
    SitemapReader(references).Read(source);
    for (const std::string &keyword : references.order) {
        if (references.HasKeyword(keyword)) anchors.Add(keyword);
    }
    return anchors;
}

void ConvertSitemap(const IndexSource &source, std::string_view titleText, std::string_view indexPath,
                    ByteSink &out, WarningSink *warnings) {
    const SeeAlsoAnchors anchors = FindSeeAlsoAnchors(source);

    PageWriter writer(out);
    EmitPageHead(writer, titleText, indexPath);
    SitemapPageWriter page(writer, anchors);
    SitemapReader reader(page, warnings);
    bool sawInput = false;
    TappedSource tapped(source,
                        [&sawInput](std::string_view chunk) { sawInput = sawInput || !chunk.empty(); });
    reader.Read(tapped);
    EmitPageTail(writer);
    writer.Flush();
    if (warnings && sawInput && page.EntriesShown() == 0) warnings->Warn(0, kNoEntriesWarning);
}

}  // namespace quorvel
