// The order of the reader's language: ICU's collation for a language tag (the root order for none or
// an unknown one), as sort keys that compare with memcmp, and the letter groups of an index in that
// order (A, B, ... for Latin; あ, か, ... for Japanese; 漢 for Han characters where the language does
// not group them itself; one group for each gap between alphabets it has no letters for), so that
// groups follow one another in the sorted page.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::html5 {

class Collation {
public:
    // tag is a BCP 47 language tag ("de", "sv-SE", "ja"); empty gives the root order.
    explicit Collation(std::string_view tag);
    ~Collation();
    Collation(const Collation &) = delete;
    Collation &operator=(const Collation &) = delete;

    // Appends the sort key of text (UTF-8), ending in its 0 byte and holding no other 0. Keys compare
    // with memcmp as their texts collate; only canonically equivalent texts have equal keys, as the
    // keys are taken at the identical level. Spaces and punctuation count only after the letters do, as
    // a reader of an index of code names expects: "add()" comes before "add_all", "print()" before
    // "print_function". A text longer than kCollatedBytes collates by its first
    // kCollatedBytes (whole characters), then by a fingerprint of the whole, so that its key, and the
    // memory that makes it, stay small: only keywords alike in all those bytes sort otherwise than
    // their language has them, and equal keys still mean the same text.
    void AppendSortKey(std::string_view text, std::string &key) const;
    static constexpr std::size_t kCollatedBytes = 4096;

    struct Group {
        enum class Kind : std::uint8_t { Symbols, Digits, Letter, Other };
        Kind kind;
        std::string label;  // "#", "0–9", "A", "あ", "漢"; "…" for other scripts
    };
    // The groups, in the order of the page.
    const std::vector<Group> &Groups() const { return groups_; }
    // The group of a top-level keyword's text.
    std::uint32_t GroupOf(std::string_view text) const;
    // The sort key of a top-level keyword in group: the group first, so that groups never decrease
    // along sorted keys (a keyword led by punctuation, which the order passes over at first, stays
    // under its symbols), then AppendSortKey's. It holds no 0 byte but the last.
    void AppendTopLevelKey(std::string_view text, std::uint32_t group, std::string &key) const;

private:
    struct Icu;
    std::unique_ptr<Icu> icu_;
    std::vector<Group> groups_;
    std::uint32_t firstBucketGroup_ = 0;  // groups_ index of the index's first bucket
};

}  // namespace quorvel::html5
