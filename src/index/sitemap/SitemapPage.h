// The page the sitemap reader makes, and the whole conversion through it. The page keeps the frame,
// title line and line forms of the exact reader's page; a keyword with a page of its own is a link,
// deeper levels indent further, and See Also gives a line that links to the named keyword's heading.
//
// A cross-reference may name a keyword further down, so the heading must know before it is written
// that it will be linked to. When the input may hold a See Also (a byte search that stops at the first
// "see also" tells), it is therefore read once first for the cross-references alone; only See Also
// parameters count, so the words in a comment or a title cost that reading and nothing more. Keywords
// and names are kept as 128-bit fingerprints: a fixed amount per name that a cross-reference gives,
// and none per keyword, whose fingerprints wait in a scratch file for the end of that reading. Past a
// budget of names, none is held: every keyword and name met goes to the scratch file in the order
// read, they are sorted there by fingerprint in runs of the budget's size, and what each heading and
// See Also line of the page must carry is worked out there and read back in the order of the page:
// memory is then the budget and a bit and a half for each keyword and name met.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "index/files/ByteSink.h"
#include "index/page/ClassicPage.h"
#include "index/page/PageWriter.h"
#include "index/sitemap/SitemapReader.h"
#include "index/source/IndexSource.h"
#include "index/text/Fingerprint.h"

namespace quorvel {

// Fingerprints, each with a number, in the order they were added; about 32 bytes a member.
class FingerprintTable {
public:
    // The member's number, or 0 when it is none.
    std::uint32_t Find(const NameFingerprint &name) const;
    // Adds name with number unless it is a member; returns its index in the order of adding.
    std::size_t Add(const NameFingerprint &name, std::uint32_t number);
    std::size_t Size() const { return members_.size(); }
    void Renumber(std::size_t index, std::uint32_t number) { members_[index].number = number; }

private:
    struct Member {
        NameFingerprint name;
        std::uint32_t number = 0;
    };
    // The slot of name in slots_, which holds 1 + an index into members_, or 0 for a free slot.
    std::size_t SlotOf(const NameFingerprint &name) const;
    void Grow();

    std::vector<Member> members_;
    std::vector<std::uint32_t> slots_;
};

// The keywords that cross-references lead to, each with the id its first heading carries.
class SeeAlsoAnchors {
public:
    SeeAlsoAnchors();
    // ids: names with the N of their ids, or 0 for names that lead nowhere; count: the largest N.
    SeeAlsoAnchors(FingerprintTable ids, std::uint32_t count);
    ~SeeAlsoAnchors();
    SeeAlsoAnchors(SeeAlsoAnchors &&) noexcept;
    SeeAlsoAnchors &operator=(SeeAlsoAnchors &&) noexcept;

    // What the page takes in the order of reading, the same entries the cross-references were found
    // in: the N of the id of the keyword line entry gives (only the first heading of a name has it),
    // and of the See Also line naming keyword; 0 for none.
    std::uint32_t ForHeading(const SitemapEntry &entry);
    std::uint32_t ForName(const SitemapSeeAlso &name);

    // Gives ids k1, k2, ... in the order the keywords are added; adding one again changes nothing.
    void Add(std::string_view keyword) { AddFingerprint(FingerprintOf(keyword)); }
    void AddFingerprint(const NameFingerprint &keyword);
    // The N of the id kN, or 0 when no cross-reference leads to keyword.
    std::uint32_t Find(std::string_view keyword) const;
    std::uint32_t FindFingerprint(const NameFingerprint &keyword) const;
    bool Empty() const { return count_ == 0; }
    std::uint32_t Count() const { return count_; }

    // The same worked out past the budget of names (SitemapPage.cpp): what each keyword and name met
    // gets, kept on disk.
    struct Answers;
    explicit SeeAlsoAnchors(std::unique_ptr<Answers> answers);

private:
    FingerprintTable ids_;  // names that lead nowhere are members numbered 0
    std::uint32_t count_ = 0;
    std::unique_ptr<Answers> answers_;  // in place of ids_ past the budget
    std::vector<bool> placed_;          // by id number: given to a heading already
};

class SitemapPageWriter final : public SitemapEntrySink {
public:
    SitemapPageWriter(PageLineSink &out, SeeAlsoAnchors &anchors) : out_(out), anchors_(anchors) {}

    void OnEntry(const SitemapEntry &entry) override;

    // Entries that gave the page a keyword line.
    std::size_t EntriesShown() const { return entriesShown_; }

private:
    PageLineSink &out_;
    SeeAlsoAnchors &anchors_;
    std::size_t entriesShown_ = 0;
};

// The cross-references of the source, and the recoveries reading it made (to be acted on without
// reading it again): nothing when it holds no See Also parameter.
struct CrossReferenceScan {
    SeeAlsoAnchors anchors;
    std::vector<UnclosedAt> recoveries;
};
// namesBudget: what the names may take in memory (fingerprints held, or runs sorted) before they go
// to a scratch file.
inline constexpr std::size_t kSeeAlsoNamesBudget = 4u << 20;
CrossReferenceScan FindSeeAlsoAnchors(const IndexSource &source,
                                      std::size_t valueBudget = SitemapTokenizer::kValueBudget,
                                      std::size_t namesBudget = kSeeAlsoNamesBudget);

// An empty titleText gives the default title naming indexPath. warnings, when given, hears what was
// lost or recovered, that an index gave no entries, and what was passed over if it wants to. Read
// errors from source reach the caller.
// valueBudget: the longest value held in memory; longer ones go through a scratch file.
void ConvertSitemap(const IndexSource &source, std::string_view titleText, std::string_view indexPath,
                    ByteSink &out, WarningSink *warnings = nullptr,
                    std::size_t valueBudget = SitemapTokenizer::kValueBudget,
                    std::size_t namesBudget = kSeeAlsoNamesBudget);

}  // namespace quorvel
